/*
 * Draws the show into an off-screen framebuffer of the show's own size, then copies it into the
 * window, letterboxed to 4:3. The framebuffer entry points are looked up through platform::glProc
 * into the file-wide `gl` table. setup fails when one is missing or the framebuffer is incomplete,
 * and the show then draws straight into the window. Each frame is begin(), then the show's
 * drawing, then present(): the window is cleared black and the canvas is blitted into the box that
 * fitFourThree computes.
 */
#include "fx/Canvas.h"

#include <GL/glext.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <type_traits>

#include "platform/Log.h"
#include "platform/Platform.h"

namespace {

struct FramebufferCalls {
    PFNGLGENFRAMEBUFFERSPROC genFramebuffers = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer = nullptr;
    PFNGLGENRENDERBUFFERSPROC genRenderbuffers = nullptr;
    PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers = nullptr;
    PFNGLBINDRENDERBUFFERPROC bindRenderbuffer = nullptr;
    PFNGLRENDERBUFFERSTORAGEPROC renderbufferStorage = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus = nullptr;
    PFNGLBLITFRAMEBUFFERPROC blitFramebuffer = nullptr;

    bool load() {
        // A set blitFramebuffer, the last one looked up, is taken as a finished load. Until it is
        // set, each call looks up every name again.
        if (blitFramebuffer) return true;
        const auto get = [](auto& fn, const char* name) {
            // The generic lambda casts the looked-up address to the member's own pointer type.
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(platform::glProc(name));
            return fn != nullptr;
        };
        // Every one looked up, even after a miss: what is found is kept.
        const bool found[] = {
            get(genFramebuffers, "glGenFramebuffers"),
            get(deleteFramebuffers, "glDeleteFramebuffers"),
            get(bindFramebuffer, "glBindFramebuffer"),
            get(genRenderbuffers, "glGenRenderbuffers"),
            get(deleteRenderbuffers, "glDeleteRenderbuffers"),
            get(bindRenderbuffer, "glBindRenderbuffer"),
            get(renderbufferStorage, "glRenderbufferStorage"),
            get(framebufferRenderbuffer, "glFramebufferRenderbuffer"),
            get(checkFramebufferStatus, "glCheckFramebufferStatus"),
            get(blitFramebuffer, "glBlitFramebuffer"),
        };
        return std::all_of(std::begin(found), std::end(found), [](bool f) { return f; });
    }
};
FramebufferCalls gl;

}  // namespace

LetterBox fitFourThree(int windowWidth, int windowHeight) {
    LetterBox box;
    if (windowWidth <= 0 || windowHeight <= 0) return box;
    // The larger 4:3 rectangle that fits; integer arithmetic so 800 x 600 maps onto itself.
    if (int64_t(windowWidth) * 3 >= int64_t(windowHeight) * 4) {
        // Example: 1920 x 1080 gives 5760 >= 4320, so height is 1080, width is 1440, x is 240 and
        // y is 0. For 800 x 600, 2400 >= 2400 gives the window itself.
        box.height = windowHeight;
        box.width = int(int64_t(windowHeight) * 4 / 3);
    } else {
        box.width = windowWidth;
        box.height = int(int64_t(windowWidth) * 3 / 4);
    }
    box.x = (windowWidth - box.width) / 2;
    box.y = (windowHeight - box.height) / 2;
    return box;
}

bool Canvas::setup(int width, int height) {
    // Releasing first means a second setup replaces the earlier objects instead of keeping them
    // alongside.
    release();
    if (!gl.load()) {
        platform::warn("canvas", "the driver lacks framebuffer objects: the show is drawn unscaled");
        return false;
    }
    gl.genFramebuffers(1, &framebuffer_);
    gl.bindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    gl.genRenderbuffers(1, &colour_);
    gl.bindRenderbuffer(GL_RENDERBUFFER, colour_);
    gl.renderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
    // A 24-bit depth buffer is attached beside the colour, so drawing on the canvas can depth-test
    // as it does in the window.
    gl.genRenderbuffers(1, &depth_);
    gl.bindRenderbuffer(GL_RENDERBUFFER, depth_);
    gl.renderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    const GLenum status = gl.checkFramebufferStatus(GL_FRAMEBUFFER);
    // The window is bound again, so until begin() everything is drawn to the window.
    gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        platform::warn("canvas", "a picture of %d x %d cannot be made (status 0x%04X): the show is drawn unscaled",
                       width, height, unsigned(status));
        // release deletes the objects made so far and zeroes framebuffer_, so active() is false
        // afterwards.
        release();
        return false;
    }
    width_ = width;
    height_ = height;
    return true;
}

void Canvas::release() {
    if (!framebuffer_) return;
    // GL objects are deleted only while the window is open; otherwise their names are just
    // forgotten.
    if (platform::windowOpen()) {
        gl.deleteFramebuffers(1, &framebuffer_);
        gl.deleteRenderbuffers(1, &colour_);
        gl.deleteRenderbuffers(1, &depth_);
    }
    framebuffer_ = colour_ = depth_ = 0;
    width_ = height_ = 0;
}

void Canvas::begin() {
    if (!active()) return;
    gl.bindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    // The viewport is set to the canvas's size, because the window's viewport may differ.
    glViewport(0, 0, width_, height_);
}

void Canvas::present(int windowWidth, int windowHeight) {
    if (!active()) return;
    const LetterBox box = fitFourThree(windowWidth, windowHeight);
    gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
    // The bars: the whole window black, whatever scissor or mask the show left set.
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_SCISSOR_BIT);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // Popping the attributes restores the scissor, colour mask and clear colour the show had set.
    glPopAttrib();
    gl.bindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    gl.blitFramebuffer(0, 0, width_, height_, box.x, box.y, box.x + box.width, box.y + box.height,
                       GL_COLOR_BUFFER_BIT, (box.width == width_ && box.height == height_) ? GL_NEAREST : GL_LINEAR);
    gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
    // The full window becomes the viewport again for whatever is drawn after the show.
    glViewport(0, 0, windowWidth, windowHeight);
}
