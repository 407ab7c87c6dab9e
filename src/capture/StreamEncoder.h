// One encoder feeding one stream of an output file: frames in, packets written.
#pragma once

#include <string>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;

namespace capture {

// libavutil's text for an error code.
std::string avErrorText(int code);

class StreamEncoder {
public:
    StreamEncoder() = default;
    StreamEncoder(const StreamEncoder&) = delete;
    StreamEncoder& operator=(const StreamEncoder&) = delete;
    ~StreamEncoder();

    // Both add a stream to `file` (before its header is written). On failure `error` says why.
    bool openVideo(AVFormatContext* file, const char* codecName, const char* options, const char* pixelFormat,
                   int width, int height, int fps, std::string& error);
    bool openAudio(AVFormatContext* file, const char* codecName, int sampleRate, int channels, std::string& error);

    // Encodes `frame` (null: the end, every delayed packet comes out) and writes what is ready.
    bool send(const AVFrame* frame, std::string& error);

    AVCodecContext* context() const { return codec_; }
    bool isOpen() const { return codec_ != nullptr; }
    void close();

private:
    bool start(AVFormatContext* file, const char* options, std::string& error);

    AVFormatContext* file_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    AVStream* stream_ = nullptr;
    AVPacket* packet_ = nullptr;
};

}  // namespace capture
