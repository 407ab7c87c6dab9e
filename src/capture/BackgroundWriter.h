// Writes a capture's frames on a thread of its own: the writer encodes one frame's picture and
// sound while the show draws the next. One frame is with the writer at a time, and two pictures
// take turns, so the one being read back is never the one being encoded. Nothing is allocated
// per frame.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "capture/VideoWriter.h"

namespace capture {

class BackgroundWriter {
public:
    // Pictures of `pictureBytes`; up to `soundFramesMax` samples a channel of sound a frame.
    BackgroundWriter(VideoWriter& writer, size_t pictureBytes, int soundFramesMax, int channels);
    BackgroundWriter(const BackgroundWriter&) = delete;
    BackgroundWriter& operator=(const BackgroundWriter&) = delete;
    ~BackgroundWriter();   // waits for the frame in hand, then ends the thread

    // Where to read the next frame's picture (not the one being written).
    uint8_t* picture() { return pictures_[next_].data(); }
    // The frame's sound is put here (silence past what is written), `soundFrames` samples.
    int16_t* sound() { return sounds_[next_].data(); }
    // Hands over the picture and `soundFrames` samples a channel of sound() once the frame before
    // is written. False once the writer has failed (the frame is not taken).
    bool submit(int soundFrames);
    // Waits until the frame in hand is written; false if the writer failed.
    bool drain();

    double writingMs() const { return writingMs_; }   // time the writer spent, in all
    double waitedMs() const { return waitedMs_; }     // time the show waited for it, in all

private:
    void run();
    bool waitIdle(std::unique_lock<std::mutex>& lock);

    VideoWriter& writer_;
    int soundFramesMax_;
    std::vector<uint8_t> pictures_[2];
    std::vector<int16_t> sounds_[2];
    int next_ = 0;          // the pair the show fills next
    int inHand_ = -1;       // the pair with the writer, -1: none
    int inHandSound_ = 0;
    bool ok_ = true, stop_ = false;
    double writingMs_ = 0, waitedMs_ = 0;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::thread thread_;
};

}  // namespace capture
