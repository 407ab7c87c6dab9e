/*
 * Drives the back end's single music channel and keeps music time running on the system clock when
 * the file cannot be played. loadAndPlay opens the channel and records its length in endPosition.
 * update is polled to report the end, or to flag a loop in `restarted`, by comparing the channel's
 * position with that length. The module queries check onClock_, channel and kind first, so a
 * stream, a clock run or no music gets a fixed fallback instead of a back-end call. Seeking goes
 * through setPositionSeconds, which moves either the channel or the clock's zero.
 */
#include "sound/ZYL_SoundSys.h"

#include <algorithm>
#include <cmath>

#include "platform/Log.h"
#include "sound/AudioBackend.h"

MusicPlayer::MusicPlayer() : restarted(false) {}

// Releases nothing: the library is freed only through free().
MusicPlayer::~MusicPlayer() = default;

void MusicPlayer::loadAndPlay(MusicKind musicKind, const char* path, unsigned offset) {
    if (musicKind == MusicKind::None) return;
    // Both flags are cleared before the load, so neither carries into new music, even when the
    // load fails.
    restarted = false;
    paused_ = false;
    kind = musicKind;
    file = path ? path : "";
    fileOffset = offset;
    releaseChannel();  // a load without free would otherwise leave two channels playing
    audio::init();
    channel = kind == MusicKind::Module ? audio::musicLoad(path) : audio::streamCreateFile(path, offset);
    audio::start();
    // A failed load still leaves a running show: music time starts again from 0 on the clock.
    if (!channel) {
        runOnClock(path, 0.0f);
        return;
    }
    onClock_ = false;
    // Truncated to 32 bits; update and modulePosition compare positions against it to detect the
    // end.
    endPosition = uint32_t(audio::length(channel));
    loopsSeen_ = 0;
    audio::setLooping(channel, looping);
    audio::play(channel, false);
}

void MusicPlayer::free() {
    releaseChannel();
    onClock_ = false;
    paused_ = false;
}

void MusicPlayer::pause() {
    if (channel) audio::stop(channel);
    paused_ = true;
}

bool MusicPlayer::update() {
    if (onClock_ || channel == 0 || paused_) return false;  // no music, or silenced: no end
    audio::setLooping(channel, looping);  // `looping` is a public field: follow it
    const uint32_t position = uint32_t(audio::position(channel));
    // Without looping, the music has ended exactly when the position equals the length recorded at
    // load.
    if (!looping) return position == endPosition;
    const uint32_t loops = audio::loopsHeard(channel);
    // A change in the back end's loop count means a wrap was heard since the last poll, and it
    // sets `restarted` once per change.
    if (loops != loopsSeen_) {
        loopsSeen_ = loops;
        restarted = true;
    } else if (position == endPosition) {  // ended before looping was switched on
        restarted = true;
        audio::play(channel, false);  // an ended channel plays again from its start
    }
    return false;
}

void MusicPlayer::restartAt(float seconds) {
    restarted = false;
    if (channel) audio::play(channel, true);
    setPositionSeconds(seconds);
}

void MusicPlayer::setPositionSeconds(const float& seconds) {
    const float target = std::isfinite(seconds) ? std::max(0.0f, seconds) : 0.0f;
    if (onClock_) {
        // Moving the zero back by the target makes the elapsed clock time equal the target: at
        // 10000 ms now and 4 s asked, the zero becomes 6000 ms.
        clockZeroMs_ = audio::nowMs() - double(target) * 1000.0;
        return;
    }
    if (!channel) return;
    // Capped at 32 bits, the largest byte position handed to the back end.
    const uint64_t bytes = std::min<uint64_t>(audio::secondsToBytes(channel, target), 0xFFFFFFFFu);
    audio::setPosition(channel, bytes);
}

float MusicPlayer::musicTime() {
    if (onClock_) {
        const double t = std::max(0.0, (audio::nowMs() - clockZeroMs_) / 1000.0);
        return kind == MusicKind::Module ? float(std::floor(t)) : float(t);
    }
    if (!channel) return 0.0f;
    const uint64_t position = audio::position(channel);
    // A module's position packs its order into the low 16 bits, so music time is the order alone.
    if (kind == MusicKind::Module) return float(position & 0xFFFF);
    return float(audio::bytesToSeconds(channel, position & 0xFFFFFFFFu));
}

double MusicPlayer::playedSeconds() {
    if (onClock_) return std::max(0.0, (audio::nowMs() - clockZeroMs_) / 1000.0);
    return channel ? audio::tuneSeconds(channel) : 0.0;
}

double MusicPlayer::lengthSeconds() { return channel ? audio::lengthSeconds(channel) : 0.0; }

double MusicPlayer::secondsAtMusicTime(float musicTime) {
    const float t = std::isfinite(musicTime) ? std::max(0.0f, musicTime) : 0.0f;
    if (kind != MusicKind::Module || onClock_ || !channel) return double(t);
    // Rounded up: music time 2.3 seeks to where order 3 begins, and orders past 65535 are capped
    // at 65536.
    const double order = std::ceil(double(t));
    return audio::moduleSecondsAtOrder(channel, order >= 65536.0 ? 65536u : uint32_t(order));
}

void MusicPlayer::setPositionMusicTime(float musicTime) { setPositionSeconds(float(secondsAtMusicTime(musicTime))); }

bool MusicPlayer::modulePosition(int& order, int& row) {
    order = row = -1;
    if (onClock_ || !channel || kind != MusicKind::Module) return false;
    const uint64_t position = audio::position(channel);
    // A packed order at or past the length recorded at load counts as the module having ended.
    if (position == audio::kNoPosition || (position & 0xFFFF) >= endPosition) return false;
    order = int(position & 0xFFFF);
    // Bits 16 to 31 hold the row: position 0x00050003 gives order 3, row 5.
    row = int((position >> 16) & 0xFFFF);
    return true;
}

bool MusicPlayer::moduleRowAt(double seconds, int& order, long& row) {
    order = -1;
    row = -1;
    if (onClock_ || !channel || kind != MusicKind::Module) return false;
    if (audio::moduleRowAt(channel, seconds, order, row)) return true;
    // Reset again so a failed lookup leaves both at -1, whatever the call wrote into them.
    order = -1;
    row = -1;
    return false;
}

long MusicPlayer::rowsBeforeOrder(int order) {
    if (onClock_ || !channel || kind != MusicKind::Module) return 0;
    return audio::moduleRowsBefore(channel, order);
}

bool MusicPlayer::modulePlayedRowAt(double seconds, double& row) {
    if (onClock_ || !channel || kind != MusicKind::Module) return false;
    return audio::modulePlayedRowAt(channel, seconds, row);
}

bool MusicPlayer::moduleSecondsAtPlayedRow(double row, double& seconds) {
    if (onClock_ || !channel || kind != MusicKind::Module) return false;
    return audio::moduleSecondsAtPlayedRow(channel, row, seconds);
}

void MusicPlayer::setLooping(bool on) { looping = on; }

void MusicPlayer::releaseChannel() {
    if (channel) audio::channelFree(channel);
    // Zero is what every other method reads as no music loaded.
    channel = 0;
}

// The show goes on without its music: music time then follows the system clock (whole seconds
// standing in for order numbers when a module was asked for) and the music never ends.
void MusicPlayer::runOnClock(const char* path, float fromSeconds) {
    platform::warn("sound", "cannot play the music file \"%s\": %s; the show runs on the clock, without music",
                   path ? path : "(none)", audio::lastError());
    // With endPosition 0 and onClock_ set, update never reports an end and the module queries
    // fail.
    onClock_ = true;
    endPosition = 0;
    clockZeroMs_ = audio::nowMs() - double(fromSeconds) * 1000.0;
}
