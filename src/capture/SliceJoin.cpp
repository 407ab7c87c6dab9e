/*
 * joinSlices checks in order: every slice opens and its tag agrees (checkSlices), the output name
 * parses, and the output is none of the slices by device and inode. It then picks one of two
 * writers. copyPackets muxes the slices' packets unchanged into a new Matroska file written
 * through FileIo's descriptor context, rebuilding each packet's timing from the whole capture's
 * frame and sample counts. encodeOnce reads decoded pictures and sound frame by frame and feeds
 * them to a VideoWriter. Both keep one running frame count for the progress line and the result,
 * and stop at the first error.
 */
#include "capture/SliceJoin.h"

#include "capture/FfmpegCalls.h"

#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "capture/FileIo.h"
#include "capture/ProgressLine.h"
#include "capture/SliceReader.h"
#include "capture/StreamEncoder.h"
#include "capture/VideoWriter.h"

namespace capture {

namespace {

using Slices = std::vector<std::unique_ptr<SliceReader>>;

// Every slice opened, its tag read, the tags of one capture, each slice once and none missing,
// each holding the frames its K gives. Sorted by K.
bool checkSlices(const std::vector<std::string>& names, Slices& slices, std::string& error) {
    // Each reader is stored before it is opened, so on failure `slices` still owns every reader
    // made so far. The first slice that cannot be opened stops the check with its reader's error.
    for (const std::string& name : names) {
        slices.push_back(std::make_unique<SliceReader>());
        if (!slices.back()->open(name)) {
            error = slices.back()->error();
            return false;
        }
    }
    // The sort is stable, so slices with the same K keep the order they were named in. A repeated
    // K then sits next to its twin, where the neighbour comparison below finds it.
    std::stable_sort(slices.begin(), slices.end(),
                     [](const auto& a, const auto& b) { return a->tag().part < b->tag().part; });
    // slices is not empty here: joinSlices refuses an empty list before calling this, and every
    // name was pushed above.
    const SliceTag& first = slices[0]->tag();
    for (size_t i = 0; i < slices.size(); ++i) {
        const SliceTag& t = slices[i]->tag();
        const std::string differs = t.mismatch(first);
        if (!differs.empty()) {
            error = slices[i]->name() + ": a slice of another capture than " + slices[0]->name() + " (" + differs + ").";
            return false;
        }
        if (i > 0 && t.part == slices[i - 1]->tag().part) {
            error = slices[i]->name() + ": slice " + std::to_string(t.part) + "/" + std::to_string(t.parts) +
                    " again, overlapping " + slices[i - 1]->name() + ".";
            return false;
        }
        // A slice must cover exactly the range sliceOf gives its K of N, so a slice cut with other
        // numbers is refused even when the rest of its tag agrees.
        const FrameRange own = sliceOf(t.whole, t.part, t.parts);
        if (t.frames.first != own.first || t.frames.end != own.end) {
            error = slices[i]->name() + ": frames " + std::to_string(t.frames.first) + "+" +
                    std::to_string(t.frames.count()) + ", but slice " + std::to_string(t.part) + "/" +
                    std::to_string(t.parts) + " is frames " + std::to_string(own.first) + "+" +
                    std::to_string(own.count()) + ".";
            return false;
        }
    }
    // With the list sorted and free of repeats, position k−1 must hold K = k. For parts 1, 2 and 4
    // of 4, k = 3 finds part 4 there and reports slice 3/4 missing; fewer slices than N fail the
    // size test.
    for (int k = 1; k <= first.parts; ++k)
        if (size_t(k) > slices.size() || slices[size_t(k) - 1]->tag().part != k) {
            error = "slice " + std::to_string(k) + "/" + std::to_string(first.parts) + " of " + first.show +
                    " is missing (" + std::to_string(slices.size()) + " slices given).";
            return false;
        }
    return true;
}

std::string shortText(const SliceReader& s, const char* what, int64_t got, int64_t wanted) {
    return s.name() + ": short, " + std::to_string(got) + " of its " + std::to_string(wanted) + " " + what + ".";
}

// FLAC's stream header names the length and the checksum of one slice's sound: the joined stream
// says its own length, and no checksum (allowed: all zeros).
void describeJoinedFlac(AVCodecParameters* par, int64_t samples) {
    // FLAC extradata is either the bare 34-byte STREAMINFO or the "fLaC" marker plus a 4-byte
    // block header before it. That gives an offset of 8 when the marker leads and at least 42
    // bytes are present.
    const int at = par->extradata_size >= 42 && std::equal(par->extradata, par->extradata + 4, "fLaC") ? 8 : 0;
    if (par->codec_id != AV_CODEC_ID_FLAC || par->extradata_size < at + 34) return;
    uint8_t* info = par->extradata + at;
    // STREAMINFO's total-sample count is 36 bits, big-endian. Its top 4 bits are the low nibble of
    // byte 13, whose high nibble belongs to the bits per sample; the other 32 bits are bytes 14 to
    // 17. For example, 0x100000005 samples gives nibble 1 and bytes 00 00 00 05.
    info[13] = uint8_t((info[13] & 0xF0) | ((samples >> 32) & 0x0F));
    for (int i = 0; i < 4; ++i) info[14 + i] = uint8_t(samples >> (24 - 8 * i));
    std::fill(info + 18, info + 34, uint8_t(0));
}

// The output's part, reserved and written through our descriptor (removed unless committed).
struct OutputFile {
    CaptureTarget target;
};

void closeOutput(AVFormatContext* file) {
    closeIo(file->pb);
    avformat_free_context(file);
}

// Packets copied from .mkv slices into one .mkv, timestamps rebased on the whole's frames and
// samples, every slice's counts checked.
bool copyPackets(const std::string& output, Slices& slices, ProgressLine* progress, JoinResult& result) {
    const SliceTag& tag = slices[0]->tag();
    OutputFile out;
    std::string why;
    if (!chooseTarget(output, out.target, why) || !reserveParts(out.target, why)) {
        result.error = "Cannot join into \"" + output + "\": " + why + ".";
        return false;
    }
    // Each failure is one `return fail(...)`; only the first message is kept.
    const auto fail = [&](const std::string& text) {
        if (result.error.empty()) result.error = text;
        return false;
    };
    AVFormatContext* file = nullptr;
    if (avformat_alloc_output_context2(&file, nullptr, "matroska", out.target.videoPart.c_str()) < 0 || !file)
        return fail("Cannot join into \"" + output + "\": no matroska muxer.");
    // From here every return flushes and frees the context's I/O and frees the muxer. closeIo on
    // an already closed, null pb returns at once, so the success path's own close below is not
    // repeated.
    const std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> owner(file, closeOutput);
    // BITEXACT keeps out data that varies by build, such as the muxer's version string. CUSTOM_IO
    // marks pb as the caller's, so FFmpeg does not close it.
    file->flags |= AVFMT_FLAG_BITEXACT | AVFMT_FLAG_CUSTOM_IO;
    const int64_t totalSamples = samplesBetween(tag.whole.first, tag.whole.end, tag.fps, tag.rate);
    AVStream* streams[2] = {};
    for (int s = 0; s < 2; ++s) {
        SliceStream& from = s == 0 ? slices[0]->pictures() : slices[0]->sound();
        streams[s] = avformat_new_stream(file, nullptr);
        if (!streams[s] || avcodec_parameters_copy(streams[s]->codecpar, from.file->streams[from.index]->codecpar) < 0)
            return fail("out of memory");
        streams[s]->codecpar->codec_tag = 0;
        // avformat_write_header may change these time bases. That is why packets are rescaled to
        // streams[s]->time_base when written, rather than assumed to be 1/fps or 1/rate.
        streams[s]->time_base = s == 0 ? AVRational{1, tag.fps} : AVRational{1, tag.rate};
    }
    // This must run before the header is written, since the header carries the extradata it edits.
    describeJoinedFlac(streams[1]->codecpar, totalSamples);
    file->pb = ioOnFile(out.target.videoFile->fd());
    if (!file->pb) return fail("out of memory");
    int status = avformat_write_header(file, nullptr);
    if (status < 0) return fail("Cannot join into \"" + output + "\": " + avErrorText(status) + ".");

    AVPacket* packet = av_packet_alloc();
    AVFrame* decoded = av_frame_alloc();
    const std::unique_ptr<AVPacket, void (*)(AVPacket*)> ownPacket(packet, [](AVPacket* p) { av_packet_free(&p); });
    const std::unique_ptr<AVFrame, void (*)(AVFrame*)> ownFrame(decoded, [](AVFrame* f) { av_frame_free(&f); });
    if (!packet || !decoded) return fail("out of memory");
    int64_t framesDone = 0;
    for (auto& slice : slices) {
        const SliceTag& t = slice->tag();
        SliceStream& pictures = slice->pictures();
        SliceStream& sound = slice->sound();
        const AVCodecParameters* par = pictures.file->streams[pictures.index]->codecpar;
        const AVCodecParameters* first = slices[0]->pictures().file->streams[slices[0]->pictures().index]->codecpar;
        // The header describes slice 0's pictures only. A slice coded with another codec, pixel
        // format, size or extradata would not decode under it, so it is refused.
        if (par->codec_id != first->codec_id || par->format != first->format || par->width != first->width ||
            par->height != first->height || par->extradata_size != first->extradata_size ||
            !std::equal(par->extradata, par->extradata + par->extradata_size, first->extradata))
            return fail(slice->name() + ": its pictures are coded otherwise than " + slices[0]->name() + "'s.");
        if (!sound.openDecoder(why)) return fail(slice->name() + ": " + why + ".");
        // Timestamps count from the whole capture's first frame. With the whole starting at frame
        // 100 and this slice at 250, frameBase is 150 and the slice's first picture gets pts 150.
        const int64_t frameBase = t.frames.first - tag.whole.first;
        const int64_t sampleBase = samplesBetween(tag.whole.first, t.frames.first, tag.fps, tag.rate);
        const int64_t samplesWanted = samplesBetween(t.frames.first, t.frames.end, tag.fps, tag.rate);
        int64_t frames = 0, samples = 0;
        // The pictures and the sound of the slice, each in its own order, interleaved by the muxer.
        bool morePictures = true, moreSound = true;
        while (morePictures || moreSound) {
            // A picture is taken when its stream's time is not ahead of the sound's: frames/fps ≤
            // samples/rate, cross-multiplied to stay in integers. At 30 fps and 48000 Hz, 1 frame
            // and 1600 samples gives 48000 ≤ 48000, so a picture; with 1000 samples, sound.
            const bool takePicture = morePictures && (!moreSound || frames * tag.rate <= samples * tag.fps);
            SliceStream& stream = takePicture ? pictures : sound;
            if (!stream.next(packet)) {
                (takePicture ? morePictures : moreSound) = false;
                continue;
            }
            if (takePicture) {
                if (++frames > t.frames.count()) return fail(slice->name() + ": more frames than its tag says.");
                // Picture timing is rebuilt from the count alone, and each picture lasts exactly
                // one frame.
                packet->pts = packet->dts = frameBase + frames - 1;
                packet->duration = 1;
                av_packet_rescale_ts(packet, AVRational{1, tag.fps}, streams[0]->time_base);
                packet->stream_index = 0;
                ++framesDone;
            if (progress) progress->update(framesDone);
            } else {
                // The packet's samples, counted by decoding it: the container's times are rounded.
                int count = 0;
                // A packet the decoder refuses counts 0 samples but is still written at the
                // running position. The slice then fails the sample total below.
                if (avcodec_send_packet(sound.decoder, packet) >= 0)
                    while (avcodec_receive_frame(sound.decoder, decoded) >= 0) {
                        count += decoded->nb_samples;
                        av_frame_unref(decoded);
                    }
                packet->pts = packet->dts = sampleBase + samples;
                packet->duration = count;
                samples += count;
                av_packet_rescale_ts(packet, AVRational{1, tag.rate}, streams[1]->time_base);
                packet->stream_index = 1;
            }
            packet->pos = -1;
            status = av_interleaved_write_frame(file, packet);
            if (status < 0) return fail("Cannot join into \"" + output + "\": " + avErrorText(status) + ".");
        }
        // Extra pictures are caught per packet. Too few pictures, or a sample count off from the
        // tag's range, is caught here once both streams are drained.
        if (frames < t.frames.count()) return fail(shortText(*slice, "frames", frames, t.frames.count()));
        if (samples != samplesWanted) return fail(shortText(*slice, "samples of sound", samples, samplesWanted));
    }
    status = av_write_trailer(file);
    // closeIo flushes the last buffered bytes and returns the context's error, which catches a
    // failed write the trailer's status may not show.
    if (status < 0 || closeIo(file->pb) < 0)
        return fail("Cannot join into \"" + output + "\": the file could not be written.");
    // Reached only when every packet, the trailer and the flush succeeded; any earlier return
    // leaves the output uncommitted.
    if (!out.target.videoFile->commit(why)) return fail("Cannot join into \"" + output + "\": " + why + ".");
    result.frames = framesDone;
    result.copied = true;
    result.written = out.target.video;
    return true;
}

// The slices decoded and encoded once, by the capture's writer, as a capture feeds it.
bool encodeOnce(const std::string& output, Slices& slices, ProgressLine* progress, JoinResult& result) {
    const SliceTag& tag = slices[0]->tag();
    VideoWriter writer;
    if (!writer.open(output, tag.width, tag.height, tag.fps, tag.rate, 2)) {
        result.error = writer.error();
        return false;
    }
    std::vector<uint8_t> picture(size_t(tag.width) * size_t(tag.height) * 4);
    // This holds interleaved two-channel samples: at 48000 Hz, 96002 values.
    std::vector<int16_t> sound(size_t(tag.rate) * 2 + 2);   // a frame's sound is at most a second
    int64_t framesDone = 0;
    for (auto& slice : slices) {
        const SliceTag& t = slice->tag();
        for (int64_t n = t.frames.first; n < t.frames.end; ++n) {
            if (!slice->picture(picture.data())) {
                result.error = slice->error().empty()
                                   ? shortText(*slice, "frames", n - t.frames.first, t.frames.count())
                                   : slice->error();
                return false;
            }
            // The frame's share of sound is read before anything is written for this frame, so a
            // short slice stops with none of that frame written.
            const int due = int(samplesBetween(n, n + 1, tag.fps, tag.rate));
            const int got = slice->samples(sound.data(), due);
            if (got < due) {
                const int64_t wanted = samplesBetween(t.frames.first, t.frames.end, tag.fps, tag.rate);
                result.error = shortText(*slice, "samples of sound",
                                         samplesBetween(t.frames.first, n, tag.fps, tag.rate) + got, wanted);
                return false;
            }
            if (!writer.writeFrame(picture.data(), false) || !writer.writeAudio(sound.data(), due)) {
                result.error = writer.error();
                return false;
            }
            ++framesDone;
            if (progress) progress->update(framesDone);
        }
        // One more picture after the tag's last frame means the slice holds more than its tag
        // says.
        if (slice->picture(picture.data())) {
            result.error = slice->name() + ": more frames than its tag says.";
            return false;
        }
    }
    if (!writer.finish()) {
        result.error = writer.error();
        return false;
    }
    result.frames = framesDone;
    result.written = writer.videoName();
    return true;
}

// The files a capture's name stands for: its single file, or its first frame and its sound.
std::vector<std::string> filesOf(const CaptureTarget& t) {
    if (!t.sequence) return {t.video};
    std::vector<std::string> names{frameName(t.video, 0)};
    if (!t.audio.empty()) names.push_back(t.audio);
    return names;
}

// The slice the output is (by device and inode: another spelling or a link does not hide it),
// which the join would replace while reading it; empty when it is none.
std::string sliceOutputIs(const CaptureTarget& output, const std::vector<std::string>& parts) {
    for (const std::string& out : filesOf(output)) {
        struct stat o {};
        // An output that does not exist yet cannot be a slice.
        if (::stat(out.c_str(), &o) != 0) continue;
        for (const std::string& part : parts) {
            CaptureTarget t;
            std::string why;
            if (!chooseTarget(part, t, why)) continue;
            for (const std::string& name : filesOf(t)) {
                struct stat p {};
                if (::stat(name.c_str(), &p) == 0 && p.st_dev == o.st_dev && p.st_ino == o.st_ino) return part;
            }
        }
    }
    return {};
}

}  // namespace

JoinResult joinSlices(const std::string& output, const std::vector<std::string>& parts, ProgressLine* progress) {
    JoinResult result;
    // This is set before any other FFmpeg call, so the libraries print only fatal errors.
    av_log_set_level(AV_LOG_FATAL);   // our own message says what went wrong
    Slices slices;
    if (parts.empty()) {
        result.error = "no slices to join.";
        return result;
    }
    if (!checkSlices(parts, slices, result.error)) return result;
    CaptureTarget target;
    std::string why;
    if (!chooseTarget(output, target, why)) {
        result.error = why;
        return result;
    }
    // This is checked after the slices pass and before anything is reserved, so a refusal leaves
    // every file as it was.
    const std::string same = sliceOutputIs(target, parts);
    if (!same.empty()) {
        result.error = "Cannot join into \"" + output + "\": it is the slice " + same +
                       ", which the join reads; name another output.";
        return result;
    }
    // Copying needs a single Matroska output and all-Matroska slices. A frame sequence, another
    // kind, or any other slice goes through the encoder.
    const bool copy = !target.sequence && std::string(target.kind->name) == "mkv" &&
                      std::all_of(slices.begin(), slices.end(), [](const auto& s) { return s->isMatroska(); });
    // The boolean is not needed here: each writer puts its message, or its frames and name, into
    // result.
    if (copy)
        copyPackets(output, slices, progress, result);
    else
        encodeOnce(output, slices, progress, result);
    return result;
}

}  // namespace capture
