// The timeline at the bottom of the window: the music's whole length across its width, every
// event of the list as a bar from its start until what it starts leaves the screen (its end;
// a flash's or skin's hold and fade-out after it), coloured by its class, stacked in rows where
// bars overlap, and the playhead. A click on it names a music time to seek to.
#pragma once

#include <cstdint>

class EventList;

namespace overlay {

struct Rgb {
    uint8_t r, g, b;
};
// The colour of an event's bar: its kind's row's (engine/script/EventClasses.cpp); grey for a
// code of no kind.
Rgb eventColour(uint8_t is3D, uint8_t classCode);

class TimelineStrip {
public:
    // Draws into the current framebuffer; leaves the GL state as it found it. `keyMarks`: the
    // music times of the tracks' keys, each marked by a tick along the strip's top.
    void draw(const EventList& events, float lengthSeconds, float now, int windowWidth,
              int windowHeight, const float* keyMarks = nullptr, int keyMarkCount = 0);

    // The music time under a mouse x (clamped to the music), for a click-to-seek.
    static float timeAt(int mouseX, int windowWidth, float lengthSeconds);
    // Whether a mouse position (window pixels, origin top-left as mouse events give it) is on
    // the strip.
    static bool contains(int x, int y, int windowWidth, int windowHeight);

    // Layout in window pixels from the bottom edge: bar row r covers y in
    // [kHeight - kRowTop - (r + 1) * kRowPitch + 1, kHeight - kRowTop - r * kRowPitch).
    static constexpr int kHeight = 40;
    static constexpr int kRows = 4;
    static constexpr int kRowTop = 3;      // gap above the first row
    static constexpr int kRowPitch = 8;    // a bar is kRowPitch - 1 tall
    static constexpr int kMinBarWidth = 2;
    static constexpr int kPlayheadWidth = 2;
    static constexpr Rgb kPlayhead = {255, 255, 255};
    static constexpr int kKeyMarkHeight = 3;   // a key's tick: the strip's top rows
    static constexpr Rgb kKeyMark = {255, 220, 40};
    static constexpr int kMaxKeyMarks = 4096;  // the keys marked at most

private:
    int rowEnd_[kRows] = {};  // right edge of the last bar of each row, this frame
};

}  // namespace overlay
