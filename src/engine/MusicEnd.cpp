// The music's end, the furthest any jump goes: seeks and start times are kept within the music.
#include <algorithm>
#include <cmath>

#include "engine/ZYL_DemoEngine.h"

float DemoEngine::musicEndTime() {
    if (!music.channel) return 0;
    if (musicKind == MusicKind::Module) return float(music.endPosition);   // a module's music time counts orders
    return musicKind == MusicKind::Stream ? float(music.lengthSeconds()) : 0.0f;
}

float DemoEngine::withinMusic(float musicTime) {
    const float t = std::isfinite(musicTime) ? std::max(0.0f, musicTime) : 0.0f;
    const float end = musicEndTime();
    return end > 0 ? std::min(t, end) : t;
}

float DemoEngine::secondsWithinMusic(float seconds) {
    const float t = std::isfinite(seconds) ? std::max(0.0f, seconds) : 0.0f;
    const float end = hasMusic() && music.channel ? float(music.lengthSeconds()) : 0.0f;
    return end > 0 ? std::min(t, end) : t;
}
