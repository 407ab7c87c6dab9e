#include "text/FontSystem.h"

#include <cstdarg>
#include <cstdio>
#include <memory>

#include "fx/OrthoPass.h"
#include "platform/Log.h"
#include "platform/Platform.h"

namespace {

constexpr int kImageWidth = 256;
constexpr int kImageHeight = 128;
constexpr int kGlyphCount = 95;  // printable ASCII, 32..126
constexpr int kFirstCode = 32;
constexpr int kLastCode = 126;

enum class Load { Uploaded, Missing, Refused };

void reportMissing() {
    platform::messageBox("FontSystem Error", "Loading ERROR", platform::Buttons::Ok,
                         platform::Icon::Information);
}

// Draws one glyph cell, 16 x 16 units, with the given texture rectangle.
void cellQuad(float s0, float s1, float t0, float t1) {
    const QuadTexCoords cell = textureRect(s0, t0, s1, t1);
    drawQuad(0, 0, 16, 16, &cell);
}

// Decodes one font image and uploads it into `texture`. Only a 256 x 128 image is taken: the
// cell rectangles of the lists assume that size, and the buffer is sized for what was decoded.
Load loadImage(JpegReader& reader, const char* path, GLuint texture, GLint filter) {
    std::FILE* file = std::fopen(path, "rb");
    if (!file) {
        reportMissing();
        return Load::Missing;
    }
    const long start = std::ftell(file);
    if (!reader.readHeader(file) || reader.width() != kImageWidth ||
        reader.height() != kImageHeight) {
        std::fprintf(stderr, "FontSystem: %s is not a %d x %d JPEG image; font not loaded\n", path,
                     kImageWidth, kImageHeight);
        std::fclose(file);
        return Load::Refused;
    }
    const std::size_t bytes = reader.imageBytes();
    std::unique_ptr<unsigned char[]> pixels(new unsigned char[bytes]());
    std::fseek(file, start, SEEK_SET);
    const bool decoded = reader.decode(file, pixels.get(), bytes);
    std::fclose(file);
    if (!decoded) {
        platform::warn("text", "the font image %s cannot be decoded; font not loaded", path);
        return Load::Refused;
    }

    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_BLEND);
    glTexImage2D(GL_TEXTURE_2D, 0, 3, kImageWidth, kImageHeight, 0, GL_RGB, GL_UNSIGNED_BYTE,
                 pixels.get());
    return Load::Uploaded;
}

}  // namespace

FontSystem::FontSystem(const char* colourPath, const char* maskPath) {
    glEnable(GL_TEXTURE_2D);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GLuint names[2] = {0, 0};
    glGenTextures(2, names);
    colourTexture_ = names[0];
    maskTexture_ = names[1];

    if (loadImage(reader_, colourPath, colourTexture_, GL_NEAREST) != Load::Uploaded) return;
    if (loadImage(reader_, maskPath, maskTexture_, GL_LINEAR) != Load::Uploaded) return;

    listBase_ = glGenLists(kGlyphCount);
    if (listBase_ == 0) return;
    for (int g = 0; g < kGlyphCount; ++g) {
        const float column = float(g % 16);
        const float row = float(g / 16);
        const float s0 = column / 16.0f;
        const float s1 = s0 + 0.0625f;
        // 0.12 rather than a full row's 0.125, so the next row up does not bleed in.
        const float t1 = 1.0f - row / 8.0f;
        const float t0 = t1 - 0.12f;

        glNewList(listBase_ + GLuint(g), GL_COMPILE);
        // The mask darkens the glyph's shape, then the colour image is added over it.
        glEnable(GL_BLEND);
        glBlendFunc(GL_DST_COLOR, GL_ZERO);
        glBindTexture(GL_TEXTURE_2D, maskTexture_);
        glColor4f(1, 1, 1, 1);
        cellQuad(s0, s1, t0, t1);
        glBlendFunc(GL_ONE, GL_ONE);
        glBindTexture(GL_TEXTURE_2D, colourTexture_);
        glColor4f(1, 1, 1, 1);
        cellQuad(s0, s1, t0, t1);
        glTranslated(10, 0, 0);
        glEndList();
    }
}

FontSystem::~FontSystem() {
    if (listBase_ != 0 && platform::currentContext() != nullptr) glDeleteLists(listBase_, kGlyphCount);
}

void FontSystem::setExtent(int width, int height) {
    extentWidth_ = float(width);
    extentHeight_ = float(height);
}

void FontSystem::print(int x, int y, const char* format, ...) {
    if (!format) return;
    char text[256];
    std::va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (written < 0) text[0] = '\0';

    // Only codes with a list of ours may reach glCallLists: any other byte would name
    // whatever list happens to live at that number.
    unsigned char glyphs[sizeof text];
    GLsizei count = 0;
    for (const char* p = text; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c >= kFirstCode && c <= kLastCode) glyphs[count++] = c;
    }

    glEnable(GL_BLEND);
    glDisable(GL_LIGHTING);
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_FOG);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);

    beginOrtho(extentWidth_, extentHeight_, -1, 1, Projection::Restore);
    glTranslated(x, y, 0);
    glScalef(1.43f, 1, 1);

    if (listBase_ != 0 && count > 0) {
        glListBase(listBase_ - kFirstCode);
        glCallLists(count, GL_UNSIGNED_BYTE, glyphs);
    }

    endOrtho(Projection::Restore);

    glColor4f(1, 1, 1, 1);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
}
