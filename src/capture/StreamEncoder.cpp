/*
 * Sets up one libavcodec encoder and the output stream it feeds, then pushes frames through it.
 * openVideo and openAudio fill in the codec context for their media, and both end in start(),
 * which opens the encoder with bit-exact flags and the caller's options, adds a stream to the file
 * and copies the codec parameters into it. send() then moves every packet the encoder has ready
 * into the file, rescaled to the stream's time base. An open call must come before the file's
 * header is written and before send(); close() frees the encoder and packet but leaves the file to
 * its owner.
 */
#include "capture/StreamEncoder.h"

#include "capture/FfmpegCalls.h"

namespace capture {

// The zeroed buffer keeps the text terminated whatever av_strerror writes.
std::string avErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

StreamEncoder::~StreamEncoder() { close(); }

// Only the encoder and the packet are owned here; the stream belongs to the file and the file to
// the caller, so those two pointers are only forgotten, and both free calls null what they free,
// so a second close does nothing.
void StreamEncoder::close() {
    avcodec_free_context(&codec_);
    av_packet_free(&packet_);
    stream_ = nullptr;
    file_ = nullptr;
}

bool StreamEncoder::openVideo(AVFormatContext* file, const char* codecName, const char* options,
                              const char* pixelFormat, int width, int height, int fps, std::string& error) {
    const AVCodec* codec = avcodec_find_encoder_by_name(codecName);
    if (!codec) {
        error = std::string("this FFmpeg has no ") + codecName + " encoder";
        return false;
    }
    codec_ = avcodec_alloc_context3(codec);
    if (!codec_) return false;
    codec_->width = width;
    codec_->height = height;
    // A time base of one frame, so a frame's pts is its index.
    codec_->time_base = AVRational{1, fps};
    codec_->framerate = AVRational{fps, 1};
    codec_->pix_fmt = av_get_pix_fmt(pixelFormat);
    codec_->thread_count = 0;  // every core
    if (codec_->pix_fmt == AV_PIX_FMT_YUV420P) {
        // The show's RGB as broadcast video; players read the tags.
        codec_->colorspace = AVCOL_SPC_BT709;
        codec_->color_primaries = AVCOL_PRI_BT709;
        codec_->color_trc = AVCOL_TRC_BT709;
        codec_->color_range = AVCOL_RANGE_MPEG;
    }
    return start(file, options, error);
}

bool StreamEncoder::openAudio(AVFormatContext* file, const char* codecName, int sampleRate, int channels,
                              std::string& error) {
    const AVCodec* codec = avcodec_find_encoder_by_name(codecName);
    if (!codec) {
        error = std::string("this FFmpeg has no ") + codecName + " encoder";
        return false;
    }
    codec_ = avcodec_alloc_context3(codec);
    if (!codec_) return false;
    codec_->sample_rate = sampleRate;
    // A time base of one sample, so a sound frame's pts counts samples.
    codec_->time_base = AVRational{1, sampleRate};
    av_channel_layout_default(&codec_->ch_layout, channels);
    // 16-bit where the encoder takes it (no conversion, lossless), else its own first format.
    codec_->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    // The loop replaces the first listed format only when S16 appears in the list.
    for (const AVSampleFormat* f = codec->sample_fmts; f && *f != AV_SAMPLE_FMT_NONE; ++f)
        if (*f == AV_SAMPLE_FMT_S16) codec_->sample_fmt = *f;
    // AAC alone gets a fixed bit rate; other audio encoders keep their default.
    if (codec->id == AV_CODEC_ID_AAC) codec_->bit_rate = 192000;
    return start(file, "", error);
}

bool StreamEncoder::start(AVFormatContext* file, const char* options, std::string& error) {
    file_ = file;
    // The same input gives the same bytes: no version strings or random identifiers.
    codec_->flags |= AV_CODEC_FLAG_BITEXACT;
    // Containers that want codec headers in the file header need the global-header flag before the
    // encoder opens.
    if (file->oformat->flags & AVFMT_GLOBALHEADER) codec_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* settings = nullptr;
    // options is a colon-separated list of key=value pairs, and an empty string adds nothing;
    // avcodec_open2 takes the keys it used, and the rest go with the dictionary.
    av_dict_parse_string(&settings, options, "=", ":", 0);
    int status = avcodec_open2(codec_, codec_->codec, &settings);
    av_dict_free(&settings);
    if (status < 0) {
        error = std::string("the ") + codec_->codec->name + " encoder did not start (" + avErrorText(status) + ")";
        return false;
    }
    // The stream is added only after the encoder opened, so a failed encoder leaves the file
    // without a stream.
    stream_ = avformat_new_stream(file, nullptr);
    packet_ = av_packet_alloc();
    if (!stream_ || !packet_) {
        error = "out of memory";
        return false;
    }
    // The muxer may change the stream's time base when the header is written; send() rescales to
    // whatever it ends up as.
    stream_->time_base = codec_->time_base;
    status = avcodec_parameters_from_context(stream_->codecpar, codec_);
    if (status < 0) {
        error = avErrorText(status);
        return false;
    }
    return true;
}

bool StreamEncoder::send(const AVFrame* frame, std::string& error) {
    int status = avcodec_send_frame(codec_, frame);
    // One frame can release zero or more packets; EAGAIN (wants more input) and EOF (drained after
    // a null frame) both end a successful send.
    while (status >= 0) {
        status = avcodec_receive_packet(codec_, packet_);
        if (status == AVERROR(EAGAIN) || status == AVERROR_EOF) return true;
        if (status < 0) break;
        av_packet_rescale_ts(packet_, codec_->time_base, stream_->time_base);
        packet_->stream_index = stream_->index;
        status = av_interleaved_write_frame(file_, packet_);  // takes the packet's data, leaves it blank
    }
    // Reached on any negative status, whether from sending, receiving or writing.
    error = avErrorText(status);
    return false;
}

}  // namespace capture
