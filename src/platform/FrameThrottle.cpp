#include "platform/FrameThrottle.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include "platform/Platform.h"

namespace platform {

namespace {

struct FenceCalls {
    PFNGLFENCESYNCPROC fence = nullptr;
    PFNGLCLIENTWAITSYNCPROC wait = nullptr;
    PFNGLDELETESYNCPROC remove = nullptr;
    bool present() const { return fence && wait && remove; }
};

const FenceCalls& fenceCalls() {
    static const FenceCalls calls = [] {
        FenceCalls c;
        c.fence = reinterpret_cast<PFNGLFENCESYNCPROC>(glProc("glFenceSync"));
        c.wait = reinterpret_cast<PFNGLCLIENTWAITSYNCPROC>(glProc("glClientWaitSync"));
        c.remove = reinterpret_cast<PFNGLDELETESYNCPROC>(glProc("glDeleteSync"));
        return c;
    }();
    return calls;
}

// A frame the driver has not finished within this is left to it (a hung driver does not hang us).
constexpr GLuint64 kWaitNs = 1000000000ull;

}  // namespace

void FrameThrottle::afterSwap() {
    const FenceCalls& gl = fenceCalls();
    if (!gl.present()) return;
    if (pending_) {
        GLsync previous = static_cast<GLsync>(pending_);
        gl.wait(previous, GL_SYNC_FLUSH_COMMANDS_BIT, kWaitNs);
        gl.remove(previous);
        ++waits_;
    }
    pending_ = gl.fence(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
}

}  // namespace platform
