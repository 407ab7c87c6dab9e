// The table is filled before FfmpegCalls.h's defines take the names: this file looks the real
// symbols up by name.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

#define CAPTURE_FFMPEG_NO_DEFINES
#include "capture/FfmpegCalls.h"

namespace capture::ffmpeg {

namespace {

#define CAPTURE_SONAME(lib, major) "lib" lib ".so." AV_STRINGIFY(major)
// In the order they need each other: each is opened with what it needs already there.
const char* const kLibraries[] = {
    CAPTURE_SONAME("avutil", LIBAVUTIL_VERSION_MAJOR),         CAPTURE_SONAME("swresample", LIBSWRESAMPLE_VERSION_MAJOR),
    CAPTURE_SONAME("swscale", LIBSWSCALE_VERSION_MAJOR),       CAPTURE_SONAME("avcodec", LIBAVCODEC_VERSION_MAJOR),
    CAPTURE_SONAME("avformat", LIBAVFORMAT_VERSION_MAJOR),
};
#undef CAPTURE_SONAME
constexpr int kLibraryCount = int(sizeof kLibraries / sizeof kLibraries[0]);

struct Loaded {
    Calls calls;
    bool ok = false;
    std::string error;
};

void* symbol(void* const (&handles)[kLibraryCount], const char* name) {
    for (void* h : handles)
        if (void* s = dlsym(h, name)) return s;
    return nullptr;
}

Loaded open() {
    Loaded out;
    void* handles[kLibraryCount] = {};
    for (int i = 0; i < kLibraryCount; ++i) {
        handles[i] = dlopen(kLibraries[i], RTLD_NOW | RTLD_LOCAL);
        if (!handles[i]) {
            const char* why = dlerror();
            out.error = std::string("the capture needs FFmpeg's ") + kLibraries[i] + ": " + (why ? why : "not found");
            return out;   // the handles opened stay: the process may try no other way
        }
    }
#define CAPTURE_FFMPEG_LOOKUP(name)                                                           \
    out.calls.name = reinterpret_cast<decltype(out.calls.name)>(symbol(handles, #name));     \
    if (!out.calls.name) {                                                                    \
        out.error = "the capture needs FFmpeg's " #name ", which its libraries lack";         \
        return out;                                                                           \
    }
    CAPTURE_FFMPEG_CALLS(CAPTURE_FFMPEG_LOOKUP)
#undef CAPTURE_FFMPEG_LOOKUP
    out.ok = true;
    return out;
}

const Loaded& loaded() {
    static const Loaded once = open();
    return once;
}

}  // namespace

bool load(std::string& error) {
    if (loaded().ok) return true;
    error = loaded().error;
    return false;
}

const Calls& calls() {
    if (!loaded().ok) {   // a way into the capture that did not ask load() first: a fault of ours
        std::fprintf(stderr, "capture: %s\n", loaded().error.c_str());
        std::abort();
    }
    return loaded().calls;
}

}  // namespace capture::ffmpeg
