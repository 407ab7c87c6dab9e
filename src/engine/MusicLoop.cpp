// The paced update, and the music's start, stop and loop.
#include "engine/ZYL_DemoEngine.h"

void DemoEngine::update() {
    scroller.update();
    for (int i = 0; i < 10; ++i)
        if (flashOn[i]) flashes[i].update();
    for (int i = 0; i <= 30; ++i)
        if (skinOn[i]) skins[i].update();
}

bool DemoEngine::checkMusicEnd() {
    const bool ended = music.update();
    if (!music.restarted) return ended;

    // The music has looped: the show starts over from music time 0, every fader off.
    stopMusic();
    events.rewind();
    for (int i = 0; i < 32; ++i) {
        flashOn[i] = false;
        skinOn[i] = false;
    }
    startMusic(0);
    const float zero = 0.0f;
    music.setPositionSeconds(zero);
    events.seek(0.0f);
    music.restarted = false;
    return false;
}

void DemoEngine::startMusic(unsigned offset) {
    if (!musicIsStream && !musicIsModule) return;
    if (musicIsStream)
        music.loadStreamAndPlay(musicFile, offset);
    else
        music.loadModuleAndPlay(musicFile, offset);
    music.setPositionSeconds(startTime);
    events.seek(startTime);
}

void DemoEngine::stopMusic() {
    if (musicIsStream || musicIsModule) music.free();
}
