// A layer's off-screen surface. The target draws in a GL context apart from the window's (one
// for every target: the platform's capture context), so whatever a capture (or the scene drawn
// into it) sets stays there and never reaches the window's drawing; only the texture, shared by
// name with the window's context, crosses over.
#include "fx/RenderTarget.h"
#include "fx/OrthoPass.h"

#include <GL/glext.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/Platform.h"
#include "platform/StartupTimes.h"

namespace {

// The framebuffer-object entry points, looked up at run time. One table for the process;
// every set-up fills it again.
struct FramebufferProcs {
    PFNGLGENFRAMEBUFFERSPROC genFramebuffers;
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer;
    PFNGLGENRENDERBUFFERSPROC genRenderbuffers;
    PFNGLBINDRENDERBUFFERPROC bindRenderbuffer;
    PFNGLRENDERBUFFERSTORAGEPROC renderbufferStorage;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus;
    PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers;
    PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers;
};
FramebufferProcs fbo{};

constexpr int kProcCount = 9;
const char* const kProcNames[kProcCount] = {
    "glGenFramebuffers",   "glBindFramebuffer",     "glFramebufferRenderbuffer",
    "glGenRenderbuffers",  "glBindRenderbuffer",    "glRenderbufferStorage",
    "glCheckFramebufferStatus", "glDeleteRenderbuffers", "glDeleteFramebuffers",
};

RenderTarget::ProcLoader procLoader = platform::glProc;

const char* const kSetupFailureText =
    "Error while Building RenderToTexture Artifacts : \n"
    "A Grapchics card with OpenGL ICD 1.2 Support is REQUIRED! and \n"
    "Consider Update your system to the LASTEST DRIVERS\n"
    "Please report this problem to the makers, together with the messages the program printed "
    "on standard error.\n"
    "We are sorry for the inconvenience.";

[[noreturn]] void failSetup() {
    platform::messageBox(kSetupFailureText, "Critical Error", platform::Buttons::Ok,
                         platform::Icon::Information);
    platform::exitProcess(-1);
}

// Fills the table in order; the first missing entry point is fatal.
void fetchProcs() {
    void* found[kProcCount] = {};
    for (int i = 0; i < kProcCount; ++i) {
        found[i] = procLoader(kProcNames[i]);
        if (!found[i]) {
            std::fprintf(stderr, "render target: the GL entry point %s is missing\n", kProcNames[i]);
            char text[96];
            std::snprintf(text, sizeof text, "%s Error!", kProcNames[i]);
            platform::messageBox(text, "Critical Error!", platform::Buttons::Ok,
                                 platform::Icon::Information);
            failSetup();
        }
    }
    fbo.genFramebuffers = reinterpret_cast<PFNGLGENFRAMEBUFFERSPROC>(found[0]);
    fbo.bindFramebuffer = reinterpret_cast<PFNGLBINDFRAMEBUFFERPROC>(found[1]);
    fbo.framebufferRenderbuffer = reinterpret_cast<PFNGLFRAMEBUFFERRENDERBUFFERPROC>(found[2]);
    fbo.genRenderbuffers = reinterpret_cast<PFNGLGENRENDERBUFFERSPROC>(found[3]);
    fbo.bindRenderbuffer = reinterpret_cast<PFNGLBINDRENDERBUFFERPROC>(found[4]);
    fbo.renderbufferStorage = reinterpret_cast<PFNGLRENDERBUFFERSTORAGEPROC>(found[5]);
    fbo.checkFramebufferStatus = reinterpret_cast<PFNGLCHECKFRAMEBUFFERSTATUSPROC>(found[6]);
    fbo.deleteRenderbuffers = reinterpret_cast<PFNGLDELETERENDERBUFFERSPROC>(found[7]);
    fbo.deleteFramebuffers = reinterpret_cast<PFNGLDELETEFRAMEBUFFERSPROC>(found[8]);
}

bool hasExtension(const char* name) {
    const char* all = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!all) return false;
    const std::size_t length = std::strlen(name);
    for (const char* p = std::strstr(all, name); p; p = std::strstr(p + 1, name)) {
        const bool startsWord = p == all || p[-1] == ' ';
        const bool endsWord = p[length] == ' ' || p[length] == '\0';
        if (startsWord && endsWord) return true;
    }
    return false;
}

// Float to int toward zero; NaN and values out of int's range give 0 rather than undefined.
int truncateToInt(float v) {
    if (!(v > -2147483520.0f && v < 2147483520.0f)) return 0;
    return static_cast<int>(v);
}

}  // namespace

void RenderTarget::setProcLoader(ProcLoader loader) {
    procLoader = loader ? loader : platform::glProc;
}

RenderTarget::RenderTarget() { resetPassSettings(); }

RenderTarget::~RenderTarget() { release(); }

void RenderTarget::setup(int width, int height, int viewportWidth, int viewportHeight) {
    const startup_times::Span timed(startup_times::Stage::Layers);
    release();  // a second set-up without a release would otherwise leak the first surface
    enabled_ = false;
    created_ = false;
    resetPassSettings();
    opacity_ = 0.6f;
    viewportX_ = 0;
    viewportY_ = 0;
    viewportWidth_ = viewportWidth;
    viewportHeight_ = viewportHeight;
    textureWidth_ = width;
    textureHeight_ = height;
    // The window's context, which captures always return to.
    mainContext_ = platform::mainContext();

    fetchProcs();
    if (!mainContext_ || !platform::currentContext()) {
        std::fprintf(stderr, "render target: set-up needs the window's GL context to be current\n");
        failSetup();
    }

    // A size the card cannot hold is refused here, before anything is made.
    GLint maxTexture = 0, maxRenderbuffer = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxRenderbuffer);
    const int limit = maxTexture < maxRenderbuffer ? maxTexture : maxRenderbuffer;
    if (width <= 0 || height <= 0 || width > limit || height > limit) {
        std::fprintf(stderr,
                     "render target: a layer of %d x %d pixels cannot be made (1 to %d on a side); "
                     "the layer stays off\n",
                     width, height, limit);
        textureWidth_ = textureHeight_ = 0;
        return;
    }

    if (!createSurface()) failSetup();
    created_ = true;
}

bool RenderTarget::createSurface() {
    context_ = platform::captureContext();
    if (!context_) {
        std::fprintf(stderr, "render target: no GL context could be made for the layer\n");
        return false;
    }
    if (!platform::makeCurrent(context_)) {
        std::fprintf(stderr, "render target: the layer's GL context cannot be made current\n");
        return false;
    }
    fbo.genFramebuffers(1, &framebuffer_);
    fbo.bindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    fbo.genRenderbuffers(1, &colourBuffer_);
    fbo.bindRenderbuffer(GL_RENDERBUFFER, colourBuffer_);
    fbo.renderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, textureWidth_, textureHeight_);
    fbo.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colourBuffer_);
    fbo.genRenderbuffers(1, &depthBuffer_);
    fbo.bindRenderbuffer(GL_RENDERBUFFER, depthBuffer_);
    fbo.renderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, textureWidth_, textureHeight_);
    fbo.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer_);
    const GLenum status = fbo.checkFramebufferStatus(GL_FRAMEBUFFER);
    if (status == GL_FRAMEBUFFER_COMPLETE) {
        glDrawBuffer(GL_COLOR_ATTACHMENT0);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glViewport(0, 0, textureWidth_, textureHeight_);
        // A defined start rather than whatever the driver leaves; captures never clear it again.
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    platform::makeCurrent(mainContext_);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        std::fprintf(stderr, "render target: framebuffer of %d x %d incomplete (status 0x%04X)\n",
                     textureWidth_, textureHeight_, unsigned(status));
        return false;
    }

    // The texture, made in the window's context; the target's context sees it by name.
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, textureWidth_, textureHeight_, 0, GL_RGB,
                 GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (hasExtension("GL_EXT_texture_filter_anisotropic")) {
        GLfloat maxAnisotropy = 1.0f;
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maxAnisotropy);
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, maxAnisotropy);
    }
    return true;
}

void RenderTarget::release() {
    // Names are freed only while the contexts they belong to are alive: once the window (and
    // with it the share group) is gone there is nothing left to free.
    void* window = platform::mainContext();
    if (created_ && window && window == mainContext_) {
        void* previous = platform::currentContext();
        if (!previous || previous == context_) previous = window;
        if (platform::makeCurrent(context_)) {
            fbo.bindFramebuffer(GL_FRAMEBUFFER, 0);
            fbo.deleteFramebuffers(1, &framebuffer_);
            fbo.deleteRenderbuffers(1, &colourBuffer_);
            fbo.deleteRenderbuffers(1, &depthBuffer_);
        }
        platform::makeCurrent(previous);
        glDeleteTextures(1, &texture_);
    }
    created_ = false;
    context_ = nullptr;
    framebuffer_ = colourBuffer_ = depthBuffer_ = 0;
    texture_ = 0;
}

void RenderTarget::beginCapture() {
    if (!active()) return;
    platform::makeCurrent(context_);
    fbo.bindFramebuffer(GL_FRAMEBUFFER, framebuffer_);  // in case the scene bound another
    glClear(GL_DEPTH_BUFFER_BIT);
    drawnSinceFill_ = true;
    runPersistenceFade();
}

void RenderTarget::endCapture() {
    if (!active()) return;
    if (radialEnabled_) runRadialTrail();
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 0, 0, textureWidth_, textureHeight_, 0);
    // The window's context draws this texture next: the copy must be submitted before then.
    glFlush();
}

void RenderTarget::fillImage(float level) {
    if (!created_) return;
    platform::makeCurrent(context_);
    fbo.bindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    drawnSinceFill_ = false;
    glClearColor(level, level, level, level);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 0, 0, textureWidth_, textureHeight_, 0);
    glFlush();
    platform::makeCurrent(mainContext_);
}

void RenderTarget::appendImage(std::vector<unsigned char>& out) const {
    if (!created_) return;
    // The texture is the surface's copy after each frame (and after a fill): what the next
    // frame's fade starts from.
    const size_t at = out.size();
    out.resize(at + size_t(textureWidth_) * size_t(textureHeight_) * 4);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, out.data() + at);
}

RenderTarget::PassSettings RenderTarget::passSettings() const {
    return {opacity_, fadeAlpha_, fadeSourceIndex_, fadeDestIndex_, radialEnabled_, radialPasses_, radialStep_,
            radialDecay_};
}

void RenderTarget::setPassSettings(const PassSettings& s) {
    opacity_ = s.opacity;
    fadeAlpha_ = s.fadeAlpha;
    fadeSourceIndex_ = s.fadeSourceIndex;
    fadeDestIndex_ = s.fadeDestIndex;
    radialEnabled_ = s.radialEnabled;
    radialPasses_ = s.radialPasses;
    radialStep_ = s.radialStep;
    radialDecay_ = s.radialDecay;
}

void RenderTarget::makeMainCurrent() {
    if (!active()) return;
    platform::makeCurrent(mainContext_);
}

void RenderTarget::draw() {
    if (!active()) return;
    // The quad covers the viewport rectangle, wherever its origin lies.
    const float w = float(viewportWidth_), h = float(viewportHeight_);
    beginOrthoPass(w, h, -0.5, 0.5, viewportX_, viewportY_, viewportWidth_, viewportHeight_);

    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glColor4f(1, 1, 1, opacity_);
    drawQuad(0, 0, w, h, &kTextureUpright);
    endOrtho();
}

void RenderTarget::setViewport(float x, float y, float width, float height) {
    viewportX_ = truncateToInt(x);
    viewportY_ = truncateToInt(y);
    viewportWidth_ = truncateToInt(width);
    viewportHeight_ = truncateToInt(height);
}
