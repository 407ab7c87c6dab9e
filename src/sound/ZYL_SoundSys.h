// The show's one piece of music: a tracker module or a sampled stream, its music time, its end
// and its loop. Music time is the module's order number (whole numbers from 0) or the stream's
// position in seconds.
#pragma once

#include <cstdint>

class MusicPlayer {
public:
    MusicPlayer();
    virtual ~MusicPlayer();

    void loadModuleAndPlay(const char* path, unsigned offset);
    void loadStreamAndPlay(const char* path, unsigned offset);
    void free();
    // True only when the music has ended and looping is off; with looping on, restarts the
    // channel at the end and sets `restarted`.
    bool update();
    void setPositionSeconds(const float& seconds);
    float positionSeconds();
    void setLooping(bool on);

    int kind = 0;              // 1 module, 0 stream
    bool looping = false;
    bool restarted = false;
    uint32_t channel = 0;      // back-end handle; 0 = nothing loaded
    uint32_t endPosition = 0;  // channel length reported at load

private:
    void releaseChannel();
    void runOnClock(const char* path, float fromSeconds);

    // The music could not be loaded: music time runs on the system clock from 0 and never ends.
    bool onClock_ = false;
    double clockZeroMs_ = 0;
};
