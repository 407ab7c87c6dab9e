// What the heads-up display shows: plain values the caller fills each frame, in fixed arrays.
#pragma once

#include <cstddef>

struct FrameTime;
namespace tracks {
class TrackSet;
}

namespace overlay {

constexpr int kHudEvents = 8;        // event lines at most
constexpr int kHudNameChars = 32;    // per event, scene, camera and mode name, terminator included
constexpr int kHudErrorChars = 256;  // "file:line: error: text", terminator included
constexpr int kHudTracks = 8;        // track lines at most (then how many more there are)

struct HudInfo {
    float musicTime = 0;             // seconds
    int order = -1, row = -1;        // a module's position, -1 for a stream
    float fps = 0, frameMs = 0;
    char events[kHudEvents][kHudNameChars] = {};  // fired in the last second, newest first
    int eventCount = 0;
    char scene[kHudNameChars] = {};
    char camera[kHudNameChars] = {};
    char mode[kHudNameChars] = {};   // "direct", "layered", "glow"
    bool paused = false;
    float speed = 1;                 // playback speed, 1 = as written
    char error[kHudErrorChars] = {}; // empty when the script parses
    double trackRow = -1;            // the tracks' row with its fraction; -1: the show has no tracks
    char trackNames[kHudTracks][kHudNameChars] = {};
    float trackValues[kHudTracks] = {};
    int trackCount = 0;              // lines filled
    int tracksMore = 0;              // tracks beyond them
};

// The time line's values from the pass's time: its music time, and a module's order and the row
// within it (-1 without a module: no order:row), so the display shows the time the picture was
// drawn at.
void showTime(HudInfo& info, const FrameTime& frame);

// The tracks' row of the pass and each track's value there (the first kHudTracks of them).
void showTracks(HudInfo& info, const tracks::TrackSet& set, const FrameTime& frame);

// Copies a C string into a fixed array, cut to fit and always terminated; null copies "".
void copyText(char* destination, std::size_t size, const char* source);
template <std::size_t N>
void copyText(char (&destination)[N], const char* source) {
    copyText(destination, N, source);
}

// The last events that fired, with their music times: fills a HudInfo's event lines with those
// of the last second. A seek back forgets what lies after the new time.
class RecentEvents {
public:
    void note(const char* name, float musicTime);
    void fill(HudInfo& info, float now) const;
    void clear() { count_ = 0; }

private:
    char names_[kHudEvents][kHudNameChars] = {};
    float times_[kHudEvents] = {};
    int next_ = 0;   // slot of the next note
    int count_ = 0;
};

}  // namespace overlay
