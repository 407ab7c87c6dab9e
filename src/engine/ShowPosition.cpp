// Positioning the show at a music time: the start state, then the timeline up to that time
// played again without drawing. Every jump lands on the picture a run from the start would show.
#include <algorithm>
#include <cmath>

#include "engine/ZYL_DemoEngine.h"
#include "platform/Platform.h"
#include "scene3d/zylEngine.h"

namespace {

// The fader replay steps at most this many paced updates: the faders of a long show are
// long finished by then, and a script with absurd times costs no more.
constexpr long REPLAY_TICKS_MAX = 200000;

}  // namespace

bool DemoEngine::sceneFollowsMusic() const {
    // A show without music has no time: its scenes keep running on the real-time clock.
    return hasMusic() && zylSetShowTime != nullptr;
}

double DemoEngine::showSeconds() {
    if (musicKind != MusicKind::Module) return double(musicTime());
    return timeHeld ? music.secondsAtMusicTime(heldTime) : music.playedSeconds();
}

void DemoEngine::playFromSeconds(float wanted) {
    const float seconds = secondsWithinMusic(wanted);
    if (hasMusic()) music.setPositionSeconds(seconds);
    positionAt(musicKind == MusicKind::Module ? musicTime() : seconds);
}

void DemoEngine::sceneEngineAt(double seconds) {
    if (!sceneFollowsMusic()) return;
    zylSetShowTime(seconds);
    zylUpdate();
}

int DemoEngine::historyFrames() const {
    constexpr int HISTORY_MAX = 600;
    // The share of its last picture a layer keeps each frame: what its fade leaves.
    float kept = 0;
    const auto consider = [&](const FlashObject& layer) {
        if (layer.layerReady()) kept = std::max(kept, 1.0f - layer.renderTarget().fadeAlpha());
    };
    if (renderToTexture)
        for (int i = 0; i < std::min(std::max(layerCount, 0), LAYER_COUNT); ++i) consider(layers[i]);
    if (glowOn) consider(layers[GLOW_LAYER]);
    if (!(kept > 0)) return 0;
    if (kept >= 0.999f) return HISTORY_MAX;
    return std::min(HISTORY_MAX, int(std::ceil(std::log(1.0 / 256.0) / std::log(double(kept)))));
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
    renderToTexture = false;
    glowOn = false;
    emitterOn = true;
    radialOn = false;
    fadeBlur = fadeStrength = 0;
    currentLayer = 2;
    lastScene[0] = '\0';
    lastCamera[0] = '\0';
    if (zylResetState)
        zylResetState();
    else
        zylParseXMLScript(scriptFile);  // an engine without the call starts over by reading again
}

void DemoEngine::updateFadersAt(double nowMs) {
    // Flashes 0-9 and skins 0-30 are stepped; the others are configured but never move.
    for (int i = 0; i < 10; ++i)
        if (flashOn[i]) flashes[i].updateAt(nowMs);
    for (int i = 0; i <= 30; ++i)
        if (skinOn[i]) skins[i].updateAt(nowMs);
}

void DemoEngine::positionAt(float musicTime) {
    const double t = std::isfinite(musicTime) ? double(musicTime) : 0.0;
    markShownSpans();   // every load of the list or the music is followed by a jump
    resetToStartState();
    events.restart();
    // Every event up to the time is replayed, in list order as playback takes them: the first
    // one that lies later stops the walk, as it would stop playback.
    int due = 0;
    if (playActions)
        while (due < events.count() && events.record(due).start <= float(t)) ++due;

    // The paced updates of the faders, at the show's rate, on a clock that ends at "now" at
    // music time t.
    const double rate = double(SHOW_TICK_RATE);
    const double nowMs = platform::tickMs();
    auto msAt = [&](double seconds) { return nowMs - (t - seconds) * 1000.0; };
    FlashObject::lastHoldStepMs = -1e12;

    double simulated = 0;   // music time the faders have been stepped to
    long ticks = 0;
    auto anyFaderOn = [this] {
        for (int i = 0; i < 10; ++i)
            if (flashOn[i] && !flashes[i].finished()) return true;
        for (int i = 0; i <= 30; ++i)
            if (skinOn[i] && !skins[i].finished()) return true;
        return false;
    };
    auto stepFadersTo = [&](double until) {
        if (!anyFaderOn()) {
            simulated = std::max(simulated, until);
            return;
        }
        while (simulated + 1.0 / rate <= until && ticks < REPLAY_TICKS_MAX) {
            simulated += 1.0 / rate;
            updateFadersAt(msAt(simulated));
            ++ticks;
        }
        if (ticks >= REPLAY_TICKS_MAX) simulated = std::max(simulated, until);
    };

    for (int i = 0; i < due; ++i) {
        const Event& record = events.record(i);
        const double at = std::isfinite(record.start) ? std::max(0.0, double(record.start)) : 0.0;
        stepFadersTo(at);
        sceneEngineAt(music.secondsAtMusicTime(float(at)));
        playRecord(record);
    }
    stepFadersTo(t);
    // A module's music time is a whole order: the scene goes to the sound's own seconds within it.
    const bool atTheMusic = musicKind == MusicKind::Module && float(t) == this->musicTime();
    sceneEngineAt(atTheMusic ? showSeconds() : music.secondsAtMusicTime(float(t)));
    // Faders that have faded out are off, as the first frame of a run would leave them.
    for (int i = 0; i < SKIN_COUNT; ++i) {
        if (skinOn[i] && !skins[i].enabled()) skinOn[i] = false;
    }
    events.skipTo(due);
}
