// The show's central object: the music, the timeline, the greetings, the fixed arrays of 2D
// objects and the settings read from the project script. One instance, with static storage.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "control/ControlMap.h"
#include "engine/FrameTime.h"
#include "engine/TrackTargets.h"
#include "engine/WarmUp.h"
#include "engine/keys/KeyMap.h"
#include "shaders/ShaderLayers.h"
#include "sound/Spectrum.h"
#include "sound/ZYL_SoundSys.h"
#include "text/GreetingsScroller.h"
#include "timeline/ZYL_Events.h"
#include "tracks/Track.h"
#include "twod/ZYL_2D_Flash.h"

class TiXmlDocument;
namespace script {
struct Copy;
}

constexpr int FLASH_COUNT = 16;
constexpr int SKIN_COUNT = 34;
constexpr int LAYER_COUNT = 34;
constexpr int GLOW_LAYER = 31;
constexpr int DEMO_NAME_MAX = 31;
constexpr int MUSIC_FILE_MAX = 63;
constexpr int SCRIPT_FILE_MAX = 255;
constexpr int LAST_NAME_MAX = 15;   // lastScene and lastCamera, without the terminator
constexpr int SHOW_TICK_RATE = 90;  // paced updates a second while the show runs

class DemoEngine {
public:
    DemoEngine();
    virtual ~DemoEngine();

    // Sets the engine up for a picture of that size (the font), loading nothing: loadShow starts
    // the scene engine and loads the script.
    void initialise(float width, float height, int depth);
    void setLoop(bool on);
    void shutdown();

    // The one way a show is loaded — start-up, F9 and the author's reload — from one copy of the
    // script read once (ScriptCopy.h), in one order: the header (and the start time asked for on
    // the command line) and the tracks; `afterHeader`, when given (start-up: the language, the window, the
    // loading picture and initialise, which need the header), with the scene engine started,
    // its interactive switch set and its section read on a thread beside it (else the switch and
    // the section after the header); the 2D objects, remembered as the start state and fitted to the
    // picture; the greetings, keys and controls; the scene engine's pre-cache; the timeline; then
    // every track bound to its target (whichever section added it). The music is
    // the caller's: start-up and F9 start it at the start time, the author's reload keeps the
    // time. False when afterHeader is (nothing more is loaded then).
    bool loadShow(const script::Copy& copy, const std::function<bool()>& afterHeader = nullptr);
    // Loads the script's music (of musicKind) and plays it from `offset`; nothing without music.
    void loadMusic(unsigned offset);
    bool hasMusic() const { return musicKind != MusicKind::None; }

    // Project script header and integrity check (of the file, or of its bytes as read)
    bool verifyScript(const char* fileName, uint32_t expected);
    bool verifyScript(const std::string& bytes, uint32_t expected);
    void loadProjectHeader(const char* fileName);

    // Script loaders. Each reads the script by name (ending the program when it does not parse,
    // as at start-up), or takes the document of a copy read once (a reload: ScriptCopy.h).
    void loadProjectHeader(const TiXmlDocument& script);
    void loadEffectList(const char* fileName);
    void loadEffectList(const TiXmlDocument& script);
    void loadObjects2D(const TiXmlDocument& script);
    void loadGreetings(const TiXmlDocument& script);
    void loadKeyMap(const TiXmlDocument& script);
    void loadGreetingsAndKeys(const TiXmlDocument& script);
    // The <controls> section (src/control): after the keys, whose actions it shares.
    void loadControls(const TiXmlDocument& script);
    // The scene engine reads its section from the script's text as read (one that cannot take a
    // text reads `scriptFile` again).
    void loadScenes(const std::string& scriptText);
    // After loading: draws every scene of the timeline once, small, in the window and in every
    // layer, every layer's image and a glyph once, then clears what it drew. The driver makes what a
    // first draw needs (its per-context programs for each state) during loading, not in a frame
    // of the show. Changes nothing that startMusic does not set again.
    void warmUpDrawing();
    // The live show's warm-up: before the first frame only the scene on screen at the start time
    // and the next one the timeline shows; the others are queued for warmUpStep, in the order
    // the timeline reaches them. Without zylSceneInUse (another scene engine) everything is
    // drawn now, as warmUpDrawing does.
    void warmUpFirstScenes();
    // One queued step, drawn between frames (after the swap, before the next frame's clear):
    // one scene in one place, the selected scene and every GL state as they were. No-op when
    // nothing is queued; the queue is emptied by a reload.
    void warmUpStep();
    void loadObjects2D(const char* fileName);
    // The script's own greetings lines (<greetings>, by the chosen language) and key map
    // (<keys>); without the sections, the built-in text and key table. Read after the 2D
    // objects, whose names the keys look up.
    void loadGreetings(const char* fileName);
    void loadKeyMap(const char* fileName);
    void loadGreetingsAndKeys(const char* fileName);
    // Every 2D object on the picture's rectangle, no fader on (after loading the objects).
    void fitObjectsToPicture();
    // Packs a base JPEG (and an optional mask) into a Z2D skin file. The old file is replaced
    // only when packing succeeded. Returns whether it did.
    bool packLayerFile(const char* packedFile, const char* baseJpeg, const char* maskJpeg);

    // The show's time for this pass, read from its one source: the author's clock while it holds
    // the time, else the music's seconds of sound, else (a show without music) `clockMs`, the
    // real-time clock or a capture's frame clock, counted from the last jump. The one place a
    // clock is read; everything else is handed the value.
    FrameTime clockNow(double clockMs);
    // The show's time at `showSeconds` of show time (of sound, with music), with its music time,
    // order and row: what a run has there. Jumps and the run both make their time with it.
    FrameTime timeAtSeconds(double showSeconds);
    // The same at a music time (a module's order: where that order begins).
    FrameTime timeAtMusicTime(float musicTime);
    // The time last made for a pass or a jump (what is on screen).
    const FrameTime& frameTime() const { return now_; }

    // Frame, tick, events, keys
    void render(const FrameTime& now);
    void drawObjects2D(uint8_t from, uint8_t to);
    void drawKeyedSkins();
    // One paced update of the pass at `now`: the greetings at the pass's time, the faders' steps
    // and holds at the update's own show time `tickSeconds`.
    void update(const FrameTime& now, double tickSeconds);
    // Every paced update due up to `now`, tickRate a second of show time, one interval after
    // another from the last (the first pass after a jump updates at once); true when the music
    // has ended. A stall of over a second is not caught up; a loop of the music ends the pass's
    // updates.
    bool pacedUpdatesUntil(const FrameTime& now);
    bool checkMusicEnd();
    void startMusic(unsigned offset);
    void stopMusic();
    void playEvents(const FrameTime& now);
    void playRecord(const Event& record);
    // `pressed`, when given, holds the keys that went down since the last pass (for the keys that
    // act once a press); without it a press is a key down now and up on the pass before.
    void handleKeys(const bool* keys, const bool* pressed = nullptr);
    void restartShow();   // Home: the music and the show from the start time
    // F9: the script read again, the show from the start time. A script that cannot be read
    // whole, does not parse or has no header the show can take leaves the show as it was.
    void reloadShow();

    // Positions the show at a music time: everything back to the start state, then the
    // state-changing events due before that time played again without drawing, faders stepped
    // on to where they would be. Every jump (start time, loop, Home, F9, seek) goes through here.
    // The music itself is not moved.
    void positionAt(float musicTime);
    void positionAt(const FrameTime& at);
    // Frames a second when the frames fall on a grid of show time (a capture), 0 otherwise: a
    // jump then plays the events on the frames a run would (see positionAt).
    int replayFps = 0;
    // Puts the music at `seconds` of its sound and the show at the music time that gives (the
    // start time is in seconds for both kinds of tune; a module's music time is its order).
    void playFromSeconds(float seconds);
    // Goes on from `showSeconds` after the author's clock held the time: the music plays on from
    // there, or the clock of a show without music counts on from it.
    void continueAt(double showSeconds);
    // How many frames a layer in use remembers (its trail has faded to black after them): frames
    // drawn before a jump's time so its picture holds what a run would have. 0: none.
    int historyFrames() const;
    // What the layers remember of earlier frames (their pictures and trails, the shader layers'
    // last outputs) set to one grey `level` after a jump: 0 is black, as before a first frame.
    // Two captures' pre-draws from black and from white that end alike end as any history would.
    // Only the layers of `which` (a bit each) take `level`; the others are black.
    void seedMemory(float level, uint64_t which = ~uint64_t(0));
    // Whether an event between the two music times (after the first, up to the second) may
    // switch a layer on or off (the layered mode, a layer, the glow).
    bool layersSwitchBetween(float afterMusicTime, float untilMusicTime) const;
    // Whether the show has any such memory: a layer's surface, or a shader layer on that reads
    // its last output.
    bool keepsPictures() const;
    // That memory as the next frame finds it, in one picture (RGBA, layer after layer).
    void readMemory(std::vector<unsigned char>& out) const;
    // Every switch, fader, layer and the scene engine back to how the script starts them.
    void resetToStartState();
    // Remembers the 2D objects' settings as the script made them (after loading them).
    void rememberStartState();
    // The music time of the music's end (seconds for a stream, orders for a module); 0 while no
    // music is loaded (no end is known).
    float musicEndTime();
    // A music time, or seconds of sound, kept within the music: from 0 to its end where that is
    // known. Every seek and the start time go no further.
    float withinMusic(float musicTime);
    float secondsWithinMusic(float seconds);
    // Whether the scene engine takes the show's time (an engine without zylSetShowTime keeps
    // its own pace).
    bool sceneFollowsShow() const;
    // Hands the scene engine the show time and lets its clocks catch up with it.
    void sceneEngineAt(double seconds);
    // Sets each flash and skin event's shownUntil: the music time its fader is gone, after the
    // hold and the fade-out (positionAt does it, so it follows every load and the music).
    void markShownSpans();
    // The music time `seconds` of sound after music time `from` (within a module's orders).
    float musicTimeAfter(float from, double seconds);
    // One paced step of the flashes and skins that are on, at a show time in milliseconds (their
    // holds count it).
    void updateFadersAt(double showMs);

    // Members, in declaration order
    MusicKind musicKind = MusicKind::None;   // the script's music: mp3="1" a stream, it="1" a module
    char musicFile[MUSIC_FILE_MAX + 1] = {};
    bool loadActions = false;
    bool playActions = false;
    bool interactive = false;
    MusicPlayer music;
    EventList events;
    float fadeBlur = 0, fadeStrength = 0;
    bool emitterOn = false;
    float screenWidth = 0, screenHeight = 0;
    char lastCamera[LAST_NAME_MAX + 1] = {};
    char lastScene[LAST_NAME_MAX + 1] = {};
    GreetingsScroller scroller;
    char demoName[DEMO_NAME_MAX + 1] = {};
    float startTime = 0;
    // The command line's start time (--start, a capture's --from): it outranks the script's on
    // every load, F9's too.
    std::optional<float> startTimeAsked;
    bool radialOn = false;
    int tickRate = 0;
    FlashObject flashes[FLASH_COUNT];
    FlashObject skins[SKIN_COUNT];
    FlashObject layers[LAYER_COUNT];
    WarmUpQueue warmUpQueue;   // the live show's warm-up steps still to draw (WarmUp.cpp)
    int layerCount = 0;
    bool flashOn[SKIN_COUNT] = {};
    bool skinOn[SKIN_COUNT] = {};
    float viewY = 0;
    float viewHeight = 0;
    uint8_t currentLayer = 0;
    bool glowOn = false;
    bool renderToTexture = false;

    // Told of every event playback carries out (the author's display lists them), or null;
    // handed onEventPlayedBy (whose list it is) first.
    void (*onEventPlayed)(void* by, const char* name, float musicTime) = nullptr;
    void* onEventPlayedBy = nullptr;

    // The author's clock: while `timeHeld`, show time is `heldSeconds` of sound (the music is
    // silent).
    bool timeHeld = false;
    double heldSeconds = 0;
    // Times the music has come round since the show started: the greetings run on across loops.
    int loopsPlayed = 0;
    // Loads of the script so far (loadShow): what was made from it, the tracks too, is new since.
    long showsLoaded = 0;

    // The project script every loader reads (a name in the show's folder).
    char scriptFile[SCRIPT_FILE_MAX + 1] = "demotest.xml";

    // Skins a key started: they are drawn over the 3D scene in every mode.
    bool skinKeyed[SKIN_COUNT] = {};
    // The keys as the last pass saw them (keys that act once a press).
    bool keysBefore[256] = {};
    // The script's key map; when present it takes the place of the built-in key table.
    KeyMap keyMap;
    FaderSettings flashStart[FLASH_COUNT] = {};
    FaderSettings skinStart[SKIN_COUNT] = {};
    FaderSettings layerStart[LAYER_COUNT] = {};

    // The show's parameter tracks (the script's <tracks>, the editor's keys, the performers' live
    // values), evaluated each pass at the frame's row.
    tracks::TrackSet tracks;
    // A stream's rows: the <tracks> section's bpm and rows per beat.
    double tracksBpm = 120;
    double tracksRowsPerBeat = 8;
    // The <tracks> section's document (its `file`, a name in the show's folder), empty without.
    std::string tracksFile;
    // Each track that drives a target, bound once the whole script is loaded (TrackTargets.h).
    std::vector<TrackBinding> trackBindings;
    // The <tracks> section (and its document) into `tracks`; bindTracks binds every track of the
    // set to its target after the whole script is loaded; applyTracks hands every driving track's
    // value at the frame's row to its target (render does it first; allocates nothing).
    void loadTracks(const TiXmlDocument& script);
    void bindTracks();
    void applyTracks(const FrameTime& now);
    // Hands every driving "scene:NAME.speed" track its value at a show time; false when none drives.
    bool applySceneSpeedsAt(double seconds);
    // The performers' controls: OSC addresses and MIDI messages mapped to tracks and actions.
    control::ControlMap controls;
    // The music's spectrum and waveform at the pass's time (shader layers' `audio` channel).
    sound::Spectrum spectrum;
    // The script's shader layers (class="shader"): faders drawn with the skins, or last (post).
    shaders::ShaderLayers shaderLayers;
    // The show time at which the tracks' row is `row` (a seek to a row: the editor, F5), and
    // its exact inverse, the tracks' row at a show time (FrameTime::trackRow).
    double secondsAtTrackRow(double row);
    double trackRowAtSeconds(double seconds);

private:
    // Reads the source clockNow names, in seconds of show time.
    double sourceSeconds(double clockMs);
    FrameTime now_;
    double pacedSeconds_ = 0;     // show time of the last paced update
    bool pacedFromHere_ = true;   // a jump: the next pass's updates start at its time
    long positionings_ = 0;       // jumps so far: a loop within the paced updates ends them
    double lastClockMs_ = 0;      // the last clock reading clockNow was given
    double clockZeroMs_ = 0;      // without music: the clock reading at show time 0
    double clockPendingSeconds_ = 0;
    bool clockPending_ = true;    // without music: the next reading is at the jump's time
    long long sceneSteps_ = 0;    // steps of the scene engine's grid handed over since its start
};
