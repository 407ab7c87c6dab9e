// Writes the show's frames and its sound into a video file through FFmpeg's libraries. The kind
// of file follows the name (see CaptureTarget.h). Everything is written beside the final name,
// under names no file had, and renamed by finish(), so a failed or abandoned capture leaves
// nothing under that name and touches no file it did not make, and finish() after an
// interruption leaves a playable file up to the last frame written.
//
// The sound is fed as 16-bit interleaved samples; to keep it exact against the pictures, feed
// samplesForFrame(i, fps, rate) samples with frame i (AudioPacing.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace capture {

class VideoWriter {
public:
    VideoWriter();
    VideoWriter(const VideoWriter&) = delete;
    VideoWriter& operator=(const VideoWriter&) = delete;
    ~VideoWriter();  // abort() unless finished

    // A comment in the file that holds the sound (a slice's tag, SliceTag.h), for the next open().
    void setComment(const std::string& text) { comment_ = text; }

    // A sample rate of 0 writes no sound. On failure error() names the file and says why.
    bool open(const std::string& path, int width, int height, int fps, int audioSampleRate = 44100,
              int channels = 2);

    // One picture of width x height RGBA pixels, rows from the bottom up as GL reads them back
    // (bottomUp = false: from the top down). Nothing is allocated per frame.
    bool writeFrame(const uint8_t* rgba, bool bottomUp = true);
    // `frames` samples per channel.
    bool writeAudio(const int16_t* interleaved, int frames);

    // Ends the streams, closes the files and gives them their final names.
    bool finish();
    // Closes and deletes everything written.
    void abort();

    const std::string& error() const;
    int64_t framesWritten() const;
    int64_t samplesWritten() const;  // per channel
    // Frames of an earlier, longer sequence of the same name that finish() removed.
    int64_t olderFramesRemoved() const;
    // The final name (the frame pattern for a sequence) and the sequence's sound file, if any.
    const std::string& videoName() const;
    const std::string& audioName() const;

private:
    bool start(const std::string& path, int width, int height, int fps, int audioSampleRate, int channels);

    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string comment_;
};

}  // namespace capture
