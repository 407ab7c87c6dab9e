// The paced update, and the music's start, stop and loop.
#include "engine/ZYL_DemoEngine.h"
#include "platform/Log.h"
#include "platform/Platform.h"

void DemoEngine::update() {
    // The greetings follow the music's seconds (loops included), so a jump or a capture shows the
    // lines a run would; a show without music has no time: its greetings follow the clock.
    if (hasMusic())
        scroller.showAt(double(loopsPlayed) * music.lengthSeconds() + showSeconds());
    else
        scroller.update();
    updateFadersAt(platform::tickMs());
}

float DemoEngine::musicTime() { return timeHeld ? heldTime : music.musicTime(); }

bool DemoEngine::checkMusicEnd() {
    const bool ended = music.update();
    if (!music.restarted) return ended;

    // The music has looped, seamlessly, and plays on from its start: the show starts over at
    // the music's time as it started the first time.
    ++loopsPlayed;
    positionAt(musicTime());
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
