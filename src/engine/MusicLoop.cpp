// The paced update, and the music's start, stop and loop.
#include "engine/ZYL_DemoEngine.h"
#include "platform/Platform.h"

void DemoEngine::update() {
    scroller.update();
    updateFadersAt(platform::tickMs());
}

float DemoEngine::musicTime() { return timeHeld ? heldTime : music.positionSeconds(); }

bool DemoEngine::checkMusicEnd() {
    const bool ended = music.update();
    if (!music.restarted) return ended;

    // The music has looped: the show starts over from music time 0 as it started the first time.
    stopMusic();
    if (musicIsStream)
        music.loadStreamAndPlay(musicFile, 0);
    else if (musicIsModule)
        music.loadModuleAndPlay(musicFile, 0);
    music.setPositionSeconds(0.0f);
    positionAt(0.0f);
    music.restarted = false;
    return false;
}

void DemoEngine::startMusic(unsigned offset) {
    if (musicIsStream)
        music.loadStreamAndPlay(musicFile, offset);
    else if (musicIsModule)
        music.loadModuleAndPlay(musicFile, offset);
    if (musicIsStream || musicIsModule) music.setPositionSeconds(startTime);
    positionAt(startTime);
}

void DemoEngine::stopMusic() {
    if (musicIsStream || musicIsModule) music.free();
}
