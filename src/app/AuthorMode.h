// The author's mode: the script and the files it names reloaded when they change on disk, at the
// current music time; transport keys to pause, seek, jump between events and change the speed.
// Its state is one AuthorState, which the program holds (Program::authorState) and hands in.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "checker/CheckReport.h"
#include "fx/Canvas.h"
#include "control/Recorder.h"
#include "files/ShowFolder.h"
#include "overlay/FrameTimer.h"
#include "overlay/HudInfo.h"
#include "overlay/TimelineStrip.h"

class DemoEngine;
struct FrameTime;
namespace platform {
struct MouseDrag;
}
namespace overlay {
class Hud;
class ProblemPanel;
}

namespace author {

// A file the show reads, and how it looked when last read.
struct Watched {
    std::string path;
    files::Stamp stamp;
};

constexpr int NORMAL_SPEED = 3;   // the index of 1x in the speeds (0.25x to 2x)

// Everything the author mode keeps from pass to pass.
struct AuthorState {
    AuthorState();
    ~AuthorState();
    std::vector<Watched> watched;        // the script, then the files it names (bounded)
    std::unique_ptr<overlay::Hud> hud;   // made by begin when the show has a font
    std::unique_ptr<overlay::ProblemPanel> panel;   // likewise: the checker's problems on screen
    std::vector<checker::Problem> problems;         // what the checker found at the last look
    overlay::TimelineStrip strip;
    overlay::FrameTimer frameTimer;
    overlay::RecentEvents recent;        // the events played, for the display
    overlay::HudInfo hudInfo;            // filled each pass: no allocation
    float keyMarks[overlay::TimelineStrip::kMaxKeyMarks] = {};   // the tracks' keys in music time
    int keyMarkCount = 0;
    bool hudOn = true, stripOn = true, problemsOn = true, screenshotAsked = false;
    double lastLookMs = -1e12;   // when the files were last looked at
    double lastFrameMs = -1;     // the real-time clock at the last pass, -1 before the first
    double clockMs = 0;          // the author's clock
    std::string error;           // the last reload error, empty when the script read well
    int speedIndex = NORMAL_SPEED;
    bool isPaused = false;
    control::Recorder recorder;  // F12: live values recorded into tracks
};

// The show wrote `path` itself (the editor's save, a recording): no edit, so no reload for it.
void ownWrite(AuthorState& state, const std::string& path);

// Starts watching the script and the files it names.
void begin(AuthorState& state, DemoEngine& engine);
// One pass of the main loop: the transport keys of this pass, the author's clock brought on to
// `nowMs` (the next pass's time is made from it while it holds the time), then a look at the
// files. `pressed`: the keys that went down since the last pass.
void frame(AuthorState& state, DemoEngine& engine, const bool* keys, const bool* pressed, double nowMs);
// The last reload error ("file:line: error: text"), empty when the script read well.
const std::string& lastError(const AuthorState& state);
// Playback speed (1 normal), and whether the show is paused.
float speed(const AuthorState& state);
bool paused(const AuthorState& state);
// The author's clock in ms: it runs at the playback speed and stands while paused; while it holds
// the time, the show's time (and with it the paced updates) follows it.
double showClockMs(const AuthorState& state);

// After the frame is drawn, before it is shown: a screenshot asked for, then the heads-up
// display and the timeline strip (never in the screenshot).
// `frame` is the pass's time (the display shows it); `wallMs` the real-time clock for the frame
// rate shown.
void afterRender(AuthorState& state, DemoEngine& engine, const FrameTime& frame, double wallMs, int windowWidth,
                 int windowHeight);

// Pauses or plays on (the music with it; nothing when it already is), and takes the nearest
// playback speed to `factor` (0.25x to 2x), as the transport keys do (an editor's pause, the
// built-in OSC addresses /lumo/pause and /lumo/speed).
void setPaused(AuthorState& state, DemoEngine& engine, bool paused);
void setSpeed(AuthorState& state, DemoEngine& engine, float factor);

// Moves the show to a music time (kept within the music), music and state together.
void seekTo(DemoEngine& engine, float musicTime);
// The same at a show time in seconds (of sound, with music), quietly: an editor's seeks to rows.
void seekToSeconds(DemoEngine& engine, double seconds);
// Reads the script and what it names again and rebuilds the show at the current music time.
// A script that does not parse leaves the show as it was (the error kept in `state`); returns
// false then. Either way the checker then looks at the script, and its errors and warnings are
// what the problem panel shows (F3 hides it).
bool reloadAtCurrentTime(AuthorState& state, DemoEngine& engine);
// iMouse of the shader layers, made from the left button: xy where the pointer is while the
// button is held, zw where it went down (positive while held, negative once let go), in pixels
// of the show's picture from its bottom-left (`box`: where the picture of pictureWidth x
// pictureHeight lies in the window); all 0 before the first press. followMouse does it each
// pass for the window (`canvas`: the picture scaled into it, or null).
void shaderMouse(const platform::MouseDrag& m, const LetterBox& box, int pictureWidth, int pictureHeight,
                 int windowHeight, float out[4]);
void followMouse(DemoEngine& engine, const Canvas* canvas);
// Runs the checker on the script and puts what it finds into `state.problems` and the panel.
void checkScript(AuthorState& state, const DemoEngine& engine);

}  // namespace author
