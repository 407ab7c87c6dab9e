// A capture needs no display: with DISPLAY unset, SDL's offscreen driver gives a GL context
// through EGL (Mesa's llvmpipe), the show draws into a framebuffer object of the capture's size,
// and the read-back goes to the writer.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_opengl.h>

#include <cstdlib>
#include <vector>

#include "MediaReader.h"
#include "capture/VideoWriter.h"
#include "support/TestSupport.h"

namespace {

struct FramebufferCalls {
    PFNGLGENFRAMEBUFFERSPROC genFramebuffers;
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer;
    PFNGLGENRENDERBUFFERSPROC genRenderbuffers;
    PFNGLBINDRENDERBUFFERPROC bindRenderbuffer;
    PFNGLRENDERBUFFERSTORAGEPROC renderbufferStorage;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus;
};

template <typename T>
void look(T& fn, const char* name) {
    fn = reinterpret_cast<T>(SDL_GL_GetProcAddress(name));
}

// Everything that a headless capture needs before the show draws: no display, the offscreen
// driver, the window's attributes as the platform asks for them, a shared context.
class HeadlessGl : public ::testing::Test {
protected:
    void SetUp() override {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "offscreen");
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
        SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
        window_ = SDL_CreateWindow("capture", 0, 0, 800, 600, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
        ASSERT_NE(window_, nullptr) << "no offscreen window (EGL missing?): " << SDL_GetError();
        context_ = SDL_GL_CreateContext(window_);
        ASSERT_NE(context_, nullptr) << SDL_GetError();
        // A render target's own context, as the show makes them.
        shared_ = SDL_GL_CreateContext(window_);
        ASSERT_NE(shared_, nullptr) << SDL_GetError();
        ASSERT_EQ(SDL_GL_MakeCurrent(window_, context_), 0) << SDL_GetError();
        look(gl_.genFramebuffers, "glGenFramebuffers");
        look(gl_.bindFramebuffer, "glBindFramebuffer");
        look(gl_.genRenderbuffers, "glGenRenderbuffers");
        look(gl_.bindRenderbuffer, "glBindRenderbuffer");
        look(gl_.renderbufferStorage, "glRenderbufferStorage");
        look(gl_.framebufferRenderbuffer, "glFramebufferRenderbuffer");
        look(gl_.checkFramebufferStatus, "glCheckFramebufferStatus");
        ASSERT_NE(gl_.checkFramebufferStatus, nullptr);
    }

    void TearDown() override {
        if (shared_) SDL_GL_DeleteContext(shared_);
        if (context_) SDL_GL_DeleteContext(context_);
        if (window_) SDL_DestroyWindow(window_);
        SDL_Quit();
    }

    // A colour and depth framebuffer of the capture's size, bound.
    void bindTarget(int width, int height) {
        GLuint fbo = 0, colour = 0, depth = 0;
        gl_.genFramebuffers(1, &fbo);
        gl_.bindFramebuffer(GL_FRAMEBUFFER, fbo);
        gl_.genRenderbuffers(1, &colour);
        gl_.bindRenderbuffer(GL_RENDERBUFFER, colour);
        gl_.renderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        gl_.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
        gl_.genRenderbuffers(1, &depth);
        gl_.bindRenderbuffer(GL_RENDERBUFFER, depth);
        gl_.renderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, width, height);
        gl_.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
        ASSERT_EQ(gl_.checkFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        glViewport(0, 0, width, height);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, width, height, 0, -1, 1);  // the show's top-down 2D layout
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }

    // A background and a yellow square at (x, y) from the top left.
    static void draw(int x, int y, int size) {
        glClearColor(0.0f, 0.25f, 0.5f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glColor3ub(255, 255, 0);
        glBegin(GL_QUADS);
        glVertex2i(x, y);
        glVertex2i(x + size, y);
        glVertex2i(x + size, y + size);
        glVertex2i(x, y + size);
        glEnd();
    }

    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    SDL_GLContext shared_ = nullptr;
    FramebufferCalls gl_{};
};

const uint8_t kBackground[3] = {0, 64, 128};
const uint8_t kSquare[3] = {255, 255, 0};

void expectRgb(const uint8_t* p, const uint8_t* want, const char* where) {
    EXPECT_EQ(p[0], want[0]) << where;
    EXPECT_EQ(p[1], want[1]) << where;
    EXPECT_EQ(p[2], want[2]) << where;
}

}  // namespace

// The render targets' contexts share textures with the window's, as on a display.
TEST_F(HeadlessGl, ContextsShareTextures) {
    ASSERT_EQ(SDL_GL_MakeCurrent(window_, shared_), 0) << SDL_GetError();
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    const uint8_t texel[4] = {9, 8, 7, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    glFinish();
    ASSERT_EQ(SDL_GL_MakeCurrent(window_, context_), 0) << SDL_GetError();
    EXPECT_EQ(glIsTexture(texture), GLboolean(GL_TRUE));
}

TEST_F(HeadlessGl, ClearsDrawsAndReadsBackWithoutADisplay) {
    const int width = 1920, height = 1080;  // larger than the window: the target sets the size
    bindTarget(width, height);
    draw(100, 50, 40);
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    auto at = [&](int x, int yFromTop) { return &rgba[(size_t(height - 1 - yFromTop) * width + x) * 4]; };
    expectRgb(at(0, 0), kBackground, "corner");
    expectRgb(at(120, 70), kSquare, "square");
    expectRgb(at(width - 1, height - 1), kBackground, "far corner");
}

// Frames drawn headless, read back bottom-up and captured: the square is where it was drawn.
TEST_F(HeadlessGl, CapturedFramesMatchTheDrawing) {
    const int width = 160, height = 120, frames = 6;
    bindTarget(width, height);
    testing_support::ScratchDir dir;
    capture::VideoWriter writer;
    ASSERT_TRUE(writer.open(dir.file("gl.mkv"), width, height, 30, 0)) << writer.error();
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    for (int i = 0; i < frames; ++i) {
        draw(10 * i, 5 * i, 20);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        ASSERT_TRUE(writer.writeFrame(rgba.data())) << writer.error();
    }
    ASSERT_TRUE(writer.finish()) << writer.error();
    const capture_test::Media m = capture_test::readMedia(dir.file("gl.mkv"));
    ASSERT_EQ(m.error, "");
    EXPECT_EQ(m.frames, frames);
    auto at = [&](int x, int y) { return &m.last[(size_t(y) * width + x) * 3]; };
    expectRgb(at(50 + 10, 25 + 10), kSquare, "square of the last frame");
    expectRgb(at(5, 5), kBackground, "top left");
    expectRgb(at(width - 1, height - 1), kBackground, "bottom right");
}
