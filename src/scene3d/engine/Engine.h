// The scene engine behind the seventeen calls: the world read from the script, what is selected,
// the view rectangle, the clocks and the camera hit.
#pragma once

#include "draw/SceneRenderer.h"
#include "draw/Textures.h"
#include "World.h"
#include "model/ModelCache.h"

namespace zyl {

class Engine {
public:
    Engine();
    ~Engine();   // frees the GL objects too (the context should still be current)
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    void setInteractive(bool on) { interactive_ = on; }
    bool interactive() const { return interactive_; }
    // Reads the script's section from the file, or from `text` (`size` bytes of it) when given.
    void parse(const char* fileName, const char* text = nullptr, size_t size = 0);
    void precache();

    void enableScene(const char* name);
    void setActiveCamera(const char* name);
    // The camera the selected scene is seen through: the selected camera where it applies to the
    // scene (the scene's own of that name, or one made for every scene), else the scene's own
    // first camera; -1 (name "") for the scene's default view, or with no scene selected.
    int cameraInUse() const;
    const char* cameraInUseName() const;
    const char* sceneInUseName() const;   // "" when no scene is selected
    void setViewRect(float x, float y, float width, float height, float ratio);
    void render(int mode);
    void update();

    int thingType(const char* name) const;
    const World& world() const { return world_; }
    void enableEmitter(const char* name, bool on);
    void enableRegion(const char* name);
    void cameraHit();
    void setThingFps(const char* name, float fps);
    void setFrameSpeed(const char* name, int speed);
    void setFrameHoop(const char* name, int hoop);

    // Advances every clock by `seconds` of show time: update() makes steps of the show time's grid.
    // The emitters' pools follow at the next render().
    void advance(float seconds);

    // Back to the state the script starts with (see zylResetState).
    void resetState();
    // From now on update() follows this time instead of the real-time clock.
    void setShowTime(double seconds);
    // A parameter a track drives (see zylSetParam); false when the name reaches nothing.
    bool setParam(const char* name, float value);

private:
    template <typename Fn> bool forEachClock(const char* name, Fn fn);
    void applyRegion(const Region& region, int regionIndex, int scene);
    void jumpScene(Scene& scene, double seconds);
    void gatherParticles();   // every emitter's pool as its time has it, when a step was made since
    void releaseGl();
    void reportUnknown(const char* what, const char* name);
    void rememberStartState();

    // The clocks and random sources as parsing left them, scenes first, then their objects and
    // emitters, then the cameras: what resetState puts back.
    std::vector<Clock> startClocks_;
    std::vector<Random> startRandoms_;
    bool showTimeGiven_ = false;
    double showTime_ = 0;
    bool particlesStale_ = false;
    int64_t stepsDone_ = 0;   // steps of the show time's grid the clocks have made since the start

    World world_;
    ModelCache models_;   // kept across reloads: an unchanged file is not read again
    Textures textures_;
    int scene_ = -1;
    Name camera_;
    ViewRect rect_;
    bool interactive_ = false;
    bool clockStarted_ = false;
    float hit_ = 0, hitTime_ = 0;
    static constexpr int REPORTED_MAX = 32;
    Name reported_[REPORTED_MAX];
    int reportedCount_ = 0;
};

}  // namespace zyl
