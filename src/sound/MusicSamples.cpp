/*
 * Gives the show the tune's mono mix for any range of frames, decoded by a second decoder into a
 * ring of recent frames. read decodes on when the range lies just ahead, and jumps with startAt
 * when it lies behind what the ring holds or too far ahead. Every chunk is decoded from a seek to
 * its first frame, so a frame's value does not depend on how it was reached.
 */
#include "sound/MusicSamples.h"

#include <algorithm>

namespace sound {

bool MusicSamples::open(MusicKind kind, const char* path, unsigned offset, std::string& error) {
    close();
    if (kind == MusicKind::None) return false;
    const bool opened = kind == MusicKind::Module ? module_.open(path, error) : stream_.open(path, offset, error);
    if (!opened) return false;
    if (kind == MusicKind::Module) module_.noDither();
    kind_ = kind;
    startAt(0);
    return true;
}

void MusicSamples::close() {
    module_.close();
    stream_.close();
    kind_ = MusicKind::None;
    decoded_ = startedAt_ = 0;
}

void MusicSamples::read(int64_t first, int count, float* out) {
    if (count <= 0) return;
    if (!isOpen() || count > kMaxRead) {
        std::fill(out, out + count, 0.0f);
        return;
    }
    if (first < 0) {   // before the tune's start
        const int lead = int(std::min<int64_t>(count, -first));
        std::fill(out, out + lead, 0.0f);
        out += lead;
        count -= lead;
        first = 0;
        if (count == 0) return;
    }
    const int64_t end = first + count;
    // The oldest frame the ring still holds: at most kRing frames behind decoded_, and none before
    // the last jump; e.g. startedAt_ 0 and decoded_ 40000 keep frames 7232 on.
    const int64_t kept = decoded_ - std::min<int64_t>(kRing, decoded_ - startedAt_);
    if (first < kept || end - decoded_ > kPlayOnMax) startAt(first);
    decodeTo(end);
    for (int i = 0; i < count; ++i) out[i] = ring_[(first + i) % kRing];
}

// Decoding starts at the first frame of the chunk that holds `frame` (decodeTo renders on to it).
void MusicSamples::startAt(int64_t frame) {
    // Rounding down to a chunk boundary makes this seek land where decodeTo's own chunk seeks
    // land, so the samples match a play-through.
    frame -= frame % kChunk;
    seekTo(frame);
    decoded_ = startedAt_ = frame;
}

void MusicSamples::seekTo(int64_t frame) {
    if (kind_ == MusicKind::Module) module_.seekSeconds(double(frame) / kRate);
    else stream_.seekFrame(uint64_t(frame));
}

int MusicSamples::render(int16_t* out, int frames) {
    return kind_ == MusicKind::Module ? module_.render(out, frames) : stream_.render(out, frames);
}

void MusicSamples::decodeTo(int64_t end) {
    while (decoded_ < end) {
        int n = int(std::min<int64_t>(kBlock, end - decoded_));
        const int64_t chunkEnd = (decoded_ / kChunk + 1) * kChunk;
        // A block never crosses a chunk end, so the seek below falls exactly on the boundary.
        n = int(std::min<int64_t>(n, chunkEnd - decoded_));
        const int got = render(block_, n);
        for (int i = 0; i < n; ++i) {
            // Dividing the sum by 65536 averages the two channels into -1..1 (L = R = 16384 gives
            // 0.5); frames the decoder did not render, past the song's end, become silence.
            const float mono = i < got ? (float(block_[i * 2]) + float(block_[i * 2 + 1])) / 65536.0f : 0.0f;
            ring_[(decoded_ + i) % kRing] = mono;
        }
        decoded_ += n;
        if (decoded_ == chunkEnd) seekTo(decoded_);
    }
}

}  // namespace sound
