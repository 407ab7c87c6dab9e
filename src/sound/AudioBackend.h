// The audio library behind the music player: one output (SDL, 44100 Hz, 16-bit stereo) that mixes
// tracker modules (libopenmpt) and sampled streams (libsndfile) on SDL's audio thread.
//
// Without an audio device it plays silently on the system clock: the decoders still advance by the
// elapsed time, so positions, ends and loops behave exactly as with a device.
//
// Positions follow what is heard: audio already handed to the device but still waiting in its
// buffer is not counted. A stream's position and length are bytes of its decoded 44.1 kHz 16-bit
// stereo data (4 bytes a frame, whatever the file's own rate); a module's position is its order
// number in the low 16 bits and its row in the high 16 bits, its length the number of orders, and
// once it has finished its position is exactly that length.
//
// Handles are 32-bit; 0 is never a channel. Every call comes from the main thread.
#pragma once

#include <cstdint>

namespace audio {

constexpr int kRate = 44100;
constexpr int kBytesPerFrame = 4;
constexpr uint64_t kNoPosition = ~uint64_t(0);  // what position queries return for a bad handle

// Opens the output on first use; it stays open, playing whatever channels there are, until
// shutdown(), so that loading and freeing music never makes a gap. True with a device; false when
// playing silently (everything still works, and no device is tried again before shutdown()).
bool init();
bool hasDevice();
// Starts the output (silent output: starts its clock).
void start();
// Releases every channel and closes the output (the end of the program; tests).
void shutdown();

// 0 on failure, with lastError() saying why.
uint32_t musicLoad(const char* path);
uint32_t streamCreateFile(const char* path, uint64_t offset);
const char* lastError();
void channelFree(uint32_t channel);

// Starts a channel. An ended channel, or any channel with `restart`, plays from its start.
void play(uint32_t channel, bool restart);
// Stops a playing channel where it is; play() goes on from there.
void stop(uint32_t channel);
// A looping channel plays again from its start the moment it ends, within the same mixed block,
// and never ends.
void setLooping(uint32_t channel, bool on);
// How many times a looping channel has gone back to its start, counting only what is heard.
uint32_t loopsHeard(uint32_t channel);
uint64_t position(uint32_t channel);
uint64_t length(uint32_t channel);
// Seconds of sound from the tune's start to what is heard now, counted in output frames: a
// module's clock (its position counts orders), and a stream's position in seconds.
double tuneSeconds(uint32_t channel);
// The tune's length in seconds, for both kinds.
double lengthSeconds(uint32_t channel);
// Where a module's order begins, in seconds of the song as it plays; 0 for a stream.
double moduleSecondsAtOrder(uint32_t channel, uint32_t order);
// The order and the row (counted from the song's start, every earlier order's rows included) a
// module plays at `seconds` of its song; false for a stream or past the song's end.
bool moduleRowAt(uint32_t channel, double seconds, int& order, long& rowSinceStart);
// A module's played row (with its fraction) at `seconds` of its song, and the seconds of a played
// row: ModuleSource::playedRowAt and its inverse; false for a stream.
bool modulePlayedRowAt(uint32_t channel, double seconds, double& row);
bool moduleSecondsAtPlayedRow(uint32_t channel, double row, double& seconds);
// The rows of a module's orders before `order`; 0 for a stream or out of range.
long moduleRowsBefore(uint32_t channel, int order);
// Bytes of the decoded output for both kinds; past the end means at the end.
void setPosition(uint32_t channel, uint64_t bytes);
uint64_t secondsToBytes(uint32_t channel, double seconds);
double bytesToSeconds(uint32_t channel, uint64_t bytes);
int playingChannels();

// Milliseconds of the clock the silent output runs on.
double nowMs();

// --- seams for tests and benchmarks ----------------------------------------------------------
// Replaces the silent output's clock (null: the system clock).
using ClockFn = double (*)();
void setClock(ClockFn clock);
// The next init() plays silently without trying a device, and says nothing about it.
void forceSilent(bool on);
// Seeks in a module play the tune from its start up to the time, unheard: slower, but every
// voice is then as a run leaves it, to the sample (a capture's slices join exactly); the module
// then plays without dither, whose noise would differ after every seek.
void exactModuleSeeks(bool on);
// Audio devices opened since the program started.
int deviceOpenings();
// Lets the "no audio device" notice be printed once more.
void resetNotices();
// Sees every mixed block; runs on the audio thread when there is a device.
using TapFn = void (*)(const int16_t* frames, int count, void* user);
void setTap(TapFn tap, void* user);

struct OutputStats {
    bool device = false;
    int bufferFrames = 0;           // size of the device buffer
    uint64_t deliveredFrames = 0;   // frames handed to the device (or the silent clock) so far
    uint64_t heardFrames = 0;       // of those, the ones already played
    double lastCallbackMs = 0;      // system clock at the latest device callback
    int lastCallbackFrames = 0;
    uint64_t decodedBytes = 0;      // a stream channel's decoder position (ahead of position())
};
OutputStats outputStats(uint32_t channel);

}  // namespace audio
