// The author's mode: the script and the files it names reloaded when they change on disk, at the
// current music time; transport keys to pause, seek, jump between events and change the speed.
#pragma once

#include <string>

class DemoEngine;

namespace author {

// Starts watching the script and the files it names.
void begin(DemoEngine& engine);
// One pass of the main loop: the transport keys of this pass, then a look at the files.
void frame(DemoEngine& engine, const bool* keys, double nowMs);
// The last reload error ("file:line: error: text"), empty when the script read well.
const std::string& lastError();
// Playback speed (1 normal), and whether the show is paused.
float speed();
bool paused();

// Moves the show to a music time (clamped at 0), music and state together.
void seekTo(DemoEngine& engine, float musicTime);
// Reads the script and what it names again and rebuilds the show at the current music time.
// A script that does not parse leaves the show as it was; returns false then.
bool reloadAtCurrentTime(DemoEngine& engine);

}  // namespace author
