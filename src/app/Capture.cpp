#include "app/Capture.h"

#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Options.h"
#include "app/Program.h"
#include "capture/AudioPacing.h"
#include "capture/BackgroundWriter.h"
#include "capture/CaptureTarget.h"
#include "capture/FrameRange.h"
#include "capture/ProgressLine.h"
#include "capture/SliceTag.h"
#include "capture/VideoWriter.h"
#include "engine/ZYL_DemoEngine.h"
#include "files/ShowFolder.h"
#include "platform/Log.h"
#include "platform/Platform.h"
#include "platform/StartupTimes.h"
#include "sound/AudioBackend.h"

namespace capture_run {

namespace {

constexpr int RATE = 44100;
// The show's clock in a capture: milliseconds of frames rendered, not of the wall.
double frameClockMs = 0;
double frameClock() { return frameClockMs; }

// Sound mixed by the silent output as the frame clock runs; taken frame by frame.
constexpr int PENDING_MAX = RATE * 2;   // frames of sound a picture may be behind, at most
int16_t pending[PENDING_MAX * 2];
int pendingFrames = 0;
void tap(const int16_t* frames, int count, void*) {
    const int n = std::min(count, PENDING_MAX - pendingFrames);
    std::copy(frames, frames + n * 2, pending + pendingFrames * 2);
    pendingFrames += n;
}

// The output as named on the command line, made absolute before start-up enters the show's folder.
std::string outputPath;

// The script's bytes in 16 hexadecimal digits (64-bit FNV-1a): slices of two shows whose
// scripts share a name differ in it, slices of one show do not. Empty when it cannot be read.
std::string scriptDigest(const char* scriptFile) {
    std::string bytes, error;
    if (!files::readRegularFile(scriptFile, files::limitOf(files::Kind::Script).maxBytes, bytes, error)) return {};
    uint64_t hash = 14695981039346656037ull;
    for (const char c : bytes) hash = (hash ^ uint64_t(uint8_t(c))) * 1099511628211ull;
    char text[24];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// What a slice's file carries for the join to check it: which slice of which show.
capture::SliceTag sliceTag(const Options& options, const char* scriptFile, const capture::FrameRange& whole,
                           const capture::FrameRange& range, int w, int h) {
    capture::SliceTag tag;
    tag.part = options.part;
    tag.parts = options.parts;
    tag.whole = whole;
    tag.frames = range;
    tag.fps = options.fps;
    tag.width = w;
    tag.height = h;
    tag.rate = RATE;
    tag.show = std::filesystem::path(options.script.empty() ? "demotest.xml" : options.script).filename().string() +
               " #" + scriptDigest(scriptFile);
    return tag;
}

volatile std::sig_atomic_t interrupted = 0;
void onInterrupt(int) { interrupted = 1; }

}  // namespace

bool prepare(const Options& options) {
    std::string why;
    if (!capture::fromCurrentFolder(options.capture, outputPath, why)) {
        platform::warn("capture", "%s", why.c_str());
        return false;
    }
    platform::useOffscreenWindows();
    platform::setClockSource(frameClock);
    audio::forceSilent(true);
    audio::exactModuleSeeks(true);
    audio::setClock(frameClock);
    audio::setTap(tap, nullptr);
    return true;
}

int run(Program& program, const Options& options) {
    DemoEngine& show = program.engine;
    show.shaderLayers.fixedDate = true;   // two captures of a shader reading iDate stay the same
    show.shaderLayers.framesOnGrid = true;   // a jump counts iFrame as a run from the start does
    int w = 0, h = 0;
    platform::windowSize(w, h);
    const float from = show.startTime;
    float to = options.to;
    if (!options.haveTo) {
        to = float(show.music.lengthSeconds());
        for (int i = 0; to <= 0 && i < show.events.count(); ++i) to = std::max(to, show.events.record(i).end);
    }
    if (!(to > from)) {
        platform::warn("capture", "nothing to capture: the end (%.2f) is not after the start (%.2f)", double(to),
                       double(from));
        return 1;
    }
    // Whole frames of the rate, worked out the same way wherever the range lies; a slice is
    // frames of that range, everything else the same.
    const capture::FrameRange whole = capture::frameRange(from, to, options.fps);
    if (whole.count() <= 0) {
        platform::warn("capture", "nothing to capture: no whole frame at %d a second from %.3f to %.3f", options.fps,
                       double(from), double(to));
        return 1;
    }
    if (options.parts > whole.count()) {
        platform::warn("capture", "cannot cut %lld frames into %d slices: at most one slice a frame",
                       (long long)whole.count(), options.parts);
        return 1;
    }
    const capture::FrameRange range =
        options.parts > 0 ? capture::sliceOf(whole, options.part, options.parts) : whole;
    const int64_t total = range.count();

    capture::VideoWriter writer;
    if (options.parts > 0) writer.setComment(sliceTag(options, show.scriptFile, whole, range, w, h).text());
    if (!writer.open(outputPath, w, h, options.fps, RATE, 2)) {
        platform::warn("capture", "%s", writer.error().c_str());
        return 1;
    }
    // The writer encodes a frame while the next is drawn (a frame's sound is at most a second).
    capture::BackgroundWriter background(writer, size_t(w) * size_t(h) * 4, RATE, 2);
    std::signal(SIGINT, onInterrupt);
    std::signal(SIGTERM, onInterrupt);
    capture::ProgressLine progress(total);
    // Trails and glows remember earlier frames: a capture that starts later in the show first
    // draws the frames before its start (dropped, with their sound), so its first frame is the
    // one a capture from the start shows at that time. Which layers remember is known once the
    // events up to the first frame have played: the show is put there and drawn once first. At
    // least a second is drawn before, so that the events just before the start play as in a run
    // (a fade-in, a scene switched) rather than by a jump's replay.
    show.replayFps = options.fps;   // every jump from here plays the events on the frames
    const auto historyAt = [&](int64_t frame) {
        show.playFromSeconds(float(capture::frameSeconds(frame, options.fps)));
        program.frame(FrameEnd::ReadBack);
        return std::clamp<int64_t>(frame, 0, std::max(show.historyFrames(), options.fps));
    };
    // A slice draws nothing from before where the whole capture starts drawing: from there on it
    // is the whole capture's own run.
    const int64_t wholeHistory = options.parts > 0 ? historyAt(whole.first) : 0;
    const int64_t earliest = options.parts > 0 ? whole.first - wholeHistory : 0;
    // The first slice starts where the whole does: its history is the whole's, found once.
    const int64_t ownHistory = options.parts > 0 && range.first == whole.first ? wholeHistory : historyAt(range.first);
    int64_t history = std::min(ownHistory, range.first - earliest);
    // A picture that settles where its past leaves it (8-bit levels that stop a level apart as
    // they came from above or below) can remember beyond its fade, and a layer that is off keeps
    // what it last drew. A slice that does not start where the whole does draws its frames before
    // once from black layers; its own run then starts from white ones: the layers drawn in them,
    // and those that are not but may be switched on before its end. Where the two meet before
    // its first frame, every past meets there too (each pass keeps the order of pictures: darker
    // stays darker). Where they do not, the slice draws from where the whole capture starts.
    std::vector<unsigned char> fromBlack, fromWhite;
    uint64_t whiteLayers = 0;
    bool checkMemory = history > 0 && range.first - history > earliest && show.keepsPictures();
    if (checkMemory) {
        const int64_t preStart = range.first - history;
        show.playFromSeconds(float(capture::frameSeconds(preStart, options.fps)));
        show.seedMemory(0);
        const double base = frameClockMs;
        for (int64_t i = 0; i < history && !interrupted; ++i) {
            frameClockMs = base + double(i) * 1000.0 / options.fps;
            program.frame(FrameEnd::ReadBack);
            frameClockMs = base + double(i + 1) * 1000.0 / options.fps;
            show.music.musicTime();
            pendingFrames = 0;   // the sound is the second run's
        }
        show.readMemory(fromBlack);
        const bool switched = show.layersSwitchBetween(
            show.timeAtSeconds(capture::frameSeconds(preStart, options.fps)).musicTime,
            show.timeAtSeconds(capture::frameSeconds(range.first + range.count(), options.fps)).musicTime);
        for (int i = 0; i < LAYER_COUNT; ++i) {
            const FlashObject& layer = show.layers[i];
            const bool named = layer.sceneName()[0] != '\0' && layer.cameraName()[0] != '\0';
            if (layer.renderTarget().drawnSinceFill() || (switched && named)) whiteLayers |= uint64_t(1) << i;
        }
        checkMemory = !fromBlack.empty();
    }
    double startMs = 0;
    int64_t tapped = 0;
    // The run's start: `history` frames before the first, the layers filled with `seed`. The
    // sound of frame n is the music's samples [S(n), S(n+1)) (S: samplesBeforeFrame of the
    // frame's number, not of its place in the capture), so that slices join sample-exactly.
    // `tapped` is the music's sample the first pending one is; the mixer starts where the music
    // was put.
    const auto startRun = [&](float seed) {
        show.playFromSeconds(float(capture::frameSeconds(range.first - history, options.fps)));
        show.seedMemory(seed, whiteLayers);
        startMs = frameClockMs + double(history) * 1000.0 / options.fps;
        pendingFrames = 0;
        tapped = show.hasMusic() ? std::llround(show.music.playedSeconds() * RATE)
                                 : capture::samplesBeforeFrame(range.first - history, options.fps, RATE);
    };
    startRun(checkMemory ? 1.0f : 0.0f);
    const auto dropBefore = [&](int64_t sample) {
        const int n = int(std::clamp<int64_t>(sample - tapped, 0, pendingFrames));
        std::copy(pending + n * 2, pending + pendingFrames * 2, pending);
        pendingFrames -= n;
        tapped += n;
    };
    bool ok = true;
    // Where a frame's time goes, reported at the end: drawing, reading the picture back, and the
    // writer (encoding the picture and its sound, beside the drawing of the next frame).
    double renderMs = 0, readMs = 0;
    const auto wall = [] {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
    };

    for (int64_t i = -history; i < total && ok && !interrupted; ++i) {
        if (i == 0 && checkMemory) {
            checkMemory = false;
            show.readMemory(fromWhite);
            if (fromWhite != fromBlack) {
                platform::warn("capture",
                               "slice %d/%d: a layer's picture keeps more of its past than its fade (it settles "
                               "where that past left it, or comes back on): drawn from %.2f s, where the whole "
                               "capture starts",
                               options.part, options.parts, capture::frameSeconds(earliest, options.fps));
                history = range.first - earliest;
                startRun(0);
                i = -history - 1;
                continue;
            }
        }
        const int64_t n = range.first + i;   // the frame's number
        frameClockMs = startMs + double(i) * 1000.0 / options.fps;
        const double t0 = wall();
        program.frame(FrameEnd::ReadBack);   // the paced updates due by the frame's time, then its picture
        frameClockMs = startMs + double(i + 1) * 1000.0 / options.fps;
        show.music.musicTime();   // lets the silent output mix up to the clock
        if (i < 0) {
            dropBefore(capture::samplesBeforeFrame(n + 1, options.fps, RATE));   // a dropped frame's sound too
            continue;
        }
        glFinish();
        const double t1 = wall();
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, background.picture());
        const double t2 = wall();

        // The sound of this frame: what the mixer made of its samples, padded with silence where
        // the music had nothing (before it starts, after it ends).
        const int64_t soundFrom = capture::samplesBeforeFrame(n, options.fps, RATE);
        const int due = int(capture::samplesBeforeFrame(n + 1, options.fps, RATE) - soundFrom);
        dropBefore(soundFrom);
        const int silenceFirst = int(std::clamp<int64_t>(tapped - soundFrom, 0, due));
        const int fromMixer = std::min(due - silenceFirst, pendingFrames);
        int16_t* sound = background.sound();
        std::fill(sound, sound + silenceFirst * 2, int16_t(0));
        std::copy(pending, pending + fromMixer * 2, sound + silenceFirst * 2);
        std::fill(sound + (silenceFirst + fromMixer) * 2, sound + due * 2, int16_t(0));
        dropBefore(tapped + fromMixer);
        ok = background.submit(due);
        if (i == 0) startup_times::firstFrame();
        renderMs += t1 - t0;
        readMs += t2 - t1;
        progress.update(i + 1);
    }
    ok = background.drain() && ok;
    progress.finish(writer.framesWritten());
    if (!ok || !writer.finish()) {
        platform::warn("capture", "%s", writer.error().c_str());
        writer.abort();
        return 1;
    }
    platform::warn("capture", "%lld frames%s written to %s", (long long)writer.framesWritten(),
                   interrupted ? " (interrupted)" : "", writer.videoName().c_str());
    if (writer.olderFramesRemoved() > 0)
        platform::warn("capture", "%lld frames of an earlier, longer capture of that name removed (%s on)",
                       (long long)writer.olderFramesRemoved(),
                       capture::frameName(writer.videoName(), writer.framesWritten()).c_str());
    const double frames = double(std::max<int64_t>(1, writer.framesWritten()));
    platform::warn("capture",
                   "a frame: %.1f ms drawing, %.1f ms reading back, %.1f ms encoding beside the drawing "
                   "(%.1f ms waited for it; %lld earlier frames drawn first)",
                   renderMs / frames, readMs / frames, background.writingMs() / frames, background.waitedMs() / frames,
                   (long long)history);
    return interrupted ? 130 : 0;
}

}  // namespace capture_run
