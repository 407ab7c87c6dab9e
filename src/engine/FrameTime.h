// The show's time at one pass of the main loop, made once per pass from one source (the music,
// the author's clock, the capture's frame clock, or the real-time clock of a show without music:
// DemoEngine::clockNow) and handed to everything that moves with time: the drawing, the event
// playback, the paced updates, the faders, the greetings and the scene engine. A jump makes it
// for the time it lands on with the same function (DemoEngine::timeAtSeconds), so a jump and a
// run see the same value at the same time.
#pragma once

struct FrameTime {
    // Show time: seconds of sound since the tune's start (a module's too); the real-time (or
    // frame) clock's seconds since the show started for a show without music.
    double showSeconds = 0;
    // Music time, what the timeline counts: a stream's seconds, a module's order (whole numbers);
    // 0 for a show without music.
    float musicTime = 0;
    // A module's order as it plays at showSeconds, and its row counted from the tune's start
    // (every earlier order's rows, then the row within this one), and that row within its order
    // (what the author's display shows); all -1 without a module.
    int order = -1;
    long row = -1;
    int rowInOrder = -1;
    // Passes since the show started (or was last positioned), and the show time since the pass
    // before (0 at the first, and while the author's clock stands).
    long frame = 0;
    // The parameter tracks' row, with its fraction: a stream's (or a show without music's)
    // seconds × bpm / 60 × rows per beat; a module's rows as played since the start.
    double trackRow = 0;
    double sinceLast = 0;
};
