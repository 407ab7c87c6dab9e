// The author's mode: the script and the files it names reloaded when they change on disk, at the
// current music time; transport keys to pause, seek, jump between events and change the speed.
#pragma once

#include <string>

class DemoEngine;
struct FrameTime;

namespace author {

// Starts watching the script and the files it names.
void begin(DemoEngine& engine);
// One pass of the main loop: the transport keys of this pass, the author's clock brought on to
// `nowMs` (the next pass's time is made from it while it holds the time), then a look at the
// files. `pressed`: the keys that went down since the last pass.
void frame(DemoEngine& engine, const bool* keys, const bool* pressed, double nowMs);
// The last reload error ("file:line: error: text"), empty when the script read well.
const std::string& lastError();
// Playback speed (1 normal), and whether the show is paused.
float speed();
bool paused();
// The author's clock in ms: it runs at the playback speed and stands while paused; while it holds
// the time, the show's time (and with it the paced updates) follows it.
double showClockMs();

// After the frame is drawn, before it is shown: a screenshot asked for, then the heads-up
// display and the timeline strip (never in the screenshot).
// `frame` is the pass's time; `wallMs` the real-time clock for the frame rate shown.
void afterRender(DemoEngine& engine, const FrameTime& frame, double wallMs, int windowWidth, int windowHeight);

// Moves the show to a music time (kept within the music), music and state together.
void seekTo(DemoEngine& engine, float musicTime);
// Reads the script and what it names again and rebuilds the show at the current music time.
// A script that does not parse leaves the show as it was; returns false then.
bool reloadAtCurrentTime(DemoEngine& engine);

}  // namespace author
