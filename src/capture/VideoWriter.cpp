/*
 * Writes a capture to one video file, or to a numbered picture sequence with an optional sound
 * file, through libavformat using custom I/O. open() picks the target, reserves the part files,
 * opens the muxers and encoders and writes the headers. writeFrame() converts RGBA into the
 * encoder's pixel format, and writeAudio() converts 16-bit interleaved sound into a FIFO that is
 * drained in frames of the encoder's size. finish() flushes everything and writes the trailers,
 * and only then gives the parts their final names, removing trailing frames of a longer earlier
 * sequence. Any failure keeps the first message and moves to Failed; abort() releases everything
 * and deletes the parts made, and destroying or reopening an unfinished writer aborts it.
 */
#include "capture/VideoWriter.h"

#include "capture/FfmpegCalls.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "capture/CaptureTarget.h"
#include "capture/FileIo.h"
#include "capture/StreamEncoder.h"

namespace capture {

namespace {

const int kConvertSamples = 4096;  // sound converted per step; larger writes go in pieces

// Closed holds nothing; Open accepts writes; Failed has its message recorded and refuses writes
// until finish() or abort() closes it.
enum class State { Closed, Open, Failed };

}  // namespace

struct VideoWriter::Impl {
    CaptureTarget target;
    std::string path;
    std::string error;
    State state = State::Closed;
    int width = 0, height = 0, channels = 0;
    // frames counts pictures sent; samplesIn counts per-channel samples accepted; samplesSent
    // counts samples given to the encoder and is the next sound pts.
    int64_t frames = 0, samplesIn = 0, samplesSent = 0;
    int64_t framesMade = 0;       // frame files the sequence's muxer created (ours to delete)
    int64_t olderRemoved = 0;     // frames of an earlier, longer sequence removed by finish()
    // Set only after the frames' folder was created here, so removeParts never tries a folder made
    // by someone else.
    bool madeFolder = false;
    bool partsReserved = false;   // the part names are ours: only then are they deleted
    // Set by closeNewFile when closing a frame file fails; checked after every frame and in
    // finish().
    bool frameWriteFailed = false;

    AVFormatContext* videoFile = nullptr;
    AVFormatContext* audioFile = nullptr;  // the same as videoFile unless the sound has a file of its own
    StreamEncoder video, audio;
    SwsContext* scaler = nullptr;
    // Two pictures in turn: an encoder may still hold the previous one when the next is drawn.
    AVFrame* pictures[2] = {};
    // The resampler turns interleaved S16 into the encoder's format, the FIFO holds converted
    // samples until a full encoder frame, converted is the output of one conversion step of
    // kConvertSamples, and sound is the frame handed to the encoder.
    SwrContext* resampler = nullptr;
    AVAudioFifo* fifo = nullptr;
    uint8_t** converted = nullptr;
    AVFrame* sound = nullptr;
    int soundFrameSize = 0;

    ~Impl() { release(); }

    // Keeps the first message, naming the path; later failures only set the state.
    bool fail(const std::string& why) {
        if (error.empty()) error = "Cannot capture to \"" + path + "\": " + why + ".";
        state = State::Failed;
        return false;
    }

    // What a muxer opens for writing (a sequence's frames) is created new in the frames' folder,
    // never over a file, and handed over as our descriptor.
    static int openNewFile(AVFormatContext* s, AVIOContext** pb, const char* url, int flags, AVDictionary** options);
    static int closeNewFile(AVFormatContext* s, AVIOContext* pb);
    bool openFile(AVFormatContext*& file, const char* muxer, const std::string& name, files::NewFile* into);
    bool placeFrames(std::string& why);
    void removeOlderFrames();
    bool openVideo(int fps);
    bool openAudio(int rate);
    bool sendSound(int count);
    bool closeFiles(bool complete);
    void removeParts();
    void release();
};

int VideoWriter::Impl::openNewFile(AVFormatContext* s, AVIOContext** pb, const char* url, int flags,
                                   AVDictionary**) {
    // openFile stores this Impl in opaque, which is how the static callbacks reach the writer.
    Impl& w = *static_cast<Impl*>(s->opaque);
    // Only writes are served, and only when the target has a frames folder; anything else gets
    // EPERM.
    if (!(flags & AVIO_FLAG_WRITE) || !w.target.frames) return AVERROR(EPERM);
    const int fd = w.target.frames->createNew(files::Folder::leafOf(url));
    // A negative descriptor leaves the cause in errno, passed back as an AVERROR.
    if (fd < 0) return AVERROR(errno);
    // Counted as soon as the file exists, so removeParts deletes it even if its writes fail later.
    ++w.framesMade;
    *pb = ioOnFile(fd);
    if (*pb) return 0;
    ::close(fd);
    return AVERROR(ENOMEM);
}

int VideoWriter::Impl::closeNewFile(AVFormatContext* s, AVIOContext* pb) {
    Impl& w = *static_cast<Impl*>(s->opaque);
    // The descriptor is fetched before its context is closed; the first error of the two is kept
    // and marks frameWriteFailed for writeFrame and finish() to see.
    const int fd = fileOfIo(pb);
    int status = closeIo(pb);
    if (::close(fd) != 0 && status >= 0) status = AVERROR(errno);
    if (status < 0) w.frameWriteFailed = true;
    return status;
}

bool VideoWriter::Impl::openFile(AVFormatContext*& file, const char* muxer, const std::string& name,
                                 files::NewFile* into) {
    // The muxer is named explicitly; the part name is the name its output is written under.
    int status = avformat_alloc_output_context2(&file, nullptr, muxer, name.c_str());
    if (status < 0 || !file) return fail("the " + std::string(muxer) + " container is missing");
    // With custom I/O the muxer opens no path itself: every file it asks for goes through
    // openNewFile.
    file->flags |= AVFMT_FLAG_BITEXACT | AVFMT_FLAG_CUSTOM_IO;
    file->opaque = this;
    file->io_open = openNewFile;
    file->io_close2 = closeNewFile;
    // A muxer that writes one file gets an I/O context on the descriptor already reserved in into;
    // a NOFILE muxer, such as a frame pattern, opens each file through io_open instead.
    if (!(file->oformat->flags & AVFMT_NOFILE)) {
        if (!into) return fail("no file was made for " + name);
        file->pb = ioOnFile(into->fd());
        if (!file->pb) return fail("out of memory");
    }
    return true;
}

bool VideoWriter::Impl::openVideo(int fps) {
    std::string why;
    const OutputKind& kind = *target.kind;
    if (!video.openVideo(videoFile, kind.videoCodec, kind.videoOptions, kind.pixelFormat, width, height, fps, why))
        return fail(why);
    AVCodecContext* c = video.context();
    // Both pictures get buffers in the encoder's format at the capture size.
    for (AVFrame*& picture : pictures) {
        picture = av_frame_alloc();
        if (!picture) return fail("out of memory");
        picture->format = c->pix_fmt;
        picture->width = width;
        picture->height = height;
        if (av_frame_get_buffer(picture, 0) < 0) return fail("out of memory");
    }
    // RGB to RGB is a plain reordering; to YUV the chroma is averaged.
    const bool yuv = c->pix_fmt == AV_PIX_FMT_YUV420P;
    // Same size in and out, so only the pixel format changes.
    scaler = sws_getContext(width, height, AV_PIX_FMT_RGBA, width, height, c->pix_fmt,
                            (yuv ? SWS_BILINEAR : SWS_POINT) | SWS_ACCURATE_RND | SWS_BITEXACT, nullptr, nullptr,
                            nullptr);
    if (!scaler) return fail("no conversion from RGBA to " + std::string(target.kind->pixelFormat));
    // Full-range input (1) is converted with BT.709 coefficients to limited MPEG range (0),
    // matching the tags set on the encoder; brightness 0 and contrast and saturation of 1<<16
    // leave the picture otherwise unchanged.
    if (yuv)
        sws_setColorspaceDetails(scaler, sws_getCoefficients(SWS_CS_DEFAULT), 1, sws_getCoefficients(SWS_CS_ITU709),
                                 0, 0, 1 << 16, 1 << 16);
    return true;
}

bool VideoWriter::Impl::openAudio(int rate) {
    std::string why;
    if (!audio.openAudio(audioFile, target.kind->audioCodec, rate, channels, why)) return fail(why);
    AVCodecContext* c = audio.context();
    // An encoder that takes any frame size, or reports none, is fed 1024 samples at a time; any
    // other gets exactly its frame_size.
    const bool anySize = (c->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) || c->frame_size <= 0;
    soundFrameSize = anySize ? 1024 : c->frame_size;
    AVChannelLayout layout{};
    av_channel_layout_default(&layout, channels);
    // Input and output rates are equal, so the resampler only changes sample format and layout.
    int status = swr_alloc_set_opts2(&resampler, &c->ch_layout, c->sample_fmt, rate, &layout, AV_SAMPLE_FMT_S16,
                                     rate, 0, nullptr);
    av_channel_layout_uninit(&layout);
    if (status < 0 || swr_init(resampler) < 0) return fail("no conversion of the sound");
    // Room for one full encoder frame plus one conversion step, the most writeAudio leaves in it
    // between drains.
    fifo = av_audio_fifo_alloc(c->sample_fmt, channels, soundFrameSize + kConvertSamples);
    sound = av_frame_alloc();
    if (!fifo || !sound ||
        av_samples_alloc_array_and_samples(&converted, nullptr, channels, kConvertSamples, c->sample_fmt, 0) < 0)
        return fail("out of memory");
    sound->format = c->sample_fmt;
    sound->sample_rate = rate;
    sound->nb_samples = soundFrameSize;
    av_channel_layout_copy(&sound->ch_layout, &c->ch_layout);
    if (av_frame_get_buffer(sound, 0) < 0) return fail("out of memory");
    return true;
}

bool VideoWriter::Impl::sendSound(int count) {
    // The encoder may still hold the previous buffer; make_writable gives a fresh one if so.
    if (av_frame_make_writable(sound) < 0) return fail("out of memory");
    sound->nb_samples = count;
    av_audio_fifo_read(fifo, reinterpret_cast<void**>(sound->data), count);
    const AVCodecContext* c = audio.context();
    const bool shortAllowed = c->codec->capabilities & (AV_CODEC_CAP_SMALL_LAST_FRAME | AV_CODEC_CAP_VARIABLE_FRAME_SIZE);
    // A short last frame is padded with silence when the encoder cannot take one: 300 left with a
    // frame of 1024 gets 724 silent samples, while pts and samplesSent count only the 300.
    if (count < soundFrameSize && !shortAllowed) {
        av_samples_set_silence(sound->data, count, soundFrameSize - count, channels, c->sample_fmt);
        sound->nb_samples = soundFrameSize;
    }
    // pts counts samples, matching the 1/rate time base.
    sound->pts = samplesSent;
    samplesSent += count;
    std::string why;
    // fail() returns false, so the result is send's success or the recorded failure.
    return audio.send(sound, why) || fail(why);
}

bool VideoWriter::Impl::closeFiles(bool complete) {
    std::string why;
    bool ok = true;
    // The flush order is remaining sound as a last frame, then a null frame to drain each encoder,
    // then the trailers; when not completing or already failed the files are only closed.
    if (complete && state == State::Open) {
        if (audio.isOpen() && av_audio_fifo_size(fifo) > 0) ok = sendSound(av_audio_fifo_size(fifo));
        if (ok && video.isOpen()) ok = video.send(nullptr, why) || fail(why);
        if (ok && audio.isOpen()) ok = audio.send(nullptr, why) || fail(why);
        if (ok) {
            int status = av_write_trailer(videoFile);
            if (status >= 0 && audioFile != videoFile) status = av_write_trailer(audioFile);
            if (status < 0) ok = fail(avErrorText(status));
        }
    }
    // The sound file comes first: when it is the video file it is only forgotten, so the shared
    // context is closed and freed once.
    for (AVFormatContext** file : {&audioFile, &videoFile}) {
        if (!*file) continue;
        if (file == &audioFile && audioFile == videoFile) {
            audioFile = nullptr;
            continue;
        }
        // A write error on close counts only when completing; on abort the parts are deleted
        // anyway.
        if (closeIo((*file)->pb) < 0 && complete) ok = fail("the file could not be written");
        avformat_free_context(*file);
        *file = nullptr;
    }
    return ok;
}

void VideoWriter::Impl::removeParts() {
    // Only names this writer reserved are deleted: frame files its muxer created, counted from 0
    // by framesMade.
    if (partsReserved && target.sequence && target.frames)
        for (int64_t i = 0; i < framesMade; ++i) target.frames->remove(files::Folder::leafOf(frameName(target.videoPart, i)));
    target.videoFile.reset();   // an uncommitted part is removed with it
    target.audioFile.reset();
    std::error_code ec;
    if (madeFolder) std::filesystem::remove(target.folderToMake, ec);  // only when empty
}

// Every frame's final name checked first (a link, a FIFO or a folder there is refused; a file
// of a frame's name is taken for an earlier capture's frame), then the frames renamed to them.
bool VideoWriter::Impl::placeFrames(std::string& why) {
    // Every name is checked before any rename, so a refusal leaves all frames under their part
    // names for removeParts.
    const files::Folder& folder = *target.frames;
    for (int64_t i = 0; i < frames; ++i) {
        const std::string name = frameName(target.video, i);
        const std::string refusal = folder.refusalAt(files::Folder::leafOf(name));
        if (!refusal.empty()) {
            why = name + " " + refusal + ", not a file";
            return false;
        }
    }
    // Part i is renamed onto final name i, over an earlier frame file of that name.
    for (int64_t i = 0; i < frames; ++i)
        if (!folder.replace(files::Folder::leafOf(frameName(target.videoPart, i)),
                            files::Folder::leafOf(frameName(target.video, i)), why))
            return false;
    return true;
}

// A sequence over an earlier, longer one of the same name: the earlier frames after the last new
// one would pass for part of it. Removed while they run on without a gap (regular files only).
void VideoWriter::Impl::removeOlderFrames() {
    const files::Folder& folder = *target.frames;
    // Starts at the first index after the new frames and stops at the first gap or entry that is
    // not a regular file: 20 new frames over 30 old remove frames 20…29.
    for (int64_t i = frames;; ++i) {
        const std::string leaf = files::Folder::leafOf(frameName(target.video, i));
        unsigned long long device = 0, inode = 0;
        // No identity means nothing of that name exists, the end of the older run.
        if (!folder.identity(leaf, device, inode) || !folder.refusalAt(leaf).empty()) return;
        folder.remove(leaf);
        ++olderRemoved;
    }
}

void VideoWriter::Impl::release() {
    // Files first, without trailers, then encoders, converters and buffers; every pointer is freed
    // through its address or nulled, so a second release does nothing.
    closeFiles(false);
    video.close();
    audio.close();
    sws_freeContext(scaler);
    scaler = nullptr;
    swr_free(&resampler);
    av_audio_fifo_free(fifo);
    fifo = nullptr;
    // converted[0] is the one block holding every channel's samples; it is freed before the
    // pointer array.
    if (converted) av_freep(&converted[0]);
    av_freep(&converted);
    for (AVFrame*& picture : pictures) av_frame_free(&picture);
    av_frame_free(&sound);
}

VideoWriter::VideoWriter() : impl_(std::make_unique<Impl>()) {}

VideoWriter::~VideoWriter() {
    // This calls the class's own abort(), not the C library's: an unfinished writer releases its
    // files and deletes its parts.
    if (impl_->state != State::Closed) abort();
}

bool VideoWriter::open(const std::string& path, int width, int height, int fps, int audioSampleRate, int channels) {
    if (impl_->state != State::Closed) abort();
    // A fresh Impl, so nothing carries over from an earlier capture.
    impl_ = std::make_unique<Impl>();
    if (start(path, width, height, fps, audioSampleRate, channels)) return true;
    abort();  // keeps the message, deletes whatever was begun
    return false;
}

bool VideoWriter::start(const std::string& path, int width, int height, int fps, int audioSampleRate, int channels) {
    Impl& w = *impl_;
    w.path = path;
    // Open from the start, so fail() and abort() clean up whatever start() reaches.
    w.state = State::Open;
    av_log_set_level(AV_LOG_FATAL);  // our own message says what went wrong
    std::string why;
    if (!chooseTarget(path, w.target, why)) {
        // Set without fail(), so chooseTarget's message stands without the path prefix.
        w.error = why;
        w.state = State::Failed;
        return false;
    }
    // Channels must be 1…8; a rate of 0 means no sound.
    if (width <= 0 || height <= 0 || fps <= 0 || audioSampleRate < 0 || channels < 1 || channels > 8)
        return w.fail("bad picture size, frame rate or sound format");
    if (w.target.kind->evenSize && (width % 2 || height % 2))
        return w.fail(std::string(w.target.kind->videoCodec) + " needs an even width and height, not " +
                      std::to_string(width) + "x" + std::to_string(height));
    w.width = width;
    w.height = height;
    w.channels = channels;
    if (audioSampleRate == 0) {  // a silent sequence has no sound file
        w.target.audio.clear();
        w.target.audioPart.clear();
    }
    if (!w.target.folderToMake.empty()) {
        std::error_code ec;
        // madeFolder is set only after a successful creation.
        if (!std::filesystem::create_directory(w.target.folderToMake, ec)) return w.fail(ec.message());
        w.madeFolder = true;
    }
    if (!reserveParts(w.target, why)) return w.fail(why);
    // From here removeParts may delete the part names.
    w.partsReserved = true;
    const OutputKind& kind = *w.target.kind;
    if (!w.openFile(w.videoFile, kind.muxer, w.target.videoPart, w.target.videoFile.get())) return false;
    // One container holds both streams unless the kind has a sound muxer of its own.
    w.audioFile = w.videoFile;
    if (audioSampleRate > 0 && kind.audioMuxer &&
        !w.openFile(w.audioFile, kind.audioMuxer, w.target.audioPart, w.target.audioFile.get()))
        return false;
    if (!w.openVideo(fps) || (audioSampleRate > 0 && !w.openAudio(audioSampleRate))) return false;

    // The comment goes into the file holding the sound, where SliceReader looks for the slice tag.
    if (!comment_.empty()) av_dict_set(&w.audioFile->metadata, "comment", comment_.c_str(), 0);
    AVDictionary* settings = nullptr;
    av_dict_set(&settings, "start_number", "0", 0);  // frame files are numbered by frame index
    // The options go to the picture muxer only; with start_number 0, frame file n holds picture n.
    int status = avformat_write_header(w.videoFile, &settings);
    av_dict_free(&settings);
    if (status >= 0 && w.audioFile != w.videoFile) status = avformat_write_header(w.audioFile, nullptr);
    if (status < 0) return w.fail(avErrorText(status));
    return true;
}

bool VideoWriter::writeFrame(const uint8_t* rgba, bool bottomUp) {
    Impl& w = *impl_;
    if (w.state != State::Open) return false;
    // Buffers alternate by the frame's parity.
    AVFrame* picture = w.pictures[w.frames % 2];
    if (av_frame_make_writable(picture) < 0) return w.fail("out of memory");
    const int stride = w.width * 4;
    // A bottom-up image is read from its last row with a negative stride so it comes out top row
    // first: 200x150 starts at row 149, byte 149·800, stride −800.
    const uint8_t* rows[1] = {bottomUp ? rgba + size_t(w.height - 1) * size_t(stride) : rgba};
    const int strides[1] = {bottomUp ? -stride : stride};
    sws_scale(w.scaler, rows, strides, 0, w.height, picture->data, picture->linesize);
    // pts is the frame index in the 1/fps time base.
    picture->pts = w.frames;
    std::string why;
    if (!w.video.send(picture, why)) return w.fail(why);
    // A frame file closed during this send may have failed; the frame is not counted then.
    if (w.frameWriteFailed) return w.fail("a frame could not be written");
    ++w.frames;
    return true;
}

bool VideoWriter::writeAudio(const int16_t* interleaved, int frames) {
    Impl& w = *impl_;
    if (w.state != State::Open) return false;
    // Without an audio stream, sound is accepted and dropped.
    if (!w.audio.isOpen()) return true;
    while (frames > 0) {
        // Pieces of at most kConvertSamples, the size of the converted buffer.
        const int count = std::min(frames, kConvertSamples);
        const uint8_t* input[1] = {reinterpret_cast<const uint8_t*>(interleaved)};
        const int got = swr_convert(w.resampler, w.converted, kConvertSamples, input, count);
        if (got < 0 || av_audio_fifo_write(w.fifo, reinterpret_cast<void**>(w.converted), got) < got)
            return w.fail("the sound could not be converted");
        // samplesIn counts what the resampler produced.
        w.samplesIn += got;
        interleaved += size_t(count) * size_t(w.channels);
        frames -= count;
        // Full frames go out as soon as they are buffered; the rest waits for more sound or for
        // finish().
        while (av_audio_fifo_size(w.fifo) >= w.soundFrameSize)
            if (!w.sendSound(w.soundFrameSize)) return false;
    }
    return true;
}

bool VideoWriter::finish() {
    Impl& w = *impl_;
    if (w.state == State::Closed) return false;
    // A Failed writer, a failed flush or a frame file that failed to close all end in abort(),
    // which deletes the parts.
    if (w.state == State::Failed || !w.closeFiles(true) || (w.frameWriteFailed && !w.fail("a frame could not be written"))) {
        abort();
        return false;
    }
    std::string why;
    // A sequence renames its frames and commits its WAV if there is one; a single file commits its
    // part.
    const bool named = w.target.sequence
                           ? w.placeFrames(why) && (!w.target.audioFile || w.target.audioFile->commit(why))
                           : w.target.videoFile->commit(why);
    if (!named) {
        w.fail(why);
        abort();
        return false;
    }
    // Runs only after the new frames hold their names.
    if (w.target.sequence) w.removeOlderFrames();
    // The parts are not removed on success, because they now carry their final names.
    w.release();
    w.state = State::Closed;
    return true;
}

void VideoWriter::abort() {
    Impl& w = *impl_;
    // Does nothing once closed, so destroying a finished writer is harmless.
    if (w.state == State::Closed) return;
    w.release();
    w.removeParts();
    w.state = State::Closed;
}

const std::string& VideoWriter::error() const { return impl_->error; }
// These counters stay readable after finish(), since release() leaves them as they are.
int64_t VideoWriter::olderFramesRemoved() const { return impl_->olderRemoved; }
int64_t VideoWriter::framesWritten() const { return impl_->frames; }
int64_t VideoWriter::samplesWritten() const { return impl_->samplesIn; }
const std::string& VideoWriter::videoName() const { return impl_->target.video; }
const std::string& VideoWriter::audioName() const { return impl_->target.audio; }

}  // namespace capture
