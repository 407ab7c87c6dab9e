#include "app/AuthorMode.h"

#include <tinyxml.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "checker/ScriptCheck.h"
#include "engine/script/ScriptCopy.h"
#include "engine/ZYL_DemoEngine.h"
#include "files/ShowFolder.h"
#include "overlay/FrameTimer.h"
#include "overlay/Hud.h"
#include "overlay/HudInfo.h"
#include "overlay/ProblemPanel.h"
#include "overlay/Screenshot.h"
#include "overlay/TimelineStrip.h"
#include "platform/Log.h"
#include "platform/Platform.h"

namespace author {

namespace {

using platform::VK_SHIFT;

constexpr double WATCH_INTERVAL_MS = 250;
constexpr size_t WATCHED_MAX = 512;
// Attributes anywhere in the script that name a file the show reads.
const char* const kFileAttributes[] = {"music", "file", "texturefile", "texturemaskfile"};
constexpr float kSpeeds[] = {0.25f, 0.5f, 0.75f, 1.0f, 1.25f, 1.5f, 2.0f};
static_assert(kSpeeds[NORMAL_SPEED] == 1.0f, "NORMAL_SPEED is 1x");

void collectFiles(std::vector<Watched>& watched, const TiXmlElement* e) {
    for (; e; e = e->NextSiblingElement()) {
        // A shader layer reads its own files again when they are saved (ShaderLayers::reloadChanged).
        const char* cls = e->Attribute("class");
        if (cls && std::strcmp(cls, "shader") == 0) continue;
        for (const char* name : kFileAttributes)
            if (const char* v = e->Attribute(name))
                if (*v && watched.size() < WATCHED_MAX) watched.push_back({v, files::stampOf(v)});
        collectFiles(watched, e->FirstChildElement());
    }
}

// The script as the copy found it before reading (a save during or after the read is a change
// still to come), and the files a good copy names, stamped as they are now (files the show
// itself writes, like packed skins, are stamped after it wrote them, so they are no edits). A
// copy that did not check changes only the script's stamp: the files named stay watched.
void rememberFiles(std::vector<Watched>& watched, DemoEngine& engine, const script::Copy& copy, bool good) {
    if (!good && !watched.empty()) {
        watched[0].stamp = copy.stamp;
        return;
    }
    watched.clear();
    watched.push_back({engine.scriptFile, copy.stamp});
    if (good) collectFiles(watched, copy.doc.FirstChildElement());
}

bool anyChanged(const std::vector<Watched>& watched) {
    for (const Watched& w : watched)
        if (files::stampOf(w.path) != w.stamp) return true;
    return false;
}

// The author's clock takes the show time over from the music (paused, or another speed), in
// seconds of sound, or hands it back: the music (or the clock of a show without music) goes on
// from the very moment the author's clock reached.
void holdTime(DemoEngine& engine, bool hold) {
    if (hold == engine.timeHeld) return;
    if (hold) {
        engine.heldSeconds = engine.frameTime().showSeconds;
        engine.timeHeld = true;
        engine.music.pause();   // kept loaded: a module's order times stay known
        return;
    }
    const double t = engine.heldSeconds;
    engine.timeHeld = false;
    engine.loadMusic(0);
    engine.continueAt(t);
}

void applyClock(const AuthorState& state, DemoEngine& engine) {
    holdTime(engine, state.isPaused || state.speedIndex != NORMAL_SPEED);
}

// The start of the event after (or before) the music time.
float neighbourEvent(const DemoEngine& engine, float now, bool forward) {
    float best = forward ? 1e30f : -1.0f;
    for (int i = 0; i < engine.events.count(); ++i) {
        const float s = engine.events.record(i).start;
        if (forward && s > now + 0.05f && s < best) best = s;
        // Back: an event a moment behind is the one just played; go one further.
        if (!forward && s < now - 0.5f && s > best) best = s;
    }
    if (forward && best > 1e29f) return now;
    return best < 0 ? 0.0f : best;
}

enum class Transport { Pause, Seek, Event, Restart, Speed, Hud, Strip, Problems, Screenshot, Record };
struct TransportKey {
    int key;
    Transport act;
    float amount;
};
const TransportKey kTransportKeys[] = {
    {platform::VK_SPACE, Transport::Pause, 0},  {platform::VK_LEFT, Transport::Seek, -1},
    {platform::VK_RIGHT, Transport::Seek, 1},   {platform::VK_DOWN, Transport::Seek, -10},
    {platform::VK_UP, Transport::Seek, 10},     {platform::VK_PRIOR, Transport::Event, -1},
    {platform::VK_NEXT, Transport::Event, 1},   {platform::VK_F1 + 4, Transport::Restart, 0},
    {platform::VK_OEM_MINUS, Transport::Speed, -1}, {platform::VK_OEM_PLUS, Transport::Speed, 1},
    {platform::VK_F1, Transport::Hud, 0},           {platform::VK_F1 + 1, Transport::Strip, 0},
    {platform::VK_F1 + 2, Transport::Problems, 0},
    {platform::VK_F1 + 7, Transport::Screenshot, 0}, {platform::VK_F12, Transport::Record, 0},
};

void notePlayed(void* state, const char* name, float musicTime) {
    static_cast<AuthorState*>(state)->recent.note(name, musicTime);
}

// The music's length in seconds (orders for a module), or the timeline's end without music.
float showLength(const DemoEngine& engine) {
    float length = 0;
    if (engine.musicKind == MusicKind::Stream) length = float(engine.music.endPosition) / (44100.0f * 4.0f);
    if (engine.musicKind == MusicKind::Module) length = float(engine.music.endPosition);
    for (int i = 0; i < engine.events.count(); ++i) length = std::max(length, engine.events.record(i).end);
    return length > 0 ? length : 1.0f;
}

// The music time at `seconds` of sound: a stream's seconds; a module's order and how far into it.
float musicTimeAtSeconds(DemoEngine& engine, double seconds) {
    const FrameTime t = engine.timeAtSeconds(seconds);
    if (engine.musicKind != MusicKind::Module || t.order < 0) return engine.hasMusic() ? t.musicTime : float(seconds);
    const double from = engine.music.secondsAtMusicTime(float(t.order));
    const double to = engine.music.secondsAtMusicTime(float(t.order + 1));
    return float(t.order) + (to > from ? float((seconds - from) / (to - from)) : 0.0f);
}

// Each key of the tracks (as many as the strip marks) at its music time.
void markKeys(AuthorState& state, DemoEngine& engine) {
    state.keyMarkCount = 0;
    for (size_t i = 0; i < engine.tracks.size(); ++i)
        for (const tracks::Key& k : engine.tracks.at(i).keys()) {
            if (state.keyMarkCount == overlay::TimelineStrip::kMaxKeyMarks) return;
            state.keyMarks[state.keyMarkCount++] = musicTimeAtSeconds(engine, engine.secondsAtTrackRow(k.row));
        }
}

const char* modeName(const DemoEngine& engine) {
    if (engine.renderToTexture) return "layered";
    return engine.glowOn ? "glow" : "direct";
}

}  // namespace

AuthorState::AuthorState() = default;
AuthorState::~AuthorState() = default;

const std::string& lastError(const AuthorState& state) { return state.error; }
float speed(const AuthorState& state) { return kSpeeds[state.speedIndex]; }
bool paused(const AuthorState& state) { return state.isPaused; }
double showClockMs(const AuthorState& state) { return state.clockMs; }

void setPaused(AuthorState& state, DemoEngine& engine, bool pause) {
    if (state.isPaused == pause) return;
    state.isPaused = pause;
    applyClock(state, engine);
    platform::warn("author", "%s at %.2f", pause ? "paused" : "playing", double(engine.frameTime().musicTime));
}

void setSpeed(AuthorState& state, DemoEngine& engine, float factor) {
    int nearest = 0;
    for (int i = 0; i < int(sizeof kSpeeds / sizeof kSpeeds[0]); ++i)
        if (std::fabs(kSpeeds[i] - factor) < std::fabs(kSpeeds[nearest] - factor)) nearest = i;
    state.speedIndex = nearest;
    applyClock(state, engine);
}

void seekTo(DemoEngine& engine, float musicTime) {
    const float t = engine.withinMusic(musicTime);
    FrameTime at = engine.timeAtMusicTime(t);
    // A show with tracks lands on a row: a module's orders start on one; a stream's time goes to
    // the nearest.
    if (engine.tracks.size() > 0 && engine.musicKind != MusicKind::Module) {
        double seconds = engine.secondsAtTrackRow(std::round(at.trackRow));
        if (seconds > engine.secondsWithinMusic(float(seconds))) seconds = engine.secondsAtTrackRow(std::floor(at.trackRow));
        at = engine.timeAtSeconds(seconds);
        if (!engine.hasMusic()) at.musicTime = float(at.showSeconds);
    }
    platform::warn("author", "at %.2f", double(at.musicTime));
    if (engine.timeHeld)
        engine.heldSeconds = at.showSeconds;
    else
        engine.continueAt(at.showSeconds);
    engine.positionAt(at);
}

void seekToSeconds(DemoEngine& engine, double seconds) {
    const float s = engine.secondsWithinMusic(float(seconds));
    // Without music the jump's time is the timeline's too (timeAtMusicTime makes it so).
    const FrameTime at = engine.hasMusic() ? engine.timeAtSeconds(s) : engine.timeAtMusicTime(s);
    if (engine.timeHeld)
        engine.heldSeconds = at.showSeconds;
    else
        engine.continueAt(at.showSeconds);
    engine.positionAt(at);
}

bool reloadAtCurrentTime(AuthorState& state, DemoEngine& engine) {
    std::string& error = state.error;
    // Read once and checked; every section is loaded from this one copy.
    script::Copy copy;
    std::string text;
    if (!script::readCopy(engine.scriptFile, copy, text)) {
        if (error != text) platform::warn("author", "%s; the show goes on as it was", text.c_str());
        error = text;
        rememberFiles(state.watched, engine, copy, false);
        checkScript(state, engine);
        return false;
    }
    error.clear();
    const float t = engine.frameTime().musicTime;
    char musicBefore[sizeof engine.musicFile];
    std::memcpy(musicBefore, engine.musicFile, sizeof musicBefore);
    const MusicKind kindBefore = engine.musicKind;
    engine.loadShow(copy);
    // Another tune: it plays on from the same music time (a held clock picks it up on resume).
    if (!engine.timeHeld && (std::strcmp(musicBefore, engine.musicFile) != 0 || kindBefore != engine.musicKind)) {
        engine.music.free();
        engine.loadMusic(0);
        engine.music.setPositionMusicTime(t);
    }
    seekTo(engine, t);
    rememberFiles(state.watched, engine, copy, true);
    platform::warn("author", "%s read again at %.2f", engine.scriptFile, double(t));
    checkScript(state, engine);
    return true;
}

void checkScript(AuthorState& state, const DemoEngine& engine) {
    const checker::CheckCounts counts = checker::checkScriptProblems(engine.scriptFile, state.problems);
    if (counts.errors || counts.warnings)
        platform::warn("author", "%s: %d error%s, %d warning%s (F3: the panel)", engine.scriptFile, counts.errors,
                       counts.errors == 1 ? "" : "s", counts.warnings, counts.warnings == 1 ? "" : "s");
    if (!state.panel) return;
    state.panel->clear();
    for (const checker::Problem& p : state.problems) state.panel->add(p.line, p.isError, p.text.c_str());
}

void afterRender(AuthorState& state, DemoEngine& engine, const FrameTime& frame, double wallMs, int w, int h) {
    const float now = frame.musicTime;
    state.frameTimer.frame(wallMs);
    if (state.screenshotAsked) {
        state.screenshotAsked = false;
        const overlay::ScreenshotResult shot = overlay::saveScreenshot(".", now, w, h);
        platform::warn("author", "%s%s", shot.ok ? "screenshot " : "", shot.text.c_str());
    }
    if (state.stripOn) {
        markKeys(state, engine);
        state.strip.draw(engine.events, showLength(engine), now, w, h, state.keyMarks, state.keyMarkCount);
    }
    if (state.panel && state.problemsOn) state.panel->draw(w, h, state.stripOn ? overlay::TimelineStrip::kHeight : 0);
    if (!state.hud) return;
    if (!state.hudOn) {
        if (!state.error.empty()) state.hud->drawError(state.error.c_str(), w, h);
        return;
    }
    overlay::HudInfo& info = state.hudInfo;
    overlay::showTime(info, frame);   // the time the picture was drawn at; no order:row for a stream
    overlay::showTracks(info, engine.tracks, frame);
    info.fps = state.frameTimer.fps();
    info.frameMs = state.frameTimer.averageMs();
    state.recent.fill(info, now);
    overlay::copyText(info.scene, engine.layers[GLOW_LAYER].sceneName());
    overlay::copyText(info.camera, cameraOnScreen(engine));
    overlay::copyText(info.mode, modeName(engine));
    info.paused = state.isPaused;
    info.speed = kSpeeds[state.speedIndex];
    overlay::copyText(info.error, state.error.c_str());
    state.hud->draw(info, w, h);
}

void begin(AuthorState& state, DemoEngine& engine) {
    if (engine.scroller.font() && !state.hud) state.hud = std::make_unique<overlay::Hud>(*engine.scroller.font());
    if (engine.scroller.font() && !state.panel)
        state.panel = std::make_unique<overlay::ProblemPanel>(*engine.scroller.font());
    engine.onEventPlayed = notePlayed;
    engine.onEventPlayedBy = &state;
    platform::showCursor(true);
    script::Copy copy;
    std::string unused;   // start-up has read the script; a save since then is a change to come
    const bool good = script::readCopy(engine.scriptFile, copy, unused);
    state.watched.clear();
    state.watched.reserve(WATCHED_MAX);   // no allocation as files are named later
    rememberFiles(state.watched, engine, copy, good);
    state.lastLookMs = -1;   // the first pass starts the count
    state.speedIndex = NORMAL_SPEED;
    state.isPaused = false;
    state.error.clear();
    checkScript(state, engine);
}

void ownWrite(AuthorState& state, const std::string& path) {
    for (Watched& w : state.watched)
        if (w.path == path) w.stamp = files::stampOf(path);
}

void frame(AuthorState& state, DemoEngine& engine, const bool* keys, const bool* pressed, double nowMs) {
    const bool shift = keys[VK_SHIFT];
    for (const TransportKey& k : kTransportKeys) {
        if (!pressed[k.key] || shift) continue;
        const float now = engine.frameTime().musicTime;
        switch (k.act) {
            case Transport::Pause: setPaused(state, engine, !state.isPaused); break;
            case Transport::Seek: seekTo(engine, now + k.amount); break;
            case Transport::Event: seekTo(engine, neighbourEvent(engine, now, k.amount > 0)); break;
            case Transport::Restart: seekTo(engine, engine.startTime); break;
            case Transport::Hud: state.hudOn = !state.hudOn; break;
            case Transport::Strip: state.stripOn = !state.stripOn; break;
            case Transport::Problems: state.problemsOn = !state.problemsOn; break;
            case Transport::Screenshot: state.screenshotAsked = true; break;
            case Transport::Record:
                state.recorder.toggle(engine);
                if (!state.recorder.armed()) ownWrite(state, control::recordingFile(engine));
                break;
            case Transport::Speed: {
                const int last = int(sizeof kSpeeds / sizeof kSpeeds[0]) - 1;
                int& speedIndex = state.speedIndex;
                speedIndex += int(k.amount);
                speedIndex = speedIndex < 0 ? 0 : (speedIndex > last ? last : speedIndex);
                applyClock(state, engine);
                break;
            }
        }
    }

    // A click on the strip seeks there.
    int x = 0, y = 0, w = 0, h = 0;
    platform::windowSize(w, h);
    if (platform::takeClick(x, y) && state.stripOn && overlay::TimelineStrip::contains(x, y, w, h))
        seekTo(engine, overlay::TimelineStrip::timeAt(x, w, showLength(engine)));

    // The author's clock runs at the chosen speed, and stands while paused.
    const double last = state.lastFrameMs;
    const double stepMs = last >= 0 && !state.isPaused ? (nowMs - last) * kSpeeds[state.speedIndex] : 0.0;
    if (engine.timeHeld) engine.heldSeconds += stepMs / 1000.0;
    state.clockMs = last >= 0 ? state.clockMs + stepMs : nowMs;
    state.lastFrameMs = nowMs;

    if (state.lastLookMs < 0) state.lastLookMs = nowMs;
    if (nowMs - state.lastLookMs < WATCH_INTERVAL_MS) return;
    state.lastLookMs = nowMs;
    if (anyChanged(state.watched)) reloadAtCurrentTime(state, engine);
    std::string shaderError;
    if (engine.shaderLayers.reloadChanged(shaderError)) state.error = shaderError;
}

}  // namespace author
