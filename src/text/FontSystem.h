// A bitmap font built from two 256 x 128 JPEG images (colour and mask) into 95 display lists;
// prints printf-formatted text in an orthographic space of window pixels.
#pragma once

#include <GL/gl.h>

#include "twod/JpegReader.h"

class FontSystem {
public:
    FontSystem(const char* colourPath, const char* maskPath);
    virtual ~FontSystem();

    void setExtent(int width, int height);
    void print(int x, int y, const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 4, 5)))
#endif
        ;

    bool hasLists() const { return listBase_ != 0; }
    GLuint listBase() const { return listBase_; }
    GLuint colourTexture() const { return colourTexture_; }
    GLuint maskTexture() const { return maskTexture_; }
    float extentWidth() const { return extentWidth_; }
    float extentHeight() const { return extentHeight_; }

private:
    GLuint colourTexture_ = 0;
    GLuint maskTexture_ = 0;
    float extentWidth_ = 0;
    float extentHeight_ = 0;
    GLuint listBase_ = 0;
    JpegReader reader_;
};
