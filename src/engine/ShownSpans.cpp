// How long the timeline's flashes and skins stay on screen, for the author's timeline strip:
// each one's fade as its event starts it, and the time its fader takes to go (FaderTiming.h).
#include <algorithm>
#include <cmath>

#include "engine/script/EventClasses.h"
#include "engine/ZYL_DemoEngine.h"
#include "twod/FaderTiming.h"

float DemoEngine::musicTimeAfter(float from, double seconds) {
    if (!(seconds < 1e30)) return std::isnan(seconds) ? from : 1e30f;
    if (musicKind != MusicKind::Module || !music.channel) return float(double(from) + seconds);
    // A module's music time counts orders: the order whose sound holds the moment, and how far
    // into it the moment lies.
    const int orders = int(music.endPosition);
    const int first = int(std::clamp(std::ceil(double(from)), 0.0, double(orders)));
    const double target = music.secondsAtMusicTime(float(first)) + seconds;
    for (int order = first; order < orders; ++order) {
        const double begins = music.secondsAtMusicTime(float(order));
        const double ends = music.secondsAtMusicTime(float(order + 1));
        if (target < ends)
            return float(order) + (ends > begins ? float(std::clamp((target - begins) / (ends - begins), 0.0, 1.0)) : 0.0f);
    }
    return float(orders);
}

void DemoEngine::markShownSpans() {
    // Each fader's settings as the events before have left them, from the script's.
    FaderSettings flashNow[EVENT_FLASHES], skinNow[EVENT_SKINS];
    std::copy(flashStart, flashStart + EVENT_FLASHES, flashNow);
    std::copy(skinStart, skinStart + EVENT_SKINS, skinNow);
    for (int i = 0; i < events.count(); ++i) {
        const Event& e = events.record(i);
        bool isSkin = false;
        const int slot = eventFaderSlot(*this, e, isSkin);
        if (slot < 0) continue;
        FaderSettings& s = isSkin ? skinNow[slot] : flashNow[slot];
        eventFade(s, e.params);
        const double seconds =
            faderVisibleSeconds(s.fadeInStep, s.fadeOutStep, s.maxAlpha, e.end - e.start, SHOW_TICK_RATE);
        events.setShownUntil(i, musicTimeAfter(e.start, seconds));
    }
}
