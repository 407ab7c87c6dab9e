#include "Engine.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "kinds/Particles.h"
#include "script/ScriptReader.h"
#include "model/Model.h"
#include "scene3d/zylEngine.h"

namespace zyl {

namespace {

// The clocks step on a fixed grid of show time, one step of STEP_SECONDS at a time, whatever the
// host's frames: the state at a time is then the same floats whether a run or a jump reached it.
constexpr double STEPS_PER_SECOND = ZYL_STEPS_PER_SECOND;
constexpr float STEP_SECONDS = float(1.0 / STEPS_PER_SECOND);
// A jump of more than ten minutes only replays its last ten.
constexpr int64_t REPLAY_STEPS_MAX = int64_t(600 * STEPS_PER_SECOND);
// A host that never hands over the show's time gets one nominal frame an update: the engine reads
// no clock of its own.
constexpr float NOMINAL_STEP = 1.0f / 60.0f;
constexpr float HIT_SECONDS = 0.45f;   // how long a camera hit takes to settle

constexpr float RECT_LIMIT = 65536.0f;   // pixels: anything beyond is a caller's slip, not a screen

float finiteOr(float v, float fallback) { return std::isfinite(v) ? v : fallback; }
int64_t stepAt(double seconds) { return int64_t(zylStepAt(seconds)); }
float pixels(float v) { return clampf(finiteOr(v, 0), -RECT_LIMIT, RECT_LIMIT); }

}  // namespace

Engine::Engine() = default;

Engine::~Engine() {
    releaseGl();
    textures_.release();
    models_.release();
}

void Engine::releaseGl() {
    for (Mesh& m : world_.meshes) m.release();
}

void Engine::reportUnknown(const char* what, const char* name) {
    if (!name || !*name) return;
    for (int i = 0; i < reportedCount_; ++i)
        if (reported_[i].is(name)) return;
    std::fprintf(stderr, "zylEngineFW: no %s called \"%.40s\"; ignored\n", what, name);
    if (reportedCount_ < REPORTED_MAX && strnlen(name, NAME_CHARS + 1) <= size_t(NAME_CHARS))
        reported_[reportedCount_++].set(name);
}

void Engine::parse(const char* fileName, const char* text, size_t size) {
    Name previous;
    if (scene_ >= 0) previous = world_.scenes[size_t(scene_)].name;
    World fresh;
    const ReadResult result =
        text ? readScriptText(fileName, text, size, fresh, &models_) : readScript(fileName, fresh, &models_);
    releaseGl();
    world_ = std::move(fresh);
    models_.prune();
    reportedCount_ = 0;
    scene_ = world_.scenes.empty() ? -1 : 0;
    if (!previous.empty() && world_.findScene(previous.text) >= 0) scene_ = world_.findScene(previous.text);
    showTime_ = 0;
    stepsDone_ = 0;
    showTimeGiven_ = false;
    rememberStartState();
    if (interactive_) {
        std::printf("zylEngineFW: %zu scenes, %zu cameras, %zu regions read from \"%s\"%s\n", world_.scenes.size(),
                    world_.cameras.size(), world_.regions.size(), fileName ? fileName : "",
                    result.warnings ? " (see the messages above)" : "");
        std::fflush(stdout);
    }
}

void Engine::precache() {
    textures_.ensure();
    for (Mesh& m : world_.meshes) m.compile();
    models_.upload();
}

void Engine::enableScene(const char* name) {
    const int index = world_.findScene(name);
    if (index < 0) {
        reportUnknown("scene", name);
        return;
    }
    scene_ = index;
}

void Engine::setActiveCamera(const char* name) {
    if (!world_.hasCamera(name)) {
        reportUnknown("camera", name);
        return;
    }
    camera_.set(name);
}

const char* Engine::sceneInUseName() const { return scene_ >= 0 ? world_.scenes[size_t(scene_)].name.text : ""; }

int Engine::cameraInUse() const {
    if (scene_ < 0) return -1;
    const int cam = world_.cameraFor(camera_.text, scene_);
    return cam >= 0 ? cam : world_.firstCameraOf(scene_);
}

const char* Engine::cameraInUseName() const {
    const int cam = cameraInUse();
    return cam >= 0 ? world_.cameras[size_t(cam)].name.text : "";
}

void Engine::setViewRect(float x, float y, float width, float height, float ratio) {
    rect_.x = pixels(x);
    rect_.y = pixels(y);
    rect_.width = pixels(width);
    rect_.height = pixels(height);
    rect_.ratio = finiteOr(ratio, 0);
}

void Engine::render(int mode) {
    ViewRect rect = rect_;
    if (rect.width < 1 || rect.height < 1) {   // no rectangle yet: the whole current viewport
        GLint vp[4] = {0, 0, 0, 0};
        glGetIntegerv(GL_VIEWPORT, vp);
        rect.x = float(vp[0]);
        rect.y = float(vp[1]);
        rect.width = float(vp[2]);
        rect.height = float(vp[3]);
    }
    if (scene_ < 0) {   // nothing to draw draws nothing: the flashes and skins drawn before stay
        setViewport(rect);
        return;
    }
    precache();   // a no-op once everything is made; after a reload it makes the new meshes
    gatherParticles();   // once for the steps since the last picture, however many there were
    const Scene& scene = world_.scenes[size_t(scene_)];
    const int cam = cameraInUse();
    View view = cam >= 0 ? evaluateCamera(world_.cameras[size_t(cam)], scene) : defaultView(scene, scene.clock.seconds());
    applyHit(view, hit_, hitTime_, scene.radius);
    renderScene(world_, scene, textures_, view, mode == 1 ? Pass::Glow : Pass::Normal, rect);
}

void Engine::update() {
    if (!showTimeGiven_) {
        advance(NOMINAL_STEP);
        return;
    }
    // The show's clock leads: catch up with it step by step on the grid, so that the same time
    // gives the same state however the host's frames fell.
    const int64_t target = stepAt(showTime_);
    if (target - stepsDone_ > REPLAY_STEPS_MAX) stepsDone_ = target - REPLAY_STEPS_MAX;
    for (; stepsDone_ < target; ++stepsDone_) advance(STEP_SECONDS);
}

void Engine::setShowTime(double seconds) {
    if (!std::isfinite(seconds)) return;
    showTimeGiven_ = true;
    showTime_ = seconds;
    stepsDone_ = std::min(stepsDone_, stepAt(seconds));   // backwards: nothing to replay
}

void Engine::gatherParticles() {
    if (!particlesStale_) return;
    particlesStale_ = false;
    for (Scene& s : world_.scenes)
        for (Emitter& e : s.emitters) gatherLive(e);
}

void Engine::rememberStartState() {
    startClocks_.clear();
    startRandoms_.clear();
    for (const Scene& s : world_.scenes) {
        startClocks_.push_back(s.clock);
        for (const Object& o : s.objects) startClocks_.push_back(o.clock);
        for (const Emitter& e : s.emitters) {
            startClocks_.push_back(e.clock);
            startRandoms_.push_back(e.rng);
        }
    }
    for (const Camera& c : world_.cameras) startClocks_.push_back(c.clock);
}

void Engine::resetState() {
    size_t clock = 0, random = 0;
    auto restore = [&](Clock& c) {
        if (clock < startClocks_.size()) c = startClocks_[clock++];
    };
    for (Scene& s : world_.scenes) {
        restore(s.clock);
        s.looping = false;
        s.loopRegion = -1;
        s.loopFrom = s.loopTo = 0;
        for (Object& o : s.objects) {
            restore(o.clock);
            o.visible = o.startVisible;
            showAllNodes(o);
        }
        for (Emitter& e : s.emitters) {
            restore(e.clock);
            if (random < startRandoms_.size()) e.rng = startRandoms_[random++];
            e.on = e.startOn;
            resetParticles(e);
        }
    }
    for (Camera& c : world_.cameras) restore(c.clock);
    scene_ = world_.scenes.empty() ? -1 : 0;
    camera_ = Name();
    hit_ = 0;
    hitTime_ = 0;
    // The clocks stand at show time 0 again; until the show hands its time over, each update
    // is a nominal frame.
    showTime_ = 0;
    stepsDone_ = 0;
    showTimeGiven_ = false;
}

void Engine::jumpScene(Scene& scene, double seconds) {
    const double before = scene.clock.seconds();
    scene.clock.frame = seconds * NOMINAL_FPS;
    const double delta = double(scene.clock.seconds()) - before;
    for (Object& o : scene.objects) o.clock.advance(delta);
    const int index = int(&scene - world_.scenes.data());
    for (Camera& c : world_.cameras)
        if (c.scene == index) c.clock.advance(delta);
}

void Engine::advance(float seconds) {
    particlesStale_ = true;
    hit_ = std::max(0.0f, hit_ - seconds / HIT_SECONDS);
    hitTime_ += seconds;
    for (size_t i = 0; i < world_.scenes.size(); ++i) {
        Scene& s = world_.scenes[i];
        const double before = s.clock.frame;
        s.clock.advance(seconds);
        if (s.looping) {
            const double length = double(s.loopTo - s.loopFrom);
            double t = s.clock.seconds();
            if (t >= s.loopTo || t < s.loopFrom) {
                t = s.loopFrom + std::fmod(t - s.loopFrom, length);
                if (t < s.loopFrom) t += length;
                s.clock.frame = t * NOMINAL_FPS;
            }
        }
        // Everything in the scene follows its clock, jumps and loops included.
        const double delta = (s.clock.frame - before) / NOMINAL_FPS;
        for (Object& o : s.objects) o.clock.advance(delta);
        for (Camera& c : world_.cameras)
            if (c.scene == int(i)) c.clock.advance(delta);
        // Particles only ever flow forwards, at the scene's pace.
        const float pace = seconds * std::max(0.0f, s.clock.rate());
        for (Emitter& e : s.emitters) simulate(e, pace * std::max(0.0f, e.clock.rate()));
    }
    for (Camera& c : world_.cameras)
        if (c.scene < 0) c.clock.advance(seconds);
}

int Engine::thingType(const char* name) const {
    if (world_.findScene(name) >= 0) return 1;
    if (world_.hasCamera(name)) return 2;
    if (world_.hasEmitter(name)) return 4;
    if (world_.hasRegion(name)) return 5;
    if (world_.hasObject(name)) return 3;
    return 0;
}

void Engine::enableEmitter(const char* name, bool on) {
    bool found = false;
    for (Scene& s : world_.scenes)
        for (Emitter& e : s.emitters)
            if (e.name.is(name)) {
                e.on = on;
                found = true;
            }
    if (!found) reportUnknown("emitter", name);
}

void Engine::applyRegion(const Region& region, int regionIndex, int sceneIndex) {
    Scene& s = world_.scenes[size_t(sceneIndex)];
    // Objects are shown or hidden, emitters switched on or off.
    for (const Name& n : region.show) {
        for (Object& o : s.objects)
            if (o.name.is(n.text)) o.visible = true;
            else showNode(o, n.text, true);
        for (Emitter& e : s.emitters)
            if (e.name.is(n.text)) e.on = true;
    }
    for (const Name& n : region.hide) {
        for (Object& o : s.objects)
            if (o.name.is(n.text)) o.visible = false;
            else showNode(o, n.text, false);
        for (Emitter& e : s.emitters)
            if (e.name.is(n.text)) e.on = false;
    }
    if (!region.window) {
        s.looping = false;
        s.loopRegion = -1;
        return;
    }
    // Enabling the region that already loops changes nothing: a held key must not restart it.
    if (s.looping && s.loopRegion == regionIndex) return;
    s.looping = true;
    s.loopRegion = regionIndex;
    s.loopFrom = region.from;
    s.loopTo = region.to;
    jumpScene(s, region.from);
}

void Engine::enableRegion(const char* name) {
    const int count = int(world_.regions.size());
    // The selected scene's own region first, then one made for every scene, then the named
    // regions of other scenes (armed for when their scene comes back).
    for (int pass = 0; pass < 3; ++pass) {
        bool applied = false;
        for (int i = 0; i < count; ++i) {
            const Region& r = world_.regions[size_t(i)];
            if (!r.name.is(name)) continue;
            if (pass == 0 && scene_ >= 0 && r.scene == scene_) {
                applyRegion(r, i, scene_);
                return;
            }
            if (pass == 1 && scene_ >= 0 && r.scene < 0) {
                applyRegion(r, i, scene_);
                return;
            }
            if (pass == 2 && r.scene >= 0) {
                applyRegion(r, i, r.scene);
                applied = true;
            }
        }
        if (applied) return;
    }
    if (!world_.hasRegion(name)) reportUnknown("animation region", name);
}

void Engine::cameraHit() {
    hit_ = 1.0f;
    hitTime_ = 0;
}

template <typename Fn>
bool Engine::forEachClock(const char* name, Fn fn) {
    bool found = false;
    auto visit = [&](const Name& n, Clock& c) {
        if (!n.is(name)) return;
        fn(c);
        found = true;
    };
    for (Scene& s : world_.scenes) {
        visit(s.name, s.clock);
        for (Object& o : s.objects) {
            visit(o.name, o.clock);
            if (!o.name.is(name) && hasNode(o, name)) {   // a node of a model runs on its model's clock
                fn(o.clock);
                found = true;
            }
        }
        for (Emitter& e : s.emitters) visit(e.name, e.clock);
    }
    for (Camera& c : world_.cameras) visit(c.name, c.clock);
    return found;
}

void Engine::setThingFps(const char* name, float fps) {
    if (!std::isfinite(fps)) {
        std::fprintf(stderr, "zylEngineFW: frame rate for \"%.40s\" is not a number; ignored\n", name ? name : "");
        return;
    }
    const float clamped = clampf(fps, 0.0f, 1000.0f);
    if (!forEachClock(name, [clamped](Clock& c) { c.fps = clamped; })) reportUnknown("animated thing", name);
}

void Engine::setFrameSpeed(const char* name, int speed) {
    const int clamped = speed < -100 ? -100 : (speed > 100 ? 100 : speed);
    if (!forEachClock(name, [clamped](Clock& c) { c.speed = clamped; })) reportUnknown("animated thing", name);
}

void Engine::setFrameHoop(const char* name, int hoop) {
    const int clamped = hoop < 0 ? 0 : hoop;
    auto apply = [clamped](Clock& c) {
        c.hoop = clamped;
        c.advance(0);   // brings the frame into the new loop
    };
    if (!forEachClock(name, apply)) reportUnknown("animated thing", name);
}

}  // namespace zyl
