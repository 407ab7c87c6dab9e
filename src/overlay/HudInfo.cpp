/*
 * Fills a HudInfo from the pass's time and tracks, copying names cut to fit its fixed arrays, and
 * keeps a ring of recent events from which fill picks the last second's, newest first.
 */
#include "overlay/HudInfo.h"

#include <cstring>

#include "engine/FrameTime.h"
#include "tracks/Track.h"

namespace overlay {

namespace {
constexpr float kRecentSeconds = 1.0f;
}

void showTime(HudInfo& info, const FrameTime& frame) {
    info.musicTime = frame.musicTime;
    // Only with both parts non-negative is it a module position; otherwise order and row are both
    // -1.
    const bool module = frame.order >= 0 && frame.rowInOrder >= 0;
    info.order = module ? frame.order : -1;
    info.row = module ? frame.rowInOrder : -1;
}

void showTracks(HudInfo& info, const tracks::TrackSet& set, const FrameTime& frame) {
    info.trackCount = 0;
    info.tracksMore = 0;
    info.trackRow = set.size() > 0 ? frame.trackRow : -1.0;
    for (size_t i = 0; i < set.size(); ++i) {
        // With 11 tracks, i = 8 finds all 8 lines filled and tracksMore becomes 3.
        if (info.trackCount == kHudTracks) {
            info.tracksMore = int(set.size() - i);
            break;
        }
        const tracks::Track& t = set.at(i);
        copyText(info.trackNames[info.trackCount], t.name().c_str());
        info.trackValues[info.trackCount++] = t.value(frame.trackRow);
    }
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
        // Keeps times in (now - 1, now]: at now 5.0 an event at 4.5 shows and one at 4.0 does not,
        // and a time after now, left by a seek back, is skipped.
        if (times_[i] > now || times_[i] <= now - kRecentSeconds) continue;
        copyText(info.events[info.eventCount++], names_[i]);
    }
}

}  // namespace overlay
