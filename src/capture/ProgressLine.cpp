/*
 * Prints a throttled, self-overwriting progress line. update and finish take the time since
 * construction from the steady clock and hand it to updateAt and finishAt, which decide whether to
 * print. print builds the text with format, writes it after a carriage return and pads it over a
 * longer previous line. finished_ makes finish final: after it, both entry points return without
 * output.
 */
#include "capture/ProgressLine.h"

#include <chrono>
#include <cstring>

namespace capture {

namespace {

const double kInterval = 0.25;  // seconds between prints

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

ProgressLine::ProgressLine(int64_t totalFrames, std::FILE* out)
    : total_(totalFrames), out_(out), start_(steadySeconds()) {}

double ProgressLine::now() const { return steadySeconds() - start_; }

void ProgressLine::update(int64_t framesDone) { updateAt(framesDone, now()); }
void ProgressLine::finish(int64_t framesDone) { finishAt(framesDone, now()); }

void ProgressLine::updateAt(int64_t framesDone, double seconds) {
    // The first update always prints, because lastPrint_ starts at −1. After that, updates closer
    // than kInterval to the last print are dropped: 0.10 s after a print at 2.00 s, nothing is
    // written.
    if (finished_ || (lastPrint_ >= 0.0 && seconds - lastPrint_ < kInterval)) return;
    print(framesDone, seconds);
}

void ProgressLine::finishAt(int64_t framesDone, double seconds) {
    if (finished_) return;
    print(framesDone, seconds);
    std::fputc('\n', out_);
    std::fflush(out_);
    finished_ = true;
}

void ProgressLine::print(int64_t framesDone, double seconds) {
    char text[160];
    format(text, sizeof text, framesDone, total_, seconds);
    const int length = int(std::strlen(text));
    // Spaces over what is left of a longer previous line.
    std::fprintf(out_, "\r%s%*s", text, lastLength_ > length ? lastLength_ - length : 0, "");
    std::fflush(out_);
    lastLength_ = length;
    lastPrint_ = seconds;
}

void ProgressLine::format(char* text, int size, int64_t framesDone, int64_t totalFrames, double seconds) {
    const double fps = seconds > 0.0 ? double(framesDone) / seconds : 0.0;
    const double percent = totalFrames > 0 ? 100.0 * double(framesDone) / double(totalFrames) : 0.0;
    const int64_t left = totalFrames > framesDone ? totalFrames - framesDone : 0;
    if (fps <= 0.0) {
        std::snprintf(text, size_t(size), "frame %lld/%lld %3.0f%%  -- fps  --:-- left", (long long)framesDone,
                      (long long)totalFrames, percent);
        return;
    }
    // Rounded to whole seconds: 300 of 1200 frames in 10 s is 30 fps and 25%, so the 900 frames
    // left take 30 s, shown as 0:30.
    const long long secondsLeft = (long long)(double(left) / fps + 0.5);
    std::snprintf(text, size_t(size), "frame %lld/%lld %3.0f%%  %.1f fps  %lld:%02lld left", (long long)framesDone,
                  (long long)totalFrames, percent, fps, secondsLeft / 60, secondsLeft % 60);
}

}  // namespace capture
