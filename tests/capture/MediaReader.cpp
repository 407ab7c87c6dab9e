/*
 * Decodes a media file or a numbered image sequence into a Media record. readMedia opens the
 * input, gives the best video stream and the best audio stream a Decoder each, and sends each
 * packet of those streams to its decoder. After each packet a Reader drains the ready frames,
 * turning pictures into packed RGB24 and sound into interleaved signed 16-bit samples. After the
 * last packet, each decoder gets a null packet so its buffered frames come out too. The Reader
 * keeps one frame, one scaler and one resampler for the whole read and writes everything into the
 * same Media.
 */
#include "MediaReader.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <memory>

namespace capture_test {

namespace {

// Folds each byte in by xor and then multiply, so equal RGB buffers give equal hashes and byte
// order matters; whole captures are compared through these hashes.
uint64_t hashBytes(const std::vector<uint8_t>& bytes) {
    uint64_t h = 1469598103934665603ull;
    for (uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
    return h;
}

// Owns one stream's decoder context, freed in the destructor; stream stays negative when the file
// has no stream of the asked type.
struct Decoder {
    AVCodecContext* codec = nullptr;
    int stream = -1;
    ~Decoder() { avcodec_free_context(&codec); }
    bool open(AVFormatContext* file, AVMediaType type) {
        stream = av_find_best_stream(file, type, -1, -1, nullptr, 0);
        if (stream < 0) return false;
        const AVCodecParameters* par = file->streams[stream]->codecpar;
        codec = avcodec_alloc_context3(avcodec_find_decoder(par->codec_id));
        // True only when a decoder context was allocated, took the stream's parameters and opened.
        return codec && avcodec_parameters_to_context(codec, par) >= 0 && avcodec_open2(codec, nullptr, nullptr) >= 0;
    }
};

class Reader {
public:
    explicit Reader(Media& m) : media_(m) {}
    ~Reader() {
        sws_freeContext(scaler_);
        swr_free(&resampler_);
        av_frame_free(&frame_);
    }

    // Pulls frames until receive fails, which happens when the decoder needs more input or has
    // reached its end; unref after each frame lets frame_ be reused for the next.
    void take(Decoder& d, AVMediaType type) {
        while (avcodec_receive_frame(d.codec, frame_) >= 0) {
            if (type == AVMEDIA_TYPE_VIDEO) takePicture();
            else takeSound();
            av_frame_unref(frame_);
        }
    }

private:
    void takePicture() {
        media_.width = frame_->width;
        media_.height = frame_->height;
        // RGB is only reordered; YUV goes through the accurate path (the fast one is darker by ~2).
        const bool yuv = !(av_pix_fmt_desc_get(AVPixelFormat(frame_->format))->flags & AV_PIX_FMT_FLAG_RGB);
        const int flags = yuv ? SWS_BILINEAR | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT : SWS_POINT | SWS_BITEXACT;
        // The cached call keeps the scaler while the frame's size and format stay the same and
        // rebuilds it otherwise; only the pixel format changes, never the size.
        scaler_ = sws_getCachedContext(scaler_, frame_->width, frame_->height, AVPixelFormat(frame_->format),
                                       frame_->width, frame_->height, AV_PIX_FMT_RGB24, flags, nullptr, nullptr,
                                       nullptr);
        // YUV as its tags say (the writer tags BT.709, limited range).
        const int matrix = frame_->colorspace == AVCOL_SPC_BT709 ? SWS_CS_ITU709 : SWS_CS_DEFAULT;
        // Source range is full only when the frame is tagged JPEG range; the destination is
        // full-range RGB, and the last three values leave brightness, contrast and saturation
        // unchanged.
        sws_setColorspaceDetails(scaler_, sws_getCoefficients(matrix), frame_->color_range == AVCOL_RANGE_JPEG,
                                 sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
        // Rows are tightly packed, with stride width*3; a 96x64 picture takes 18432 bytes.
        std::vector<uint8_t> rgb(size_t(frame_->width) * size_t(frame_->height) * 3);
        uint8_t* out[1] = {rgb.data()};
        const int stride[1] = {frame_->width * 3};
        sws_scale(scaler_, frame_->data, frame_->linesize, 0, frame_->height, out, stride);
        // The first picture is copied only while no frame has been counted yet.
        if (media_.frames == 0) media_.first = rgb;
        media_.frameHashes.push_back(hashBytes(rgb));
        // Every picture is kept only for small captures of at most 76800 pixels: 96x64 is kept,
        // 1920x1080 is not.
        if (frame_->width * frame_->height <= 320 * 240) media_.pictures.push_back(rgb);
        // Moved last, after first and pictures have taken their copies.
        media_.last = std::move(rgb);
        ++media_.frames;
    }

    void takeSound() {
        media_.sampleRate = frame_->sample_rate;
        media_.channels = frame_->ch_layout.nb_channels;
        // Built from the first audio frame only, using its rate, layout and format; the output
        // keeps the rate and uses the default layout for the channel count, as interleaved S16.
        if (!resampler_) {
            AVChannelLayout layout{};
            av_channel_layout_default(&layout, media_.channels);
            swr_alloc_set_opts2(&resampler_, &layout, AV_SAMPLE_FMT_S16, frame_->sample_rate, &frame_->ch_layout,
                                AVSampleFormat(frame_->format), frame_->sample_rate, 0, nullptr);
            swr_init(resampler_);
        }
        // Samples are appended in place: the vector grows by nb_samples × channels and the
        // converter writes at the old end. A 1024-sample stereo frame adds 2048 values.
        const size_t at = media_.samples.size();
        media_.samples.resize(at + size_t(frame_->nb_samples) * size_t(media_.channels));
        uint8_t* out[1] = {reinterpret_cast<uint8_t*>(media_.samples.data() + at)};
        swr_convert(resampler_, out, frame_->nb_samples, const_cast<const uint8_t**>(frame_->extended_data),
                    frame_->nb_samples);
    }

    Media& media_;
    // Allocated once with the Reader and reused for every decoded frame.
    AVFrame* frame_ = av_frame_alloc();
    SwsContext* scaler_ = nullptr;
    SwrContext* resampler_ = nullptr;
};

}  // namespace

// error is set only when the input cannot be opened; a file with no usable stream just leaves the
// counts at zero.
Media readMedia(const std::string& path) {
    Media media;
    AVFormatContext* file = nullptr;
    // A '%' marks a numbered frame pattern, so the image2 demuxer is forced instead of probing.
    const AVInputFormat* format = path.find('%') != std::string::npos ? av_find_input_format("image2") : nullptr;
    if (avformat_open_input(&file, path.c_str(), format, nullptr) < 0) {
        media.error = "cannot open " + path;
        return media;
    }
    // Probes the streams so their codec parameters are filled in before the decoders are opened.
    avformat_find_stream_info(file, nullptr);
    Decoder video, audio;
    video.open(file, AVMEDIA_TYPE_VIDEO);
    audio.open(file, AVMEDIA_TYPE_AUDIO);
    Reader reader(media);
    AVPacket* packet = av_packet_alloc();
    // Packets of streams with no open decoder are dropped, and a packet the decoder refuses is not
    // followed by a drain.
    while (av_read_frame(file, packet) >= 0) {
        for (auto [d, type] : {std::pair<Decoder*, AVMediaType>{&video, AVMEDIA_TYPE_VIDEO}, {&audio, AVMEDIA_TYPE_AUDIO}})
            if (d->codec && packet->stream_index == d->stream && avcodec_send_packet(d->codec, packet) >= 0)
                reader.take(*d, type);
        av_packet_unref(packet);
    }
    // A null packet puts each decoder in drain mode, so frames still held back are received here.
    for (auto [d, type] : {std::pair<Decoder*, AVMediaType>{&video, AVMEDIA_TYPE_VIDEO}, {&audio, AVMEDIA_TYPE_AUDIO}})
        if (d->codec && avcodec_send_packet(d->codec, nullptr) >= 0) reader.take(*d, type);
    av_packet_free(&packet);
    avformat_close_input(&file);
    return media;
}

}  // namespace capture_test
