// The show's shader layers: fragment shaders in the common mainImage convention, each a fader
// (started by the timeline or a key, faded and held as a skin is), drawn over the whole picture
// after the 3D scene in z order with the skins, or last over the composed frame (post).
//
// Each layer draws into a picture of its own (two, taken in turn: `previous` is the other), then
// that picture is put over the frame as a textured skin is: its colour × (its alpha × the
// fader's), blended by the layer's blendfunc. A post layer replaces the frame, mixed by the
// fader's alpha. Nothing is allocated while the show runs: the layers, their uniforms' places,
// the channel pictures and the textures are made when the script is loaded (a picture's size
// changes only with the window's).
#pragma once

#include <GL/gl.h>

#include <string>
#include <vector>

#include "engine/FrameTime.h"
#include "files/ShowFolder.h"
#include "shaders/ChannelSpec.h"
#include "shaders/ChannelTextures.h"
#include "shaders/ShaderProgram.h"
#include "shaders/ShaderSpec.h"
#include "shaders/Watchdog.h"
#include "twod/ZYL_2D_Flash.h"

namespace sound {
class Spectrum;
}
namespace tracks {
class TrackSet;
}

namespace shaders {

constexpr int kMaxShaderLayers = 16;
constexpr int kMaxTrackUniforms = 32;   // free tracks a layer follows (shader:NAME.UNIFORM)

// What a frame hands the layers.
struct FrameInputs {
    const FrameTime& now;
    const sound::Spectrum& spectrum;
    const tracks::TrackSet& tracks;
};

class ShaderLayers {
public:
    ShaderLayers();
    ~ShaderLayers();
    ShaderLayers(const ShaderLayers&) = delete;
    ShaderLayers& operator=(const ShaderLayers&) = delete;

    // Loading (a GL context current): begin, each shader object, end. A layer whose file does
    // not compile keeps the program it had before the load under the same name and file (the
    // author's last good save); without one it is left out of the show. Problems go to standard
    // error, each once, as "FILE:LINE: error: ...".
    void beginLoad();
    void add(const ShaderSpec& spec, float width, float height);
    // `engineLayers`: the render-to-texture layers, whose pictures layer:NAME may read.
    void endLoad(const FlashObject* engineLayers, int engineLayerCount);

    int count() const { return count_; }
    int find(const char* name) const;   // -1 when no layer has that name
    FlashObject& fader(int i) { return layers_[i].fader; }
    bool hasProgram(int i) const { return layers_[i].program.ok(); }
    int z(int i) const { return layers_[i].spec.z; }

    // Every layer off, as the script starts them.
    void resetToStart();
    // One paced step of the faders that are on.
    void stepFaders(double showMs);
    bool anyFading() const;
    // Frames a jump draws first so that feedback (previous) holds what a run has: a layer reading
    // its own last output that is on asks for the most the show replays.
    int historyFrames() const;
    // A capture's jump (frames on a grid): each layer's iFrame counts from the frame it started
    // on in a run, not from the jump. replayAt(n): the events played so far, the layers that are
    // on were on by frame n; landAt(n): the show draws frame n next.
    void replayAt(long frame);
    void landAt(long frame);
    // What the layers that are on remember (their last outputs): set to one grey `level` where
    // they start from after a jump, and read (RGBA) for comparing two starts.
    void seedPictures(float level);
    void appendPictures(std::vector<unsigned char>& out) const;
    // Whether a layer of the show reads the music (the `audio` channel), and whether one that
    // does is on: the spectrum is made only then (the engine's pass asks before drawing).
    bool readsMusic() const;
    bool hearsMusicNow() const;

    // The layers (not post) whose z lies in [zFrom, zTo), that are on, in z order, over what is
    // drawn (the current framebuffer and viewport).
    void draw(int zFrom, int zTo, const FrameInputs& in);
    // The post layers that are on, in z order, each over the composed frame.
    void drawPost(const FrameInputs& in);

    // Author mode: the files of the layers (the .frag and the pictures it reads) saved since they
    // were read are read again at once; a file that no longer compiles keeps the last good
    // program. True when something was read again; `error` then holds the problems ("" when
    // all went well).
    bool reloadChanged(std::string& error);
    // The GL objects given back (before the context goes).
    void release();

    bool fixedDate = false;     // a capture: iDate is 2026-01-01 and the show's seconds
    bool framesOnGrid = false;  // a capture: a jump sets iFrame (replayAt, landAt), so it asks no replay
    float mouse[4] = {0, 0, 0, 0};
    Watchdog watchdog;
    // How long a new program's first frames may take before the layer is dropped, and how long
    // one strip of them may stay in the driver before the watchdog ends the program.
    double frameBudgetSeconds = 2.0;
    double stripDeadlineSeconds = 10.0;

private:
    struct TrackUniform {
        size_t track;
        GLint location;
    };
    struct Channel {
        ChannelSpec spec;
        int picture = -1;          // in pictures_
        int shaderLayer = -1;                  // layer:NAME of a shader layer
        const FlashObject* engineLayer = nullptr;   // layer:NAME of a render-to-texture layer
        int width = 0, height = 0;
    };
    struct Layer {
        ShaderSpec spec;
        FlashObject fader;
        FaderSettings startSettings{};
        Program program;
        std::string path;         // the file as resolved in the show's folder
        files::Stamp stamp;
        Channel channel[kChannels];
        GLuint framebuffer[2] = {0, 0};
        Texture picture[2];
        int current = 0;          // picture[current] is the last output
        bool wasOn = false;       // the fader was on at the last step or draw
        bool clearPending = true; // a new start: both pictures emptied before drawing
        float clearLevel = 0;     // what they are emptied to: 0, or a capture's seed after a jump
        long frames = 0;          // drawn since the fader started
        long startFrame = -1;     // a capture's jump: the frame the layer started on in a run
        bool replayOn = false;    // the fader was on at the last replayAt
        int probation = 0;        // frames still drawn in strips, timed
        bool dropped = false;     // too slow: off for the rest of the load
        bool readsScene = false, readsAudio = false, readsPrevious = false;
        std::vector<TrackUniform> trackUniforms;
        size_t tracksSeen = size_t(-1);
    };
    struct Picture {
        std::string file, path;
        Texture texture;
        files::Stamp stamp;
        bool used = false;
        bool failed = false;
    };
    struct Kept {
        std::string name, file;
        Program program;
    };

    void ensureShared();
    bool readLayerProgram(Layer& layer, bool keepOld, std::string& problems);
    void resolveChannels(Layer& layer, const FlashObject* engineLayers, int engineLayerCount, std::string& problems);
    int pictureFor(const std::string& file, const Layer& layer, std::string& problems);
    bool ensurePictures(Layer& layer, int width, int height);
    void drawLayer(Layer& layer, const FrameInputs& in, bool post);
    void runProgram(Layer& layer, const FrameInputs& in, int width, int height);
    void setUniforms(Layer& layer, const FrameInputs& in, int width, int height);
    void followTracks(Layer& layer, const tracks::TrackSet& tracks);
    void bindChannels(Layer& layer, float* resolutions);
    void composite(Layer& layer, bool post);
    void releaseLayer(Layer& layer);

    Layer layers_[kMaxShaderLayers];
    int count_ = 0;
    int order_[kMaxShaderLayers] = {};   // layer indexes by z (stable)
    std::vector<Picture> pictures_;
    std::vector<Kept> kept_;
    Texture audio_, noise_, black_, scene_;
    double lastDelta_ = 1.0 / 60.0;
};

}  // namespace shaders
