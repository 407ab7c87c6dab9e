// Runs the show's shader layers. Each layer's GLSL program draws into one of two
// framebuffer-backed pictures, taking turns each frame, so its last output can be read as the
// Previous channel; the new picture is then blended over the frame by the layer's fader. Loading
// goes beginLoad, then add for each spec, then endLoad. beginLoad keeps good programs aside so a
// failed rebuild can play the old one, and endLoad resolves channels against shader and engine
// layers, drops pictures no channel reads and sorts the draw order by z. The shared textures and
// the loaded pictures are owned here and given back by release.
#define GL_GLEXT_PROTOTYPES 1
#include "shaders/ShaderLayers.h"

#include <GL/glext.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "fx/OrthoPass.h"
#include "platform/Platform.h"
#include "sound/Spectrum.h"
#include "tracks/Track.h"

namespace shaders {

namespace {

// A built program's first three frames take runProgram's strip path. A 1080-row viewport then
// takes 17 strips: 16 of 64 rows and one of 56.
constexpr int kProbationFrames = 3;   // a new program's first frames are drawn in timed strips
constexpr int kStripRows = 64;
constexpr int kHistoryFrames = 600;   // the most a jump replays (the trails' bound too)

// Steady-clock seconds, used only as differences (a frame's elapsed time), so the clock's epoch
// plays no part.
double wallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void say(const std::string& lines) {
    if (lines.empty()) return;
    std::fputs(lines.c_str(), stderr);
    std::fflush(stderr);
}

// The spec's script and line as a compiler-style prefix, so load messages point at where the layer
// is declared.
std::string where(const ShaderSpec& s) { return s.script + ":" + std::to_string(s.line) + ": "; }

// GL calls in release need a context, so the destructor frees GL objects only when there is both a
// main and a current context.
bool contextThere() { return platform::mainContext() != nullptr && platform::currentContext() != nullptr; }

}  // namespace

// Reserves room up front: one picture for each channel of every layer, one kept program per layer,
// and kMaxTrackUniforms track uniforms per layer.
ShaderLayers::ShaderLayers() {
    pictures_.reserve(kMaxShaderLayers * kChannels);
    kept_.reserve(kMaxShaderLayers);
    for (Layer& l : layers_) l.trackUniforms.reserve(kMaxTrackUniforms);
}

ShaderLayers::~ShaderLayers() {
    if (contextThere()) release();
}

// Both framebuffers are deleted together, since ensurePictures makes them as a pair. Zeroed names
// make ensurePictures rebuild on the next draw. The program is not touched here.
void ShaderLayers::releaseLayer(Layer& l) {
    if (l.framebuffer[0]) glDeleteFramebuffers(2, l.framebuffer);
    l.framebuffer[0] = l.framebuffer[1] = 0;
    releaseTexture(l.picture[0]);
    releaseTexture(l.picture[1]);
}

// Frees the layers' pictures and programs, any programs still kept from an unfinished load, the
// loaded pictures and the four shared textures. count_ goes to zero so no layer refers to freed
// names.
void ShaderLayers::release() {
    for (int i = 0; i < count_; ++i) {
        releaseLayer(layers_[i]);
        releaseProgram(layers_[i].program);
    }
    count_ = 0;
    for (Kept& k : kept_) releaseProgram(k.program);
    kept_.clear();
    for (Picture& p : pictures_) releaseTexture(p.texture);
    pictures_.clear();
    releaseTexture(audio_);
    releaseTexture(noise_);
    releaseTexture(black_);
    releaseTexture(scene_);
}

void ShaderLayers::ensureShared() {
    // The three shared textures are made and released together, so audio_'s name stands for all of
    // them; they are made on the first add.
    if (audio_.name) return;
    audio_ = makeAudioTexture();
    noise_ = makeNoiseTexture();
    black_ = makeBlackTexture();
}

// --- loading ---------------------------------------------------------------------------------

void ShaderLayers::beginLoad() {
    // Programs kept by an earlier beginLoad that no endLoad cleared are given back before new ones
    // are kept.
    for (Kept& k : kept_) releaseProgram(k.program);
    kept_.clear();
    for (int i = 0; i < count_; ++i) {
        Layer& l = layers_[i];
        // A working program moves to kept_ under its name and file, and the layer gives up its
        // handle (Program{}), so that readLayerProgram can take it back if the new build fails.
        if (l.program.ok()) kept_.push_back({l.spec.name, l.spec.file, l.program});
        l.program = Program{};
        releaseLayer(l);
    }
    count_ = 0;
}

// Reads the layer's file from the show folder, with the size limit for text, and builds it. On
// success the new program replaces the old one and starts probation. On failure the layer keeps
// the program it already holds (a reload, keepOld false), or on a load takes the kept program with
// the same name and file. Either way, problems ends by saying what plays.
bool ShaderLayers::readLayerProgram(Layer& l, bool keepOld, std::string& problems) {
    const ShaderSpec& s = l.spec;
    std::string text, error;
    const files::Resolved r = files::inShowFolder(s.file);
    // The path is set even when resolving fails, so reloadChanged still has a path to stamp.
    l.path = r.ok() ? r.path : s.file;
    bool read = r.ok() && files::readUnchangedFile(r.path, files::limitOf(files::Kind::Text).maxBytes, text, l.stamp,
                                                   error);
    // A resolve failure supplies the message; read is already false then.
    if (!r.ok()) error = r.error;
    Program made;
    if (read) {
        made = buildProgram(text, s.file, problems);
    } else {
        problems += where(s) + "error: shader '" + s.name + "': '" + s.file + "' " + error + "\n";
    }
    if (made.ok()) {
        releaseProgram(l.program);
        l.program = made;
        l.probation = kProbationFrames;
        l.dropped = false;
        // size_t(-1) never equals a track set's size, so followTracks looks up the track uniforms
        // again in the new program.
        l.tracksSeen = size_t(-1);
        return true;
    }
    if (keepOld)
        for (Kept& k : kept_)
            if (k.program.ok() && k.name == s.name && k.file == s.file) {
                l.program = k.program;
                // The kept entry gives up its handle, so endLoad's release of kept_ does not free
                // the program the layer now uses.
                k.program = Program{};
                l.tracksSeen = size_t(-1);
                break;
            }
    if (l.program.ok()) problems += s.file + ": the last good program plays on\n";
    else problems += s.file + ": the show goes on without shader '" + s.name + "'\n";
    return false;
}

void ShaderLayers::add(const ShaderSpec& spec, float width, float height) {
    // A layer past kMaxShaderLayers is reported and left out; count_ does not grow.
    if (count_ >= kMaxShaderLayers) {
        say(where(spec) + "error: shader '" + spec.name + "' skipped: the show holds " +
            std::to_string(kMaxShaderLayers) + " shader layers\n");
        return;
    }
    ensureShared();
    Layer& l = layers_[count_];
    l.spec = spec;
    l.fader.reset(width, height);
    l.fader.setColour(1, 1, 1);
    l.fader.setFadeInStep(spec.fadeIn);
    l.fader.setFadeOutStep(spec.fadeOut);
    l.fader.setBlendMode(spec.blend);
    l.fader.setMaxAlpha(1.0f);
    l.fader.setName(spec.name.c_str());
    // The fader's settings right after setup are what resetToStart restores.
    l.startSettings = l.fader.settings();
    l.stamp = files::Stamp{};
    l.current = 0;
    l.wasOn = false;
    // The first draw clears both pictures.
    l.clearPending = true;
    l.frames = 0;
    l.probation = 0;
    l.dropped = false;
    l.trackUniforms.clear();
    l.tracksSeen = size_t(-1);
    std::string problems;
    // keepOld is true: a failed build falls back to the program beginLoad kept for this name and
    // file.
    readLayerProgram(l, true, problems);
    say(problems);
    // The layer counts even without a program, so channels and find can name it; drawLayer skips
    // it while its program is not ok.
    ++count_;
}

// Pictures are shared by file name: a second channel naming the same file reuses the entry and
// only marks it used. A failed load keeps its entry too, so the same file is not loaded or
// reported again; -1 leaves the channel black.
int ShaderLayers::pictureFor(const std::string& file, const Layer& l, std::string& problems) {
    for (size_t i = 0; i < pictures_.size(); ++i)
        if (pictures_[i].file == file) {
            pictures_[i].used = true;
            return pictures_[i].failed ? -1 : int(i);
        }
    Picture p;
    p.file = file;
    p.used = true;
    const files::Resolved r = files::inShowFolder(file);
    p.path = r.ok() ? r.path : file;
    // The stamp taken at load is what reloadChanged compares against.
    p.stamp = files::stampOf(p.path);
    std::string error;
    p.failed = !loadPicture(file, p.texture, error);
    if (p.failed)
        problems += where(l.spec) + "error: shader '" + l.spec.name + "': the picture '" + file + "' " + error +
                    ": the channel is black\n";
    pictures_.push_back(p);
    return p.failed ? -1 : int(pictures_.size() - 1);
}

// Each channel is reset and parsed from its spec string. The read flags tell drawLayer which
// inputs to refresh (the scene copy, the audio upload), and historyFrames checks readsPrevious. A
// Layer channel prefers a shader layer of that name over an engine layer; an unknown name leaves
// the channel black.
void ShaderLayers::resolveChannels(Layer& l, const FlashObject* engineLayers, int engineLayerCount,
                                   std::string& problems) {
    l.readsScene = l.readsAudio = l.readsPrevious = false;
    for (int c = 0; c < kChannels; ++c) {
        Channel& ch = l.channel[c];
        ch = Channel{};
        std::string error;
        if (!parseChannel(l.spec.channel[c].c_str(), ch.spec, error)) {
            problems += where(l.spec) + "error: shader '" + l.spec.name + "': channel" + std::to_string(c) + ": " +
                        error + ": the channel is black\n";
            continue;
        }
        switch (ch.spec.kind) {
            case ChannelKind::Audio: l.readsAudio = true; break;
            case ChannelKind::Scene: l.readsScene = true; break;
            case ChannelKind::Previous: l.readsPrevious = true; break;
            case ChannelKind::Picture: ch.picture = pictureFor(ch.spec.name, l, problems); break;
            case ChannelKind::Layer: {
                // endLoad calls this after every add, so a shader layer named later in the script
                // is found too.
                ch.shaderLayer = find(ch.spec.name.c_str());
                if (ch.shaderLayer < 0)
                    for (int i = 0; i < engineLayerCount; ++i)
                        if (engineLayers[i].isLayer() && ch.spec.name == engineLayers[i].name()) {
                            ch.engineLayer = &engineLayers[i];
                            break;
                        }
                if (ch.shaderLayer < 0 && !ch.engineLayer)
                    problems += where(l.spec) + "error: shader '" + l.spec.name + "': channel" + std::to_string(c) +
                                ": no layer or shader layer is called '" + ch.spec.name + "': the channel is black\n";
                break;
            }
            default: break;
        }
    }
}

void ShaderLayers::endLoad(const FlashObject* engineLayers, int engineLayerCount) {
    // Kept programs that no layer took back are freed here.
    for (Kept& k : kept_) releaseProgram(k.program);
    kept_.clear();
    // Every picture starts unused; pictureFor marks each one a channel still names.
    for (Picture& p : pictures_) p.used = false;
    std::string problems;
    for (int i = 0; i < count_; ++i) resolveChannels(layers_[i], engineLayers, engineLayerCount, problems);
    say(problems);
    // Pictures no layer reads any more are given back; indexes are taken again after.
    bool dropped = false;
    for (Picture& p : pictures_)
        if (!p.used) {
            releaseTexture(p.texture);
            dropped = true;
        }
    // Erasing shifts indexes, so every picture channel looks its index up again. Every file left
    // was marked used above, so these lookups only find existing entries and report nothing new.
    if (dropped) {
        pictures_.erase(std::remove_if(pictures_.begin(), pictures_.end(), [](const Picture& p) { return !p.used; }),
                        pictures_.end());
        std::string unused;
        for (int i = 0; i < count_; ++i)
            for (Channel& ch : layers_[i].channel)
                if (ch.spec.kind == ChannelKind::Picture) ch.picture = pictureFor(ch.spec.name, layers_[i], unused);
    }
    for (int i = 0; i < count_; ++i) order_[i] = i;
    // stable_sort keeps the script's order among layers of equal z.
    std::stable_sort(order_, order_ + count_, [this](int a, int b) { return layers_[a].spec.z < layers_[b].spec.z; });
}

int ShaderLayers::find(const char* name) const {
    // A null name finds nothing.
    for (int i = 0; name && i < count_; ++i)
        if (layers_[i].spec.name == name) return i;
    return -1;
}

// --- the faders ------------------------------------------------------------------------------

void ShaderLayers::resetToStart() {
    // Each layer goes back to its fader settings from load and starts afresh: a clear to 0 on its
    // next draw and a frame count of zero.
    for (int i = 0; i < count_; ++i) {
        Layer& l = layers_[i];
        l.fader.restoreSettings(l.startSettings);
        l.wasOn = false;
        l.clearPending = true;
        l.clearLevel = 0;
        l.frames = 0;
        l.startFrame = -1;
        l.replayOn = false;
    }
}

// For a replay frame, records the frame on which each layer's fader last switched on, without
// drawing anything.
void ShaderLayers::replayAt(long frame) {
    for (int i = 0; i < count_; ++i) {
        Layer& l = layers_[i];
        const bool on = l.fader.enabled();
        if (on && !l.replayOn) l.startFrame = frame;   // a run draws it first on that frame
        l.replayOn = on;
    }
}

void ShaderLayers::landAt(long frame) {
    for (int i = 0; i < count_; ++i) {
        Layer& l = layers_[i];
        // A layer on since startFrame resumes with frames = frame - startFrame. For example, on
        // since 100 and landing at 160 gives 60, as though it had drawn every frame in between.
        if (l.replayOn && l.fader.enabled() && l.startFrame >= 0 && l.startFrame <= frame) {
            l.frames = frame - l.startFrame;
            l.wasOn = true;   // no new start at its next draw: the run's count goes on
        }
        // Cleared for every layer, so the next replay starts from nothing.
        l.replayOn = false;
    }
}

void ShaderLayers::stepFaders(double showMs) {
    for (int i = 0; i < count_; ++i) layers_[i].fader.updateAt(showMs);
}

bool ShaderLayers::anyFading() const {
    for (int i = 0; i < count_; ++i)
        if (!layers_[i].fader.finished()) return true;
    return false;
}

int ShaderLayers::historyFrames() const {
    // Its last output and its count of frames are what a layer remembers of earlier frames.
    for (int i = 0; i < count_; ++i) {
        const Layer& l = layers_[i];
        // A layer needs history when it reads its own last output, or when its program uses the
        // frame-count uniform (location >= 0) and framesOnGrid is not set.
        if (l.fader.enabled() && l.program.ok() && (l.readsPrevious || (l.program.frame >= 0 && !framesOnGrid)))
            return kHistoryFrames;
    }
    return 0;
}

void ShaderLayers::seedPictures(float level) {
    // A layer on at the jump starts from the seed; one that starts later starts empty, as in a run.
    for (int i = 0; i < count_; ++i) {
        Layer& l = layers_[i];
        // The level becomes the colour of the layer's next pending clear in drawLayer, which then
        // resets it to 0.
        l.clearLevel = l.fader.enabled() ? level : 0.0f;
    }
}

// Appends each enabled layer's latest picture as packed RGBA bytes, in layer order. A layer
// without framebuffers or a size adds nothing, so the total depends on which layers have drawn.
void ShaderLayers::appendPictures(std::vector<unsigned char>& out) const {
    for (int i = 0; i < count_; ++i) {
        const Layer& l = layers_[i];
        const Texture& last = l.picture[l.current];
        if (!l.fader.enabled() || !l.framebuffer[0] || last.width <= 0 || last.height <= 0) continue;
        const size_t at = out.size();
        // For example, 1920 x 1080 x 4 = 8,294,400 bytes for one layer.
        out.resize(at + size_t(last.width) * size_t(last.height) * 4);
        glBindTexture(GL_TEXTURE_2D, last.name);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, out.data() + at);
    }
}

// Any layer with a working program that reads audio, whether its fader is on or not.
bool ShaderLayers::readsMusic() const {
    for (int i = 0; i < count_; ++i)
        if (layers_[i].readsAudio && layers_[i].program.ok()) return true;
    return false;
}

// Only layers that would draw now: a working program, not dropped and the fader enabled.
bool ShaderLayers::hearsMusicNow() const {
    for (int i = 0; i < count_; ++i) {
        const Layer& l = layers_[i];
        if (l.readsAudio && l.program.ok() && !l.dropped && l.fader.enabled()) return true;
    }
    return false;
}

// --- drawing ---------------------------------------------------------------------------------

void ShaderLayers::draw(int zFrom, int zTo, const FrameInputs& in) {
    // Layers go in z order. zFrom is inclusive and zTo exclusive, so adjacent ranges split the
    // layers with no overlap; post layers are left to drawPost.
    for (int k = 0; k < count_; ++k) {
        Layer& l = layers_[order_[k]];
        if (!l.spec.post && l.spec.z >= zFrom && l.spec.z < zTo) drawLayer(l, in, false);
    }
}

void ShaderLayers::drawPost(const FrameInputs& in) {
    for (int k = 0; k < count_; ++k) {
        Layer& l = layers_[order_[k]];
        if (l.spec.post) drawLayer(l, in, true);
    }
}

bool ShaderLayers::ensurePictures(Layer& l, int width, int height) {
    // The pictures follow the viewport. A change of size rebuilds both framebuffers and both
    // textures and sets clearPending, so the layer loses its memory of earlier frames.
    if (l.framebuffer[0] && l.picture[0].width == width && l.picture[0].height == height) return true;
    releaseLayer(l);
    glGenFramebuffers(2, l.framebuffer);
    bool complete = true;
    for (int i = 0; i < 2; ++i) {
        l.picture[i] = makeColourTexture(width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, l.framebuffer[i]);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, l.picture[i].name, 0);
        // Both framebuffers must be complete. An incomplete pair drops the layer until
        // readLayerProgram builds a program again.
        complete = complete && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    l.clearPending = true;
    if (!complete) {
        say(l.spec.file + ": error: the driver cannot make a picture of " + std::to_string(width) + " x " +
            std::to_string(height) + " for this layer: it is dropped\n");
        l.dropped = true;
    }
    return complete;
}

void ShaderLayers::drawLayer(Layer& l, const FrameInputs& in, bool post) {
    const bool on = l.fader.enabled();
    if (on && !l.wasOn) {   // a new start: no memory of an earlier run
        l.clearPending = true;
        l.frames = 0;
    }
    // wasOn is updated even when the layer then does not draw, so a later off-to-on change is seen
    // as a new start.
    l.wasOn = on;
    if (!on || !l.program.ok() || l.dropped) return;
    // The caller's viewport and framebuffer bindings are saved, because the pictures are sized to
    // that viewport and the bindings are set back by hand after drawing.
    GLint viewport[4] = {0, 0, 0, 0}, drawn = 0, read = 0;
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawn);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    const int width = viewport[2], height = viewport[3];
    if (width <= 0 || height <= 0) return;
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    const bool ready = ensurePictures(l, width, height);
    if (ready && l.readsScene) {
        if (scene_.width != width || scene_.height != height) {
            releaseTexture(scene_);
            scene_ = makeColourTexture(width, height);
        }
        // The scene is copied from the caller's draw framebuffer, at the viewport's origin, before
        // this layer writes anything.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(drawn));
        glBindTexture(GL_TEXTURE_2D, scene_.name);
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, viewport[0], viewport[1], width, height);
    }
    // Only a layer that reads audio uploads it; each such layer uploads again in the same frame.
    if (ready && l.readsAudio) uploadAudio(audio_, in.spectrum.texels());
    if (ready) {
        // Turns off every fixed-pipeline state that could alter the full-screen rectangle: tests,
        // blending, culling, lighting, fog and texturing. Colour writes are fully on.
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_ALPHA_TEST);
        glDisable(GL_STENCIL_TEST);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_LIGHTING);
        glDisable(GL_FOG);
        glDisable(GL_TEXTURE_2D);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_FALSE);
        glViewport(0, 0, width, height);
        // Both pictures are cleared, so on the first frame Previous reads the seed level, or 0.
        if (l.clearPending) {
            glClearColor(l.clearLevel, l.clearLevel, l.clearLevel, l.clearLevel);
            for (GLuint fb : l.framebuffer) {
                glBindFramebuffer(GL_FRAMEBUFFER, fb);
                glClear(GL_COLOR_BUFFER_BIT);
            }
            l.clearPending = false;
            l.clearLevel = 0;
        }
        // Draws into the picture that is not current, so Previous samples the current one while
        // the other is written; current flips to the new output after drawing.
        glBindFramebuffer(GL_FRAMEBUFFER, l.framebuffer[1 - l.current]);
        runProgram(l, in, width, height);
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(drawn));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(read));
    glPopAttrib();
    // A layer dropped during probation is not composited, and its current and frame count stay as
    // they were.
    if (!ready || l.dropped) return;
    l.current = 1 - l.current;
    ++l.frames;
    composite(l, post);
}

void ShaderLayers::runProgram(Layer& l, const FrameInputs& in, int width, int height) {
    glUseProgram(l.program.name);
    setUniforms(l, in, width, height);
    if (l.probation <= 0) {
        glRectf(-1, -1, 1, 1);
    } else {
        // A new program is tried in strips, each waited for: a frame over the budget drops the
        // layer, and a strip that never comes back ends the program through the watchdog.
        --l.probation;
        // start is taken once per frame, so the budget is checked against the time of all strips
        // so far, not of one strip.
        const double start = wallSeconds();
        glEnable(GL_SCISSOR_TEST);
        // Once the layer is dropped, the remaining strips are skipped.
        for (int y = 0; y < height && !l.dropped; y += kStripRows) {
            glScissor(0, y, width, std::min(kStripRows, height - y));
            watchdog.arm(l.spec.file.c_str(), stripDeadlineSeconds);
            glRectf(-1, -1, 1, 1);
            // glFinish waits for the strip to finish, so the watchdog's window and the measured
            // time cover the GPU's work.
            glFinish();
            watchdog.disarm();
            const double took = wallSeconds() - start;
            if (took > frameBudgetSeconds) {
                char text[160];
                std::snprintf(text, sizeof text,
                              ": error: a frame took over %.1f s (an endless loop?): the layer is dropped\n", took);
                say(l.spec.file + text);
                l.dropped = true;
            }
        }
        glDisable(GL_SCISSOR_TEST);
    }
    glUseProgram(0);
    // Leaves texture unit 0 active, the unit composite binds the picture on.
    glActiveTexture(GL_TEXTURE0);
}

// Binds channel c to texture unit c and writes width, height and 1 into resolutions; for example,
// channel 2 fills resolutions[6] to [8]. A channel whose texture has no name, such as a failed
// picture or a scene not yet copied, gets black.
void ShaderLayers::bindChannels(Layer& l, float* resolutions) {
    for (int c = 0; c < kChannels; ++c) {
        const Channel& ch = l.channel[c];
        Texture t = black_;
        switch (ch.spec.kind) {
            case ChannelKind::Audio: t = audio_; break;
            case ChannelKind::Noise: t = noise_; break;
            case ChannelKind::Scene: t = scene_; break;
            // The current picture, which drawLayer is not writing into this frame.
            case ChannelKind::Previous: t = l.picture[l.current]; break;
            case ChannelKind::Picture:
                if (ch.picture >= 0) t = pictures_[size_t(ch.picture)].texture;
                break;
            case ChannelKind::Layer:
                if (ch.shaderLayer >= 0) {
                    const Layer& other = layers_[ch.shaderLayer];
                    t = other.picture[other.current];
                } else if (ch.engineLayer && ch.engineLayer->renderTarget().texture()) {
                    const RenderTarget& r = ch.engineLayer->renderTarget();
                    t = Texture{r.texture(), r.textureWidth(), r.textureHeight()};
                }
                break;
            default: break;
        }
        if (!t.name) t = black_;
        glActiveTexture(GL_TEXTURE0 + GLenum(c));
        glBindTexture(GL_TEXTURE_2D, t.name);
        resolutions[c * 3] = float(t.width);
        resolutions[c * 3 + 1] = float(t.height);
        resolutions[c * 3 + 2] = 1.0f;
    }
}

// Runs again only when the set's size changes. A track named "shader:" followed by this layer's
// name, a dot and a uniform name binds to that uniform in the layer's program; for layer sky, the
// track shader:sky.glow looks up glow. Names the program lacks (location -1) are skipped, and at
// most kMaxTrackUniforms are kept.
void ShaderLayers::followTracks(Layer& l, const tracks::TrackSet& set) {
    if (set.size() == l.tracksSeen) return;
    l.tracksSeen = set.size();
    l.trackUniforms.clear();
    static const char kPrefix[] = "shader:";
    const size_t prefix = sizeof kPrefix - 1, name = l.spec.name.size();
    for (size_t i = 0; i < set.size() && l.trackUniforms.size() < size_t(kMaxTrackUniforms); ++i) {
        const std::string& t = set.at(i).name();
        if (t.size() <= prefix + name + 1 || t.compare(0, prefix, kPrefix) != 0 ||
            t.compare(prefix, name, l.spec.name) != 0 || t[prefix + name] != '.')
            continue;
        const GLint at = glGetUniformLocation(l.program.name, t.c_str() + prefix + name + 1);
        if (at >= 0) l.trackUniforms.push_back({i, at});
    }
}

void ShaderLayers::setUniforms(Layer& l, const FrameInputs& in, int width, int height) {
    const Program& p = l.program;
    const double t = in.now.showSeconds;
    double delta = in.now.sinceLast;
    // A delta that is not positive reuses the last positive one, which keeps the frame-rate
    // uniform from 1/0 once a positive delta has been seen.
    if (delta > 0) lastDelta_ = delta;
    else delta = lastDelta_;
    float resolutions[kChannels * 3];
    bindChannels(l, resolutions);
    const float seconds = float(t);
    // Every channel is given the show's time.
    const float times[kChannels] = {seconds, seconds, seconds, seconds};
    glUniform3f(p.resolution, float(width), float(height), 1.0f);
    glUniform1f(p.time, seconds);
    glUniform1f(p.timeDelta, float(delta));
    glUniform1f(p.frameRate, float(1.0 / delta));
    // Clamped to the largest int before the conversion.
    glUniform1i(p.frame, int(std::min<long>(l.frames, 0x7fffffff)));
    glUniform1fv(p.channelTime, kChannels, times);
    glUniform3fv(p.channelResolution, kChannels, resolutions);
    glUniform4fv(p.mouse, 1, mouse);
    // With fixedDate set, the date is constant except for its last component, the show time modulo
    // 86400 seconds, so a render does not depend on the wall clock.
    if (fixedDate) {
        glUniform4f(p.date, 2026.0f, 0.0f, 1.0f, float(std::fmod(t, 86400.0)));
    } else {
        const auto nowWall = std::chrono::system_clock::now();
        const std::time_t clock = std::chrono::system_clock::to_time_t(nowWall);
        std::tm local{};
        localtime_r(&clock, &local);
        const double fraction =
            std::chrono::duration<double>(nowWall - std::chrono::system_clock::from_time_t(clock)).count();
        // The month is tm_mon as it stands (0-based) and the day is tm_mday. The last component is
        // the seconds since local midnight, including the fraction of the current second.
        glUniform4f(p.date, float(local.tm_year + 1900), float(local.tm_mon), float(local.tm_mday),
                    float(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec + fraction));
    }
    glUniform1f(p.sampleRate, float(sound::Spectrum::kSampleRate));   // the rate the audio channel is made at
    // Sampler c reads texture unit c, the unit bindChannels bound its texture to.
    for (int c = 0; c < kChannels; ++c) glUniform1i(p.channel[c], c);
    followTracks(l, in.tracks);
    for (const TrackUniform& u : l.trackUniforms) {
        const tracks::Track& track = in.tracks.at(u.track);
        // Only tracks that drive set their uniform; for the others the program keeps the value it
        // last had.
        if (track.drives()) glUniform1f(u.location, track.value(in.now.trackRow));
    }
}

// Blends the layer's new picture over the bound framebuffer as a unit quad, with the fixed
// pipeline.
void ShaderLayers::composite(Layer& l, bool post) {
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_COLOR_MATERIAL);
    glDepthMask(GL_FALSE);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, l.picture[l.current].name);
    glEnable(GL_BLEND);
    const float alpha = l.fader.alpha();
    if (post) {
        // The frame replaced, mixed by the fader alone: the output's alpha plays no part.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        // The constant alpha is the fader's alpha clamped to 0 to 1.
        glBlendColor(0, 0, 0, std::min(std::max(alpha, 0.0f), 1.0f));
        glBlendFunc(GL_CONSTANT_ALPHA, GL_ONE_MINUS_CONSTANT_ALPHA);
    } else {
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        // A normal layer mixes through the fader's blend mode, and the vertex colour's alpha
        // modulates the texture.
        applySkinTextureBlend(l.fader.blendMode());
        glColor4f(1, 1, 1, alpha);
    }
    beginOrtho(1, 1, -1, 1, Projection::Restore);
    drawQuad(0, 0, 1, 1, &kTextureUpright);
    endOrtho(Projection::Restore);
    glPopAttrib();
}

// --- author mode -----------------------------------------------------------------------------

bool ShaderLayers::reloadChanged(std::string& error) {
    // Compares the stamp of every picture and layer file with the one taken at load and reloads
    // the changed ones. A layer that fails to rebuild keeps the program it holds (keepOld false)
    // and its messages join error; a successful rebuild only prints its messages.
    bool changed = false;
    std::string problems;
    for (Picture& p : pictures_) {
        const files::Stamp now = files::stampOf(p.path);
        if (now == p.stamp) continue;
        changed = true;
        p.stamp = now;
        releaseTexture(p.texture);
        std::string why;
        p.failed = !loadPicture(p.file, p.texture, why);
        // The failure is reported per file, since every channel that shares the picture turns
        // black.
        if (p.failed) problems += p.file + ": error: " + why + ": the channels reading it are black\n";
    }
    for (int i = 0; i < count_; ++i) {
        Layer& l = layers_[i];
        if (files::stampOf(l.path) == l.stamp) continue;
        changed = true;
        std::string messages;
        if (!readLayerProgram(l, false, messages)) problems += messages;
        else say(messages);
    }
    if (changed) {
        // A picture that failed before may read now, and one that read may fail: channels again.
        for (int i = 0; i < count_; ++i)
            for (Channel& ch : layers_[i].channel)
                if (ch.spec.kind == ChannelKind::Picture) {
                    ch.picture = -1;
                    // pictureFor makes one entry per file, so at most one entry matches; a failed
                    // file leaves -1.
                    for (size_t k = 0; k < pictures_.size(); ++k)
                        if (pictures_[k].file == ch.spec.name && !pictures_[k].failed) ch.picture = int(k);
                }
        say(problems);
        // error holds only the failures, and it is set only when something changed.
        error = problems;
    }
    return changed;
}

}  // namespace shaders
