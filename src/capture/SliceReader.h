// One slice of a capture read back: its tag, its packets, or its pictures (RGBA, top row first)
// and its sound (16-bit interleaved), a frame at a time. A .mkv is one file read twice (the
// pictures and the sound each at their own pace); a picture sequence is its frames and its WAV.
#pragma once

#include <cstdint>
#include <string>

#include "capture/CaptureTarget.h"
#include "capture/SliceTag.h"

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace capture {

// One stream of a file: its demuxer, and its decoder once asked for.
struct SliceStream {
    AVFormatContext* file = nullptr;
    int index = -1;
    AVCodecContext* decoder = nullptr;
    ~SliceStream();
    // Opens `path` (a frame pattern with `pattern`) and finds its stream of `video` or sound.
    bool open(const std::string& path, bool pattern, bool video, std::string& why);
    bool openDecoder(std::string& why);
    // The next packet of the stream (false at the end).
    bool next(AVPacket* packet);
};

class SliceReader {
public:
    SliceReader();
    ~SliceReader();
    SliceReader(const SliceReader&) = delete;
    SliceReader& operator=(const SliceReader&) = delete;

    // Opens the slice named `name` (as given to --capture) and reads its tag. On failure
    // error() says why, naming it.
    bool open(const std::string& name);
    const SliceTag& tag() const { return tag_; }
    const std::string& name() const { return name_; }
    bool isMatroska() const { return !target_.sequence && std::string(target_.kind->name) == "mkv"; }
    SliceStream& pictures() { return video_; }
    SliceStream& sound() { return audio_; }

    // The next picture into `rgba` (width x height x 4); false at the end or on an error.
    bool picture(uint8_t* rgba);
    // Up to `count` samples a channel into `out`; how many there were.
    int samples(int16_t* out, int count);
    const std::string& error() const { return error_; }

private:
    bool fail(const std::string& why);
    bool decodeSound();

    std::string name_, error_;
    CaptureTarget target_;
    SliceTag tag_;
    SliceStream video_, audio_;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
    SwsContext* scaler_ = nullptr;
    AVFrame* soundFrame_ = nullptr;   // decoded sound not yet taken
    int soundTaken_ = 0;
    bool soundEnded_ = false;
};

}  // namespace capture
