// Positioning the show at a music time: the start state, then the timeline up to that time
// played again without drawing. Every jump lands on the picture a run from the start would show.
#include <algorithm>
#include <cmath>

#include "engine/ZYL_DemoEngine.h"
#include "engine/script/EventClasses.h"
#include "scene3d/zylEngine.h"

namespace {

// The fader replay steps at most this many paced updates: the faders of a long show are
// long finished by then, and a script with absurd times costs no more.
constexpr long REPLAY_TICKS_MAX = 200000;

}  // namespace

bool DemoEngine::sceneFollowsShow() const { return zylSetShowTime != nullptr; }

void DemoEngine::playFromSeconds(float wanted) {
    const float seconds = secondsWithinMusic(wanted);
    // The show lands where the music did (on the very sample); without music the start time is
    // the timeline's time as well.
    if (!hasMusic()) {
        positionAt(timeAtMusicTime(seconds));
        return;
    }
    music.setPositionSeconds(seconds);
    positionAt(timeAtSeconds(music.playedSeconds()));
}

void DemoEngine::continueAt(double showSeconds) {
    if (hasMusic()) {
        music.setPositionSeconds(float(showSeconds));
        return;
    }
    clockPending_ = true;
    clockPendingSeconds_ = showSeconds;
}

void DemoEngine::sceneEngineAt(double seconds) {
    if (!sceneFollowsShow()) return;
    // A scene's speed track changes its clock's rate as time goes: it is set at each step of the
    // scene engine's grid before the step is made, so a jump adds it up as a run does.
    const long long target = zylStepAt(seconds);
    constexpr long long REPLAY_STEPS_MAX = 600LL * ZYL_STEPS_PER_SECOND;   // as the engine replays
    if (target > sceneSteps_ && applySceneSpeedsAt(double(sceneSteps_) / ZYL_STEPS_PER_SECOND)) {
        sceneSteps_ = std::max(sceneSteps_, target - REPLAY_STEPS_MAX);
        while (sceneSteps_ < target) {
            applySceneSpeedsAt(double(sceneSteps_) / ZYL_STEPS_PER_SECOND);
            ++sceneSteps_;
            zylSetShowTime(double(sceneSteps_) / ZYL_STEPS_PER_SECOND);
            zylUpdate();
        }
    }
    sceneSteps_ = target;
    zylSetShowTime(seconds);
    zylUpdate();
}

int DemoEngine::historyFrames() const {
    constexpr int HISTORY_MAX = 600;
    // What a layer draws has faded to black after its fade's frames: drawing that many frames
    // before a time gives the picture a run shows there.
    int frames = shaderLayers.historyFrames();   // shader layers reading their last output
    const auto consider = [&](const FlashObject& layer) {
        if (layer.layerReady()) frames = std::max(frames, layer.renderTarget().fadeFrames(HISTORY_MAX));
    };
    if (renderToTexture)
        for (int i = 0; i < std::min(std::max(layerCount, 0), LAYER_COUNT); ++i) consider(layers[i]);
    if (glowOn) consider(layers[GLOW_LAYER]);
    return frames;
}

static_assert(LAYER_COUNT <= 64, "a layer a bit");

void DemoEngine::seedMemory(float level, uint64_t which) {
    for (int i = 0; i < LAYER_COUNT; ++i) layers[i].renderTarget().fillImage((which >> i) & 1 ? level : 0.0f);
    shaderLayers.seedPictures(level);
}

bool DemoEngine::layersSwitchBetween(float after, float until) const {
    for (int i = 0; i < events.count(); ++i) {
        const Event& record = events.record(i);
        const EventClass* kind = eventClassOf(record.is3D, record.classCode);
        if (kind && (kind->effects & (EFFECT_SWITCHES_LAYERED | EFFECT_SWITCHES_GLOW)) && record.start > after &&
            record.start <= until)
            return true;
    }
    return false;
}

bool DemoEngine::keepsPictures() const {
    for (const FlashObject& layer : layers)
        if (layer.renderTarget().created()) return true;
    return shaderLayers.historyFrames() > 0;
}

void DemoEngine::readMemory(std::vector<unsigned char>& out) const {
    out.clear();
    for (const FlashObject& layer : layers) layer.renderTarget().appendImage(out);
    shaderLayers.appendPictures(out);
}

void DemoEngine::rememberStartState() {
    for (int i = 0; i < FLASH_COUNT; ++i) flashStart[i] = flashes[i].settings();
    for (int i = 0; i < SKIN_COUNT; ++i) skinStart[i] = skins[i].settings();
    for (int i = 0; i < LAYER_COUNT; ++i) layerStart[i] = layers[i].settings();
}

void DemoEngine::resetToStartState() {
    for (int i = 0; i < FLASH_COUNT; ++i) flashes[i].restoreSettings(flashStart[i]);
    for (int i = 0; i < SKIN_COUNT; ++i) skins[i].restoreSettings(skinStart[i]);
    for (int i = 0; i < LAYER_COUNT; ++i) layers[i].restoreSettings(layerStart[i]);
    for (int i = 0; i < SKIN_COUNT; ++i) {
        flashOn[i] = false;
        skinOn[i] = false;
        skinKeyed[i] = false;
    }
    shaderLayers.resetToStart();
    renderToTexture = false;
    glowOn = false;
    emitterOn = true;
    radialOn = false;
    fadeBlur = fadeStrength = 0;
    // The scene keys' update rates are a performer's choice like the scene they choose: a jump
    // (seek, loop, Home) drops them with the rest and the show runs at the rate the timeline's
    // replay assumes, so a jump lands where a run from the start is.
    tickRate = SHOW_TICK_RATE;
    currentLayer = 2;
    lastScene[0] = '\0';
    lastCamera[0] = '\0';
    if (zylResetState)
        zylResetState();
    else
        zylParseXMLScript(scriptFile);  // an engine without the call starts over by reading again
    sceneSteps_ = 0;
}

void DemoEngine::updateFadersAt(double showMs) {
    // Flashes 0-9 and skins 0-30 are stepped; the others are configured but never move.
    for (int i = 0; i < 10; ++i)
        if (flashOn[i]) flashes[i].updateAt(showMs);
    for (int i = 0; i <= 30; ++i)
        if (skinOn[i]) skins[i].updateAt(showMs);
    shaderLayers.stepFaders(showMs);
}

void DemoEngine::positionAt(float musicTime) { positionAt(timeAtMusicTime(musicTime)); }

void DemoEngine::positionAt(const FrameTime& at) {
    const float t = std::isfinite(at.musicTime) ? at.musicTime : 0.0f;
    const double seconds = std::isfinite(at.showSeconds) ? std::max(0.0, at.showSeconds) : 0.0;
    markShownSpans();   // every load of the list or the music is followed by a jump
    resetToStartState();
    events.restart();
    // Every event up to the time is replayed, in list order as playback takes them: the first
    // one that lies later stops the walk, as it would stop playback.
    int due = 0;
    if (playActions)
        while (due < events.count() && events.record(due).start <= t) ++due;

    // The paced updates of the faders at the show's rate, on the show time a run steps them on
    // (seconds of sound, a module's too), up to the time.
    const double step = 1.0 / double(SHOW_TICK_RATE);
    FlashObject::lastHoldStepMs = -1e12;
    double simulated = 0;   // show time the faders have been stepped to
    long ticks = 0;
    auto anyFaderOn = [this] {
        for (int i = 0; i < 10; ++i)
            if (flashOn[i] && !flashes[i].finished()) return true;
        for (int i = 0; i <= 30; ++i)
            if (skinOn[i] && !skins[i].finished()) return true;
        return shaderLayers.anyFading();
    };
    auto stepFadersTo = [&](double until) {
        if (!anyFaderOn()) {
            simulated = std::max(simulated, until);
            return;
        }
        while (simulated + step <= until && ticks < REPLAY_TICKS_MAX) {
            simulated += step;
            updateFadersAt(simulated * 1000.0);
            ++ticks;
        }
        if (ticks >= REPLAY_TICKS_MAX) simulated = std::max(simulated, until);
    };
    // An event's show time: where its music time lies in the sound (a module's order begins);
    // without music the timeline's time is the show's.
    const bool withMusic = hasMusic();
    const auto showSecondsOf = [&](const Event& record) {
        const double start = std::isfinite(record.start) ? std::max(0.0, double(record.start)) : 0.0;
        return std::min(seconds, withMusic ? music.secondsAtMusicTime(float(start)) : start);
    };
    if (replayFps > 0) {
        // Frames on a grid (a capture): a run plays an event after drawing the first frame that
        // reaches it, one a frame. The replay plays each where that run would, and only those it
        // would have played before the frame the jump lands on.
        const double fps = double(replayFps);
        const long landing = std::lround(seconds * fps);
        long frame = -1;
        due = 0;
        while (playActions && due < events.count()) {
            const Event& record = events.record(due);
            long n = std::max(frame + 1, long(std::ceil(showSecondsOf(record) * fps - 1e-6)));
            if (withMusic)   // the frame's own music time decides, as in the run
                for (int k = 0; k < 4 && n < landing && timeAtSeconds(double(n) / fps).musicTime < record.start; ++k) ++n;
            if (n >= landing) break;
            frame = n;
            stepFadersTo(double(n) / fps);
            sceneEngineAt(double(n) / fps);
            shaderLayers.replayAt(n + 1);   // faded out by now: a later start counts anew
            playRecord(record);
            shaderLayers.replayAt(n + 1);   // started by it: drawn first on the next frame
            ++due;
        }
    } else {
        for (int i = 0; i < due; ++i) {
            const Event& record = events.record(i);
            const double when = showSecondsOf(record);
            stepFadersTo(when);
            sceneEngineAt(when);
            playRecord(record);
        }
    }
    stepFadersTo(seconds);
    sceneEngineAt(seconds);
    if (replayFps > 0) shaderLayers.landAt(std::lround(seconds * double(replayFps)));
    // Faders that have faded out are off, as the first frame of a run would leave them.
    for (int i = 0; i < SKIN_COUNT; ++i) {
        if (skinOn[i] && !skins[i].enabled()) skinOn[i] = false;
    }
    events.skipTo(due);
    // The run goes on from here: its first pass updates at once, its clock is at the time.
    pacedFromHere_ = true;
    now_ = at;
    now_.sinceLast = 0;
    ++positionings_;
    if (!withMusic) {
        clockPending_ = true;
        clockPendingSeconds_ = seconds;
    }
}
