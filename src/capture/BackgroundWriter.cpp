/*
 * Runs the video writer on its own thread with two picture-and-sound pairs that take turns. submit
 * waits until the previous frame is done, hands pair next_ to the thread and flips next_ so the
 * show fills the other pair. run writes the picture and then the sound outside the lock, then
 * clears inHand_ and wakes the waiters. ok_ stays false after any failed write, so every later
 * submit and drain returns false.
 */
#include "capture/BackgroundWriter.h"

#include <algorithm>
#include <chrono>

namespace capture {

namespace {

double nowMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

BackgroundWriter::BackgroundWriter(VideoWriter& writer, size_t pictureBytes, int soundFramesMax, int channels)
    : writer_(writer), soundFramesMax_(soundFramesMax) {
    // Both pairs are sized once here, with the sound zeroed, so no frame allocates.
    for (int i = 0; i < 2; ++i) {
        pictures_[i].resize(pictureBytes);
        sounds_[i].assign(size_t(soundFramesMax) * size_t(channels), 0);
    }
    thread_ = std::thread([this] { run(); });
}

BackgroundWriter::~BackgroundWriter() {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        waitIdle(lock);
        stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

bool BackgroundWriter::waitIdle(std::unique_lock<std::mutex>& lock) {
    const double from = nowMs();
    // The time spent blocked is added to waitedMs_, which counts how long the show stalled on the
    // writer.
    changed_.wait(lock, [this] { return inHand_ < 0; });
    waitedMs_ += nowMs() - from;
    return ok_;
}

bool BackgroundWriter::submit(int soundFrames) {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!waitIdle(lock)) return false;
        inHand_ = next_;
        // The sound count is clamped to the buffer. With soundFramesMax 800, submit(900) writes
        // 800 samples and submit(-5) writes none.
        inHandSound_ = std::clamp(soundFrames, 0, soundFramesMax_);
        next_ = 1 - next_;
    }
    changed_.notify_all();
    return true;
}

bool BackgroundWriter::drain() {
    std::unique_lock<std::mutex> lock(mutex_);
    return waitIdle(lock);
}

void BackgroundWriter::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stop_ || inHand_ >= 0; });
        // run returns only when stopped with no frame in hand; the destructor waits for idle
        // first, so the last frame is always written.
        if (inHand_ < 0) return;   // stopped with nothing in hand
        const int pair = inHand_;
        const int soundFrames = inHandSound_;
        // The lock is released during encoding so submit and picture() can proceed on the other
        // pair.
        lock.unlock();
        // The show fills the other pair meanwhile; this one is the writer's until it is handed back.
        const double from = nowMs();
        bool ok = writer_.writeFrame(pictures_[pair].data());
        // The sound is skipped when the picture failed.
        if (ok && soundFrames > 0) ok = writer_.writeAudio(sounds_[pair].data(), soundFrames);
        const double spent = nowMs() - from;
        lock.lock();
        writingMs_ += spent;
        ok_ = ok_ && ok;
        inHand_ = -1;
        changed_.notify_all();
    }
}

}  // namespace capture
