// The show's music decoded a second time, for what the show draws from it (the spectrum): the
// mono mix of any stretch of the tune, the same samples however the stretch was reached, by
// playing on or by a jump. It opens the file the player loaded with the player's own decoders
// (AudioSource.h) and is read on the main thread; the audio thread's decoders are never touched.
//
// The same samples for the same frames, whatever came before: the tune is decoded in chunks of
// a second of sound, each from a seek to its first frame, since a seek need not land on what
// playing through gives, but lands the same from anywhere: a module's (libopenmpt, without
// dither) a little apart from playing through it; a Vorbis stream's on the very samples, or
// on ones a Vorbis block late in some files (libsndfile 1.2's seek, its issue 885).
#pragma once

#include <cstdint>
#include <string>

#include "sound/AudioBackend.h"
#include "sound/AudioSource.h"
#include "sound/ZYL_SoundSys.h"

namespace sound {

class MusicSamples {
public:
    static constexpr int kRate = audio::kRate;   // the output's: both decoders render at it
    static constexpr int kMaxRead = 8192;   // frames one read may ask for

    bool open(MusicKind kind, const char* path, unsigned offset, std::string& error);
    void close();
    bool isOpen() const { return kind_ != MusicKind::None; }

    // Frames [first, first + count) of the tune as (left + right) / 2 in -1..1: silence before its
    // start and after its end, and for count over kMaxRead (not read).
    void read(int64_t first, int count, float* out);

private:
    static constexpr int kRing = 32768;            // frames kept behind the decoder
    static constexpr int64_t kChunk = kRate;       // a chunk: decoded from a seek to its start
    static constexpr int64_t kPlayOnMax = 16384;   // further ahead than this, a read jumps
    static constexpr int kBlock = 1024;

    void startAt(int64_t frame);
    void seekTo(int64_t frame);
    void decodeTo(int64_t end);
    int render(int16_t* out, int frames);

    MusicKind kind_ = MusicKind::None;
    audio::ModuleSource module_;
    audio::StreamSource stream_;
    int64_t decoded_ = 0;     // the frame the decoder renders next
    int64_t startedAt_ = 0;   // where it last jumped to: the ring holds nothing before
    float ring_[kRing] = {};
    int16_t block_[kBlock * 2] = {};
};

}  // namespace sound
