/*
 * Joins the slices named after the output into one file, with a progress line sized from the first
 * slice's tag. It reports once on standard error: either the failure, or the number of slices and
 * frames, whether the frames were copied or encoded, and the seconds taken.
 */
#include "app/JoinCommand.h"

#include <chrono>

#include "capture/ProgressLine.h"
#include "capture/SliceJoin.h"
#include "capture/SliceReader.h"
#include "platform/Log.h"

int joinCommand(const std::vector<std::string>& outputThenParts) {
    if (outputThenParts.size() < 2) {
        platform::warn("join", "name the output and at least one slice");
        return 1;
    }
    const std::vector<std::string> parts(outputThenParts.begin() + 1, outputThenParts.end());
    // The progress line needs the whole's frame count: the first slice's tag says it.
    capture::SliceReader first;
    // If the first slice cannot be opened, the total is 0 and nothing is refused here; the join
    // itself reports on the slices.
    const int64_t total = first.open(parts[0]) ? first.tag().whole.count() : 0;
    capture::ProgressLine progress(total);
    const auto start = std::chrono::steady_clock::now();
    const capture::JoinResult joined = capture::joinSlices(outputThenParts[0], parts, &progress);
    // The line is finished when some frames were written, even if the join then failed, and on any
    // success. A failure before the first frame leaves it unfinished.
    if (joined.frames > 0 || joined.error.empty()) progress.finish(joined.frames);
    if (!joined.error.empty()) {
        platform::warn("join", "%s", joined.error.c_str());
        return 1;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    platform::warn("join", "%zu slices, %lld frames %s into %s in %.2f s", parts.size(), (long long)joined.frames,
                   joined.copied ? "copied" : "encoded", joined.written.c_str(), seconds);
    return 0;
}
