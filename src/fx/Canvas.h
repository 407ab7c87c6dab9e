// The show's picture at a size of its own, scaled into a window of another shape: the 4:3 layout
// fitted whole, black bars on the sides or above and below. Used when the window is not the
// show's size (--size, --fullscreen at the desktop's size, a resized window); a window of the
// show's own size draws straight into the window, as it always has.
#pragma once

#include <GL/gl.h>

// Where a picture of aspect 4:3 lies, fitted whole and centred, in a window of w x h pixels.
struct LetterBox {
    int x = 0, y = 0, width = 0, height = 0;
};
LetterBox fitFourThree(int windowWidth, int windowHeight);

class Canvas {
public:
    ~Canvas() { release(); }
    // An off-screen picture of width x height in the current (window's) context; false, with a
    // message, when the driver cannot make one (the show then draws into the window).
    bool setup(int width, int height);
    void release();
    bool active() const { return framebuffer_ != 0; }
    int width() const { return width_; }
    int height() const { return height_; }

    // Everything drawn after begin() lands on the canvas (the window's context keeps it bound
    // while other contexts come and go).
    void begin();
    // Puts the canvas into the window's back buffer, letterboxed, and binds the window again.
    void present(int windowWidth, int windowHeight);

private:
    GLuint framebuffer_ = 0, colour_ = 0, depth_ = 0;
    int width_ = 0, height_ = 0;
};
