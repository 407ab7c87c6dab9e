#include "overlay/HudInfo.h"

#include <cstring>

#include "engine/FrameTime.h"

namespace overlay {

namespace {
constexpr float kRecentSeconds = 1.0f;
}

void showTime(HudInfo& info, const FrameTime& frame) {
    info.musicTime = frame.musicTime;
    const bool module = frame.order >= 0 && frame.rowInOrder >= 0;
    info.order = module ? frame.order : -1;
    info.row = module ? frame.rowInOrder : -1;
}

void copyText(char* destination, std::size_t size, const char* source) {
    if (size == 0) return;
    std::size_t n = 0;
    if (source)
        while (n + 1 < size && source[n] != '\0') ++n;
    if (n > 0) std::memcpy(destination, source, n);
    destination[n] = '\0';
}

void RecentEvents::note(const char* name, float musicTime) {
    copyText(names_[next_], name);
    times_[next_] = musicTime;
    next_ = (next_ + 1) % kHudEvents;
    if (count_ < kHudEvents) ++count_;
}

void RecentEvents::fill(HudInfo& info, float now) const {
    info.eventCount = 0;
    for (int k = 1; k <= count_; ++k) {
        const int i = (next_ - k + kHudEvents) % kHudEvents;
        if (times_[i] > now || times_[i] <= now - kRecentSeconds) continue;
        copyText(info.events[info.eventCount++], names_[i]);
    }
}

}  // namespace overlay
