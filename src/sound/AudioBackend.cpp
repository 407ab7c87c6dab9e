#include "sound/AudioBackend.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/Log.h"
#include "platform/Platform.h"
#include "sound/AudioSource.h"
#include "sound/PositionTrail.h"
#include "sound/QuietAlsa.h"

namespace audio {

namespace {

constexpr int kSlots = 8;           // handles keep the slot in their low 4 bits
constexpr int kBlockFrames = 256;   // the mixer's step: a module's order is looked at this often
constexpr int kDeviceFrames = 1024; // about 23 ms of device buffer
constexpr double kFramesPerMs = kRate / 1000.0;

enum class State { Stopped, Playing, Ended };

struct Channel {
    uint32_t handle = 0;  // 0: the slot is free
    bool isModule = false;
    State state = State::Stopped;
    bool looping = false;
    uint32_t wraps = 0;          // times the mixer went back to the start
    uint64_t lastWrapFrame = 0;  // output frame of the latest of them
    uint64_t length = 0;  // bytes for a stream, orders for a module
    ModuleSource module;
    StreamSource stream;
    PositionTrail trail;
    PositionTrail tune;   // frames of sound from the tune's start, at each output frame
};

struct Output {
    bool initialised = false;
    bool started = false;
    SDL_AudioDeviceID device = 0;
    int bufferFrames = 0;
    uint64_t delivered = 0;
    double lastCallbackMs = 0;
    int lastCallbackFrames = 0;
    double silentBaseMs = 0;
    uint32_t generation = 0;
    Channel channels[kSlots];
    std::string error;
    TapFn tap = nullptr;
    void* tapUser = nullptr;
    ClockFn clock = nullptr;
    bool forceSilent = false;
    bool exactModuleSeeks = false;
    bool noticeGiven = false;
    int deviceOpenings = 0;
    QuietAlsa quietAlsa;

    ~Output() {
        if (device) SDL_CloseAudioDevice(device);  // the audio thread must not outlive the channels
    }
};

Output output;

// Held while the main thread touches what the audio thread uses; SDL holds the same lock around
// every callback. Without a device there is no audio thread and nothing to hold.
class DeviceLock {
public:
    DeviceLock() : device_(output.device) {
        if (device_) SDL_LockAudioDevice(device_);
    }
    ~DeviceLock() {
        if (device_) SDL_UnlockAudioDevice(device_);
    }
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;

private:
    SDL_AudioDeviceID device_;
};

Channel* find(uint32_t handle) {
    const int slot = int(handle & 0xF) - 1;
    if (handle == 0 || slot < 0 || slot >= kSlots) return nullptr;
    Channel& c = output.channels[slot];
    return c.handle == handle ? &c : nullptr;
}

bool atEnd(Channel& c) {
    return c.isModule ? c.module.ended() : c.stream.frame() >= c.stream.frames();
}

uint64_t tuneFrame(const Channel& c) { return c.isModule ? c.module.frame() : c.stream.frame(); }

void rewindSource(Channel& c) {
    if (c.isModule) c.module.seekSeconds(0);
    else c.stream.seekFrame(0);
}

int renderSource(Channel& c, int16_t* part, int frames, uint64_t startFrame) {
    c.tune.mark(startFrame, tuneFrame(c), 1);
    if (c.isModule) {
        c.trail.mark(startFrame, c.module.position(), 0);
        return c.module.render(part, frames);
    }
    c.trail.mark(startFrame, c.stream.frame() * kBytesPerFrame, kBytesPerFrame);
    return c.stream.render(part, frames);
}

// A looping channel goes on from its start in the same block: the end joins the start with no
// frame between them.
int renderChannel(Channel& c, int16_t* part, int frames, uint64_t startFrame) {
    int got = renderSource(c, part, frames, startFrame);
    while (c.looping && atEnd(c)) {
        const uint64_t seam = startFrame + uint64_t(got);
        if (c.wraps > 0 && c.lastWrapFrame == seam) break;  // it plays nothing from its start: let it end
        rewindSource(c);
        ++c.wraps;
        c.lastWrapFrame = seam;
        got += renderSource(c, part + got * 2, frames - got, seam);  // marks the new pass even when full
    }
    if (!atEnd(c)) return got;
    c.state = State::Ended;
    c.trail.mark(startFrame + uint64_t(got), c.length, 0);
    c.tune.mark(startFrame + uint64_t(got), tuneFrame(c), 0);
    return got;
}

void mixBlock(int16_t* dst, int frames, uint64_t startFrame) {
    int32_t sum[kBlockFrames * 2] = {};
    int16_t part[kBlockFrames * 2];
    for (Channel& c : output.channels) {
        if (c.handle == 0 || c.state != State::Playing) continue;
        const int got = renderChannel(c, part, frames, startFrame);
        for (int i = 0; i < got * 2; ++i) sum[i] += part[i];
    }
    for (int i = 0; i < frames * 2; ++i) dst[i] = int16_t(std::clamp(sum[i], -32768, 32767));
    if (output.tap) output.tap(dst, frames, output.tapUser);
}

bool anyPlaying() {
    for (const Channel& c : output.channels)
        if (c.handle != 0 && c.state == State::Playing) return true;
    return false;
}

void mixFrames(int16_t* dst, int frames) {
    for (int done = 0; done < frames;) {
        const int n = std::min(kBlockFrames, frames - done);
        mixBlock(dst + done * 2, n, output.delivered);
        output.delivered += uint64_t(n);
        done += n;
    }
}

void SDLCALL deviceCallback(void*, Uint8* bytes, int len) {
    output.lastCallbackMs = platform::tickMs();
    const int frames = len / kBytesPerFrame;
    mixFrames(reinterpret_cast<int16_t*>(bytes), frames);
    output.lastCallbackFrames = frames;
}

// The silent output: renders, and throws away, whatever the clock says has been played.
void pump() {
    if (output.device || !output.initialised || !output.started) return;
    const double due = (nowMs() - output.silentBaseMs) * kFramesPerMs;
    if (!(due > double(output.delivered))) return;
    const uint64_t target = uint64_t(due + 1e-6);
    static int16_t scratch[kBlockFrames * 2];
    while (output.delivered < target) {
        if (!anyPlaying()) {
            output.delivered = target;
            break;
        }
        const int n = int(std::min<uint64_t>(kBlockFrames, target - output.delivered));
        mixBlock(scratch, n, output.delivered);
        output.delivered += uint64_t(n);
    }
}

// The output frame being heard now. With a device, the latest callback's buffer is still
// playing: what of it the elapsed time has not yet used up is not heard yet.
uint64_t heardFrame() {
    if (!output.device) return output.delivered;
    const double playedMs = platform::tickMs() - output.lastCallbackMs;
    const int64_t played = std::max<int64_t>(0, int64_t(playedMs * kFramesPerMs));
    const int64_t queued = std::max<int64_t>(0, output.lastCallbackFrames - played);
    return output.delivered - uint64_t(std::min<int64_t>(queued, int64_t(output.delivered)));
}

void notice(const std::string& why) {
    if (output.noticeGiven) return;
    output.noticeGiven = true;
    platform::warn("sound", "no audio device (%s); the music plays silently on the system clock", why.c_str());
}

Channel* freeSlot(int& slot) {
    for (slot = 0; slot < kSlots; ++slot)
        if (output.channels[slot].handle == 0) return &output.channels[slot];
    output.error = "too many channels open";
    return nullptr;
}

uint32_t install(Channel& c, int slot, bool isModule, uint64_t length) {
    DeviceLock lock;
    ++output.generation;
    if ((output.generation << 4) == 0) output.generation = 1;
    c.isModule = isModule;
    c.length = length;
    c.state = State::Stopped;
    c.looping = false;
    c.wraps = 0;
    c.lastWrapFrame = 0;
    c.trail.reset(heardFrame(), 0);
    c.tune.reset(heardFrame(), 0);
    c.handle = (output.generation << 4) | uint32_t(slot + 1);
    return c.handle;
}

void rewind(Channel& c) {
    rewindSource(c);
    c.trail.mark(heardFrame(), 0, 0);
    c.tune.mark(heardFrame(), 0, 0);
}

// The two kinds of music differ only in how their decoder opens and what their length counts.
uint32_t load(const char* path, bool isModule, uint64_t offset) {
    init();
    pump();
    int slot = 0;
    Channel* c = freeSlot(slot);
    if (!c) return 0;
    if (!path) {
        output.error = "no file name";
        return 0;
    }
    if (isModule ? !c->module.open(path, output.error) : !c->stream.open(path, offset, output.error)) return 0;
    return install(*c, slot, isModule, isModule ? c->module.orders() : c->stream.frames() * kBytesPerFrame);
}

}  // namespace

bool init() {
    if (output.initialised) return output.device != 0;
    output.initialised = true;
    output.started = false;
    output.delivered = 0;
    output.lastCallbackMs = 0;
    output.lastCallbackFrames = 0;
    output.bufferFrames = 0;
    if (output.forceSilent) return false;
    output.quietAlsa.hush();  // its own lines on standard error would repeat what notice() says
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        notice(SDL_GetError());
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = kRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = kDeviceFrames;
    want.callback = deviceCallback;
    SDL_AudioSpec have{};
    output.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!output.device) {
        const std::string why = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        notice(why);
        return false;
    }
    ++output.deviceOpenings;
    output.bufferFrames = have.samples;
    return true;
}

bool hasDevice() { return output.device != 0; }

void start() {
    if (!output.initialised) init();
    if (output.started) return;
    output.started = true;
    if (output.device) SDL_PauseAudioDevice(output.device, 0);
    else output.silentBaseMs = nowMs() - double(output.delivered) / kFramesPerMs;
}

void shutdown() {
    if (output.device) {
        SDL_CloseAudioDevice(output.device);  // stops the audio thread
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        output.device = 0;
    }
    for (Channel& c : output.channels) {
        c.handle = 0;
        c.state = State::Stopped;
        c.module.close();
        c.stream.close();
    }
    output.quietAlsa.restore();
    output.initialised = false;
    output.started = false;
}

uint32_t musicLoad(const char* path) { return load(path, true, 0); }

uint32_t streamCreateFile(const char* path, uint64_t offset) { return load(path, false, offset); }

const char* lastError() { return output.error.c_str(); }

void channelFree(uint32_t channel) {
    pump();
    Channel* c = nullptr;
    {
        DeviceLock lock;
        c = find(channel);
        if (!c) return;
        c->handle = 0;
        c->state = State::Stopped;
    }
    c->module.close();  // out of the mixer's reach now
    c->stream.close();
}

void play(uint32_t channel, bool restart) {
    pump();
    DeviceLock lock;
    Channel* c = find(channel);
    if (!c) return;
    if (restart || c->state == State::Ended) rewind(*c);
    c->state = State::Playing;
}

void stop(uint32_t channel) {
    pump();
    DeviceLock lock;
    Channel* c = find(channel);
    if (!c || c->state != State::Playing) return;
    c->state = State::Stopped;
    // What is heard stands where it is from now on.
    const uint64_t heard = heardFrame();
    c->trail.mark(heard, c->trail.at(heard), 0);
    c->tune.mark(heard, c->tune.at(heard), 0);
}

void setLooping(uint32_t channel, bool on) {
    DeviceLock lock;
    if (Channel* c = find(channel)) c->looping = on;
}

uint32_t loopsHeard(uint32_t channel) {
    pump();
    DeviceLock lock;
    Channel* c = find(channel);
    if (!c || c->wraps == 0) return 0;
    return c->lastWrapFrame > heardFrame() ? c->wraps - 1 : c->wraps;
}

uint64_t position(uint32_t channel) {
    pump();
    DeviceLock lock;
    Channel* c = find(channel);
    return c ? c->trail.at(heardFrame()) : kNoPosition;
}

double tuneSeconds(uint32_t channel) {
    pump();
    DeviceLock lock;
    Channel* c = find(channel);
    return c ? double(c->tune.at(heardFrame())) / kRate : 0.0;
}

double lengthSeconds(uint32_t channel) {
    DeviceLock lock;
    Channel* c = find(channel);
    if (!c) return 0.0;
    return c->isModule ? c->module.durationSeconds() : double(c->stream.frames()) / kRate;
}

double moduleSecondsAtOrder(uint32_t channel, uint32_t order) {
    // The answer comes from a copy of the module the audio thread never touches: no lock, so
    // that working it out cannot hold up the sound.
    Channel* c = find(channel);
    return c && c->isModule ? c->module.secondsAtOrder(order) : 0.0;
}

bool moduleRowAt(uint32_t channel, double seconds, int& order, long& rowSinceStart) {
    // The same second copy as moduleSecondsAtOrder: no lock.
    Channel* c = find(channel);
    int32_t o = 0;
    int64_t r = 0;
    if (!c || !c->isModule || !c->module.rowAt(seconds, o, r)) return false;
    order = int(o);
    rowSinceStart = long(r);
    return true;
}

bool modulePlayedRowAt(uint32_t channel, double seconds, double& row) {
    // The same second copy as moduleSecondsAtOrder: no lock.
    Channel* c = find(channel);
    if (!c || !c->isModule) return false;
    row = c->module.playedRowAt(seconds);
    return true;
}

bool moduleSecondsAtPlayedRow(uint32_t channel, double row, double& seconds) {
    Channel* c = find(channel);
    if (!c || !c->isModule) return false;
    seconds = c->module.secondsAtPlayedRow(row);
    return true;
}

long moduleRowsBefore(uint32_t channel, int order) {
    // Made at open and never changed after: no lock.
    Channel* c = find(channel);
    return c && c->isModule ? long(c->module.rowsBefore(int32_t(order))) : 0;
}

uint64_t length(uint32_t channel) {
    DeviceLock lock;
    Channel* c = find(channel);
    return c ? c->length : kNoPosition;
}

void setPosition(uint32_t channel, uint64_t bytes) {
    pump();
    DeviceLock lock;
    Channel* c = find(channel);
    if (!c) return;
    uint64_t now = 0;
    bool atEnd = false;
    if (c->isModule) {
        if (output.exactModuleSeeks) c->module.noDither();   // its noise would differ after every seek
        c->module.seekSeconds(double(bytes) / (double(kRate) * kBytesPerFrame), output.exactModuleSeeks);
        atEnd = c->module.ended();
        now = c->module.position();
    } else {
        c->stream.seekFrame(bytes / kBytesPerFrame);
        atEnd = c->stream.frame() >= c->stream.frames();
        now = c->stream.frame() * kBytesPerFrame;
    }
    if (atEnd && c->state == State::Playing) c->state = State::Ended;
    if (!atEnd && c->state == State::Ended) c->state = State::Playing;
    c->trail.mark(heardFrame(), now, 0);
    c->tune.mark(heardFrame(), tuneFrame(*c), 0);
}

uint64_t secondsToBytes(uint32_t, double seconds) {
    if (!(seconds > 0)) return 0;
    const double frames = std::nearbyint(seconds * kRate);
    if (frames >= 1e15) return uint64_t(1e15) * kBytesPerFrame;
    return uint64_t(frames) * kBytesPerFrame;
}

double bytesToSeconds(uint32_t, uint64_t bytes) {
    return double(bytes) / (double(kRate) * kBytesPerFrame);
}

int playingChannels() {
    pump();
    DeviceLock lock;
    int n = 0;
    for (const Channel& c : output.channels)
        if (c.handle != 0 && c.state == State::Playing) ++n;
    return n;
}

double nowMs() { return output.clock ? output.clock() : platform::tickMs(); }

void setClock(ClockFn clock) { output.clock = clock; }
void forceSilent(bool on) { output.forceSilent = on; }

void exactModuleSeeks(bool on) { output.exactModuleSeeks = on; }
void resetNotices() { output.noticeGiven = false; }
int deviceOpenings() { return output.deviceOpenings; }

void setTap(TapFn tap, void* user) {
    DeviceLock lock;
    output.tap = tap;
    output.tapUser = user;
}

OutputStats outputStats(uint32_t channel) {
    pump();
    DeviceLock lock;
    OutputStats s;
    s.device = output.device != 0;
    s.bufferFrames = output.bufferFrames;
    s.deliveredFrames = output.delivered;
    s.heardFrames = heardFrame();
    s.lastCallbackMs = output.lastCallbackMs;
    s.lastCallbackFrames = output.lastCallbackFrames;
    if (Channel* c = find(channel)) s.decodedBytes = c->isModule ? 0 : c->stream.frame() * kBytesPerFrame;
    return s;
}

}  // namespace audio
