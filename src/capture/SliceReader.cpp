/*
 * Reads one slice of a capture back through libavformat and libavcodec. open() resolves the name
 * to its target, requires a lossless kind, opens the file that holds the sound and reads the slice
 * tag from its comment metadata, then opens the picture stream (a numbered frame pattern for a
 * sequence). The two SliceStream objects each keep their own demuxer, so pictures and sound
 * advance independently even when both come from one .mkv. Each decoder is opened on the first
 * picture() or samples() call. picture() converts every decoded frame to RGBA at the tag's size,
 * samples() hands out 16-bit stereo from a partly used decoded frame, and error_ keeps the first
 * failure.
 */
#include "capture/SliceReader.h"

#include "capture/FfmpegCalls.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "capture/StreamEncoder.h"

namespace capture {

namespace {

// Why `path` cannot be read as a slice's file: missing, or no regular file (a FIFO is never
// opened: reading one would wait for a writer). Empty when it is a regular file.
std::string notAFile(const std::string& path) {
    // stat follows symbolic links, so a link to a regular file passes; a missing path gets its own
    // wording, any other stat failure the system's text for errno.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return errno == ENOENT ? "is missing" : std::strerror(errno);
    if (S_ISREG(st.st_mode)) return {};
    if (S_ISDIR(st.st_mode)) return "is a folder, not a slice's file";
    if (S_ISFIFO(st.st_mode)) return "is a FIFO, not a slice's file";
    if (S_ISSOCK(st.st_mode)) return "is a socket, not a slice's file";
    // Whatever type remains, such as a character or block device, falls here.
    return "is a device, not a slice's file";
}

}  // namespace

// Both free calls take the pointer's address and accept null, so a stream never opened or never
// given a decoder is released without checks.
SliceStream::~SliceStream() {
    avcodec_free_context(&decoder);
    avformat_close_input(&file);
}

bool SliceStream::open(const std::string& path, bool pattern, bool video, std::string& why) {
    AVDictionary* settings = nullptr;
    // A sequence's frames are numbered from 0, so the image2 demuxer is told to look for frame 0
    // first.
    if (pattern) av_dict_set(&settings, "start_number", "0", 0);
    const int status = avformat_open_input(&file, path.c_str(), pattern ? av_find_input_format("image2") : nullptr,
                                           &settings);
    // avformat_open_input consumes the options it recognises; whatever is left is freed here on
    // success and failure alike.
    av_dict_free(&settings);
    if (status < 0) {
        why = avErrorText(status);
        return false;
    }
    // With no wanted or related stream given, libavformat picks the best stream of that type; a
    // negative result means there is none.
    index = av_find_best_stream(file, video ? AVMEDIA_TYPE_VIDEO : AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (index < 0) why = video ? "no pictures in it" : "no sound in it";
    return index >= 0;
}

bool SliceStream::openDecoder(std::string& why) {
    // Needs a successful open(): index must name a stream of file.
    const AVCodecParameters* par = file->streams[index]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(par->codec_id);
    // The steps short-circuit, and one message covers a missing decoder, a failed parameter copy
    // or a failed open; a context already allocated stays in decoder for the destructor to free.
    decoder = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (!decoder || avcodec_parameters_to_context(decoder, par) < 0 || avcodec_open2(decoder, codec, nullptr) < 0) {
        why = "its stream cannot be decoded";
        return false;
    }
    return true;
}

bool SliceStream::next(AVPacket* packet) {
    // Packets of other streams are unreferenced and skipped; the end of the file and a read error
    // both stop the loop and return false.
    while (av_read_frame(file, packet) >= 0) {
        if (packet->stream_index == index) return true;
        av_packet_unref(packet);
    }
    return false;
}

// A failed allocation is not reported here; open() checks all three pointers and reports out of
// memory.
SliceReader::SliceReader() : packet_(av_packet_alloc()), frame_(av_frame_alloc()), soundFrame_(av_frame_alloc()) {}

SliceReader::~SliceReader() {
    av_packet_free(&packet_);
    av_frame_free(&frame_);
    av_frame_free(&soundFrame_);
    sws_freeContext(scaler_);
}

// Keeps only the first message, prefixed with the slice's name, so a later consequence never hides
// the cause; returning false lets callers write return fail(...).
bool SliceReader::fail(const std::string& why) {
    if (error_.empty()) error_ = name_ + ": " + why + ".";
    return false;
}

bool SliceReader::open(const std::string& name) {
    name_ = name;
    std::string why;
    if (!packet_ || !frame_ || !soundFrame_) return fail("out of memory");
    // chooseTarget decides from the name whether this is one .mkv or a picture sequence with a WAV
    // beside it.
    if (!chooseTarget(name, target_, why)) return fail(why);
    if (!target_.kind->lossless) return fail("not a slice: a slice is " + losslessKindsInWords());
    // The file that holds the sound holds the tag.
    const std::string& tagged = target_.sequence ? target_.audio : target_.video;
    const std::string tagFault = notAFile(tagged);
    if (!tagFault.empty()) return fail(tagged + " " + tagFault);
    // The tagged file is opened as sound and not as a pattern, so this same stream is the one
    // samples() later decodes.
    if (!audio_.open(tagged, false, false, why)) return fail(tagged + ": " + why);
    const AVDictionaryEntry* comment = av_dict_get(audio_.file->metadata, "comment", nullptr, 0);
    // The tag must parse and pass SliceTag::read's range checks; otherwise the file is taken for
    // something other than a slice.
    if (!comment || !tag_.read(comment->value)) return fail("not a slice of a capture (no slice tag in " + tagged + ")");
    // Frame 0 of a sequence must be a regular file before the pattern is opened, so a missing
    // frame gets a named message instead of the demuxer's; a slice of zero frames skips this
    // check.
    const std::string firstFrame = target_.sequence ? frameName(target_.video, 0) : std::string();
    if (target_.sequence && tag_.frames.count() > 0 && !notAFile(firstFrame).empty())
        return fail(firstFrame + " " + notAFile(firstFrame));
    // For a .mkv this opens the same file a second time, giving the pictures a read position of
    // their own.
    if (!video_.open(target_.video, target_.sequence, true, why)) return fail(target_.video + ": " + why);
    return true;
}

bool SliceReader::picture(uint8_t* rgba) {
    // The picture decoder opens on the first picture.
    if (!video_.decoder && !video_.openDecoder(error_)) return fail(error_);
    for (;;) {
        // EAGAIN means the decoder needs input, so a packet is fed; once the stream runs out a
        // null packet drains it, and the end of stream or any decode error returns false.
        const int got = avcodec_receive_frame(video_.decoder, frame_);
        if (got >= 0) break;
        if (got != AVERROR(EAGAIN)) return false;   // the end
        if (video_.next(packet_)) {
            avcodec_send_packet(video_.decoder, packet_);
            av_packet_unref(packet_);
        } else {
            avcodec_send_packet(video_.decoder, nullptr);
        }
    }
    // No scaling is done, so a frame must have the tag's size: a 400x300 frame under a 200x150 tag
    // is refused.
    if (frame_->width != tag_.width || frame_->height != tag_.height) {
        av_frame_unref(frame_);
        return fail("a picture of another size than its tag's");
    }
    // Source and target sizes are equal, so only the pixel format changes; point sampling and
    // bit-exact flags keep the output deterministic, and the cached context is reused while the
    // format stays the same.
    scaler_ = sws_getCachedContext(scaler_, frame_->width, frame_->height, AVPixelFormat(frame_->format),
                                   tag_.width, tag_.height, AV_PIX_FMT_RGBA, SWS_POINT | SWS_BITEXACT, nullptr,
                                   nullptr, nullptr);
    if (!scaler_) return fail("its pictures cannot be converted");
    // One packed plane, width·4 bytes a row (800 for a 200-pixel tag), written top row first.
    uint8_t* rows[1] = {rgba};
    const int strides[1] = {tag_.width * 4};
    sws_scale(scaler_, frame_->data, frame_->linesize, 0, frame_->height, rows, strides);
    av_frame_unref(frame_);
    return true;
}

bool SliceReader::decodeSound() {
    // Called only once the previous frame is used up; the read position in the new frame restarts
    // at 0.
    av_frame_unref(soundFrame_);
    soundTaken_ = 0;
    for (;;) {
        const int got = avcodec_receive_frame(audio_.decoder, soundFrame_);
        if (got >= 0) {
            // Only packed 16-bit stereo is accepted, because samples() copies straight from
            // data[0] as interleaved pairs.
            if (soundFrame_->format != AV_SAMPLE_FMT_S16 || soundFrame_->ch_layout.nb_channels != 2)
                return fail("its sound is not 16-bit stereo");
            return true;
        }
        if (got != AVERROR(EAGAIN)) return false;
        if (audio_.next(packet_)) {
            avcodec_send_packet(audio_.decoder, packet_);
            av_packet_unref(packet_);
        } else {
            avcodec_send_packet(audio_.decoder, nullptr);
        }
    }
}

int SliceReader::samples(int16_t* out, int count) {
    // The comma expression records why through fail() and returns 0 samples.
    if (!audio_.decoder && !audio_.openDecoder(error_)) return fail(error_), 0;
    int done = 0;
    while (done < count && !soundEnded_) {
        // A fresh soundFrame_ has 0 samples, so the first pass decodes; once soundEnded_ is set,
        // later calls return 0 without decoding again.
        if (soundTaken_ >= soundFrame_->nb_samples && !decodeSound()) {
            soundEnded_ = true;
            break;
        }
        // Takes what is left of the current frame, up to what was asked: asking for 1000 with 300
        // left copies 300, then the next frame is decoded for the other 700.
        const int n = std::min(count - done, soundFrame_->nb_samples - soundTaken_);
        // Positions count samples per channel, hence two int16 values each for stereo.
        const int16_t* from = reinterpret_cast<const int16_t*>(soundFrame_->data[0]) + soundTaken_ * 2;
        std::copy(from, from + n * 2, out + done * 2);
        soundTaken_ += n;
        done += n;
    }
    // Fewer than count means the sound ended or failed; error() is set only in the second case.
    return done;
}

}  // namespace capture
