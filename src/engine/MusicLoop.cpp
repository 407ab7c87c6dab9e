// The paced update, and the music's start, stop and loop.
#include <algorithm>

#include "engine/ZYL_DemoEngine.h"
#include "platform/Log.h"

void DemoEngine::update(const FrameTime& now, double tickSeconds) {
    // The greetings follow the pass's show time (with music, its seconds of sound, loops
    // included), so a jump or a capture shows the lines a run would.
    scroller.showAt(double(loopsPlayed) * music.lengthSeconds() + now.showSeconds);
    updateFadersAt(tickSeconds * 1000.0);
}

bool DemoEngine::pacedUpdatesUntil(const FrameTime& now) {
    const double interval = tickRate > 0 ? 1.0 / tickRate : 1e300;
    // The first pass after a jump updates at once and the others follow on from it; no catching
    // up a stall (nor a time that went back without a jump).
    if (pacedFromHere_ || pacedSeconds_ < now.showSeconds - 1.0 || pacedSeconds_ > now.showSeconds)
        pacedSeconds_ = now.showSeconds - interval;
    pacedFromHere_ = false;
    const long jumps = positionings_;
    bool done = false;
    for (int n = 0; n < 1000 && pacedSeconds_ + interval <= now.showSeconds; ++n) {
        if (checkMusicEnd()) done = true;
        if (positionings_ != jumps) break;   // the music looped: the show stands at its new time
        pacedSeconds_ += interval;
        update(now, pacedSeconds_);
    }
    return done;
}

bool DemoEngine::checkMusicEnd() {
    const bool ended = music.update();
    if (!music.restarted) return ended;

    // The music has looped, seamlessly, and plays on from its start: the show starts over at
    // the music's time as it started the first time.
    ++loopsPlayed;
    positionAt(timeAtSeconds(sourceSeconds(lastClockMs_)));
    music.restarted = false;
    return false;
}

void DemoEngine::startMusic(unsigned offset) {
    loopsPlayed = 0;
    loadMusic(offset);
    if (startTime > secondsWithinMusic(startTime))
        platform::warn("music", "the start time %.2f s lies past the music's end: the show starts at %.2f s",
                       double(startTime), double(secondsWithinMusic(startTime)));
    playFromSeconds(startTime);
}

void DemoEngine::stopMusic() {
    if (hasMusic()) music.free();
}
