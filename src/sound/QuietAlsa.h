// ALSA prints its own lines on standard error when there is no sound card (eight of them for
// each attempt), before SDL reports the failure that the player already explains in one line.
// SDL loads the same libasound, so its error handler is ours to set. Without ALSA at build time
// this does nothing.
#pragma once

namespace audio {

class QuietAlsa {
public:
    // Sends the library's messages nowhere until restore().
    void hush();
    void restore();

private:
    bool hushed_ = false;
};

}  // namespace audio
