// A one-line progress report on standard error: frame, percent, frames per second and time left.
// It rewrites itself in place with a carriage return, at most a few times a second, and ends
// with a newline.
#pragma once

#include <cstdint>
#include <cstdio>

namespace capture {

class ProgressLine {
public:
    explicit ProgressLine(int64_t totalFrames, std::FILE* out = stderr);

    // After each frame: prints when a quarter of a second has passed since the last print.
    void update(int64_t framesDone);
    // The last state and the newline; once.
    void finish(int64_t framesDone);

    // The same, at a given time in seconds since the start (tests).
    void updateAt(int64_t framesDone, double seconds);
    void finishAt(int64_t framesDone, double seconds);

    // The text of the line, without the carriage return.
    static void format(char* text, int size, int64_t framesDone, int64_t totalFrames, double seconds);

private:
    double now() const;
    void print(int64_t framesDone, double seconds);

    int64_t total_;
    std::FILE* out_;
    double start_;
    double lastPrint_ = -1.0;
    int lastLength_ = 0;
    bool finished_ = false;
};

}  // namespace capture
