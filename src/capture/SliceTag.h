// A slice of a capture: the frames [⌊(K−1)·F/N⌋, ⌊K·F/N⌋) of a range of F frames, drawn by one
// process of many (`lumo --capture … --part K/N`) and joined later (`lumo --join`). A slice
// carries what the join checks in a tag of its file (the comment of the .mkv, or of the WAV
// beside a picture sequence): which slice of which capture it is.
#pragma once

#include <cstdint>
#include <string>

#include "capture/FrameRange.h"

namespace capture {

constexpr int kPartsMax = 10000;   // slices of one capture, at most

// Slice `part` (1…parts) of `whole`; empty when part is out of 1…parts.
FrameRange sliceOf(const FrameRange& whole, int part, int parts);

// Samples (per channel) from the start of frame `first` up to frame `end`: frames [a, b) hold
// the samples [a·rate/fps, b·rate/fps), each end rounded down, so slices that meet share none.
int64_t samplesBetween(int64_t first, int64_t end, int fps, int rate);

struct SliceTag {
    int part = 0, parts = 0;          // K of N
    FrameRange whole;                 // the capture's frames
    FrameRange frames;                // this slice's
    int fps = 0, width = 0, height = 0, rate = 0;
    std::string show;                 // the script's name and a digest of its bytes

    // "lumo slice 2/4; frames 330+15 of 300-360; 10 fps; 200x150; 44100 Hz; show demotest.xml"
    std::string text() const;
    // Reads text() back; false when `text` is not one (a file of another kind, a damaged tag).
    bool read(const std::string& text);
    // What differs from `other` in the capture both belong to ("size 200x150, not 400x300"),
    // empty when they are slices of the same capture.
    std::string mismatch(const SliceTag& other) const;
};

}  // namespace capture
