/*
 * Computes slice boundaries and sample counts, and writes and parses the one-line tag stored in a
 * slice's file. sliceOf splits a frame range in integer arithmetic so that consecutive parts meet
 * exactly, and samplesBetween turns a frame range into a sample count through samplesBeforeFrame.
 * text(), read() and mismatch() form the tag's round trip and the comparison made when slices are
 * joined.
 */
#include "capture/SliceTag.h"

#include <cinttypes>
#include <cstdio>

#include "capture/AudioPacing.h"

namespace capture {

namespace {

constexpr size_t kShowNameMax = 255 + 18;   // a file name, " #" and the script's digest

std::string sizeText(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }

std::string rangeText(const FrameRange& r) { return std::to_string(r.first) + "-" + std::to_string(r.end); }

}  // namespace

FrameRange sliceOf(const FrameRange& whole, int part, int parts) {
    // A part outside 1…parts gives an empty range at the start instead of failing.
    if (parts < 1 || part < 1 || part > parts) return {whole.first, whole.first};
    // ⌊k·F/N⌋ in whole numbers: F under 1e12 frames and N under 1e4 stay far inside int64_t.
    const int64_t f = whole.count();
    // Frames 300-360 (F=60) in 4 parts: part 2 runs from 300+60/4=315 to 300+120/4=330; part K's
    // end is part K+1's start, so slices neither overlap nor leave gaps, and the last one ends at
    // whole.end.
    return {whole.first + (part - 1) * f / parts, whole.first + part * f / parts};
}

int64_t samplesBetween(int64_t first, int64_t end, int fps, int rate) {
    // samplesBeforeFrame counts from frame 0; a negative frame is mirrored to stay exact.
    const auto before = [&](int64_t n) {
        // before(−n) is −before(n), which keeps the count exact for frames below 0.
        return n >= 0 ? samplesBeforeFrame(n, fps, rate) : -samplesBeforeFrame(-n, fps, rate);
    };
    // Each frame boundary maps to a single sample index, so adjacent ranges add up:
    // samplesBetween(a,b) + samplesBetween(b,c) equals samplesBetween(a,c).
    return before(end) - before(first);
}

std::string SliceTag::text() const {
    char line[160];
    // The show name is appended after formatting, so any % in it is never read as a conversion.
    std::snprintf(line, sizeof line,
                  "lumo slice %d/%d; frames %" PRId64 "+%" PRId64 " of %" PRId64 "-%" PRId64 "; %d fps; %dx%d; %d Hz; show ",
                  part, parts, frames.first, frames.count(), whole.first, whole.end, fps, width, height, rate);
    return line + show;
}

bool SliceTag::read(const std::string& text) {
    SliceTag t;
    int64_t first = 0, count = 0;
    int used = 0;
    // %n stores the characters consumed up to the show name without counting as a conversion, so
    // exactly 10 must match; used stays 0 if the text before the name did not match.
    if (std::sscanf(text.c_str(), "lumo slice %d/%d; frames %" SCNd64 "+%" SCNd64 " of %" SCNd64 "-%" SCNd64
                                  "; %d fps; %dx%d; %d Hz; show %n",
                    &t.part, &t.parts, &first, &count, &t.whole.first, &t.whole.end, &t.fps, &t.width, &t.height,
                    &t.rate, &used) != 10 ||
        used <= 0)
        return false;
    t.frames = {first, first + count};
    // Parsed into a copy, so a rejected tag leaves *this unchanged.
    t.show = text.substr(size_t(used));
    // Rejects a part outside 1…parts, a capture without frames and a negative count or rate; a
    // rate of 0 is accepted.
    if (t.parts < 1 || t.parts > kPartsMax || t.part < 1 || t.part > t.parts || count < 0 || t.fps < 1 ||
        t.width < 1 || t.height < 1 || t.rate < 0 || t.show.size() > kShowNameMax || t.whole.count() <= 0)
        return false;
    *this = t;
    return true;
}

// Only the capture's fields are compared, not part or frames, so two different slices of one
// capture match; the first difference found is the one reported.
std::string SliceTag::mismatch(const SliceTag& o) const {
    if (parts != o.parts) return "cut in " + std::to_string(parts) + " slices, not " + std::to_string(o.parts);
    if (whole.first != o.whole.first || whole.end != o.whole.end)
        return "frames " + rangeText(whole) + ", not " + rangeText(o.whole);
    if (fps != o.fps) return std::to_string(fps) + " fps, not " + std::to_string(o.fps);
    if (width != o.width || height != o.height)
        return "size " + sizeText(width, height) + ", not " + sizeText(o.width, o.height);
    if (rate != o.rate) return std::to_string(rate) + " Hz, not " + std::to_string(o.rate);
    if (show != o.show) return "show " + show + ", not " + o.show;
    return {};
}

}  // namespace capture
