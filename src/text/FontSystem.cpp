#define GL_GLEXT_PROTOTYPES 1
#include "text/FontSystem.h"

#include <GL/glext.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "files/ShowFolder.h"
#include "fx/OrthoPass.h"
#include "platform/Log.h"
#include "platform/Platform.h"
#include "text/GlyphProgram.h"

namespace {

constexpr int kImageWidth = 256;
constexpr int kImageHeight = 128;
constexpr int kFirstCode = 32;
constexpr int kLastCode = 126;

enum class Load { Uploaded, Missing, Refused };

void reportMissing() {
    platform::messageBox("FontSystem Error", "Loading ERROR", platform::Buttons::Ok,
                         platform::Icon::Information);
}

// Decodes one font image and uploads it into `texture`. Only a 256 x 128 image is taken: the
// cell rectangles of the lists assume that size, and the buffer is sized for what was decoded.
Load loadImage(JpegReader& reader, const char* path, GLuint texture, GLint filter) {
    // Only a regular file within the font's bound: a FIFO or a device is refused without waiting.
    std::string error;
    std::FILE* file = files::openRegularFile(path, files::limitOf(files::Kind::Font).maxBytes, error);
    if (!file) {
        platform::warn("text", "the font image %s: %s; font not loaded", path, error.c_str());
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

    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    if (buffer == 0) return;
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(sizeof quads_), nullptr, GL_STREAM_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    vertexBuffer_ = buffer;
    program_ = glyph_program::make();
}

FontSystem::~FontSystem() {
    if (platform::currentContext() == nullptr) return;
    if (vertexBuffer_ != 0) glDeleteBuffers(1, &vertexBuffer_);
    if (program_.name != 0) glDeleteProgram(program_.name);
}

void FontSystem::setExtent(int width, int height) {
    extentWidth_ = float(width);
    extentHeight_ = float(height);
}

// The whole string in one draw: colour and mask come from units 0 and 1, and the blend adds
// the colour to the frame times the mask, glyph after glyph in the order of the quads.
bool FontSystem::drawInOne(int count) {
    if (program_.name == 0 || twoDrawsAGlyph_ || alpha_ < 1 || !glyph_program::use(program_)) return false;
    GLint unitOne = 0;   // put back after: unit 1 is not ours
    glActiveTexture(GL_TEXTURE1);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &unitOne);
    glBindTexture(GL_TEXTURE_2D, maskTexture_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, colourTexture_);
    glBlendFunc(GL_ONE, GL_SRC1_COLOR);
    glDrawArrays(GL_QUADS, 0, count * 4);
    glUseProgram(0);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, GLuint(unitOne));
    glActiveTexture(GL_TEXTURE0);
    glBlendFunc(GL_ONE, GL_ONE);   // as the last glyph's colour left it
    return true;
}

void FontSystem::drawGlyphs(int count) {
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(count) * 16 * GLsizeiptr(sizeof(float)), quads_);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_FLOAT, 4 * sizeof(float), nullptr);
    glTexCoordPointer(2, GL_FLOAT, 4 * sizeof(float), reinterpret_cast<const void*>(2 * sizeof(float)));
    glColor4f(1, 1, 1, 1);
    if (!drawInOne(count))
        for (int g = 0; g < count; ++g) {
            // The mask darkens the glyph's shape, then the colour image is added over it.
            // Below full alpha the mask darkens by 1 - alpha (1 - mask) (the BLEND environment:
            // fragment (1 - alpha) on the texel's complement, plus the texel) and the colour is
            // added times alpha.
            if (alpha_ < 1) {
                glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_BLEND);
                glColor4f(1 - alpha_, 1 - alpha_, 1 - alpha_, 1);
            }
            glBlendFunc(GL_DST_COLOR, GL_ZERO);
            glBindTexture(GL_TEXTURE_2D, maskTexture_);
            glDrawArrays(GL_QUADS, g * 4, 4);
            if (alpha_ < 1) {
                glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
                glColor4f(alpha_, alpha_, alpha_, 1);
            }
            glBlendFunc(GL_ONE, GL_ONE);
            glBindTexture(GL_TEXTURE_2D, colourTexture_);
            glDrawArrays(GL_QUADS, g * 4, 4);
        }
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void FontSystem::print(int x, int y, const char* format, ...) {
    if (!format) return;
    char text[256];
    std::va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (written < 0) text[0] = '\0';

    // Printable codes only; each one a 16 x 16 cell, 10 units after the one before.
    GLsizei count = 0;
    for (const char* p = text; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c < kFirstCode || c > kLastCode) continue;
        const int g = c - kFirstCode;
        const float s0 = float(g % 16) / 16.0f, s1 = s0 + 0.0625f;
        // 0.12 rather than a full row's 0.125, so the next row up does not bleed in.
        const float t1 = 1.0f - float(g / 16) / 8.0f, t0 = t1 - 0.12f;
        const float x0 = 10.0f * float(count), x1 = x0 + 16.0f;
        const float corners[16] = {x0, 0, s0, t0, x1, 0, s1, t0, x1, 16, s1, t1, x0, 16, s0, t1};
        std::memcpy(quads_ + count * 16, corners, sizeof corners);
        ++count;
    }

    glEnable(GL_BLEND);
    glDisable(GL_LIGHTING);
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_FOG);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    // The texture environment belongs to the unit, not to the font's textures: whatever an
    // earlier pass left (BLEND paints every cell's background white), the letters are the
    // images as they are, and the environment is put back after.
    GLint environment = GL_MODULATE;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &environment);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    const GLfloat white[4] = {1, 1, 1, 1};
    GLfloat environmentColour[4] = {0, 0, 0, 0};
    glGetTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, environmentColour);
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, white);

    beginOrtho(extentWidth_, extentHeight_, -1, 1, Projection::Restore);
    glTranslated(x, y, 0);
    glScalef(1.43f, 1, 1);

    if (vertexBuffer_ != 0 && count > 0) drawGlyphs(count);

    endOrtho(Projection::Restore);

    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, environment);
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, environmentColour);
    glColor4f(1, 1, 1, 1);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
}
