// Makes the GL textures that a shader layer's channels sample. The set is noise from a fixed
// xorshift stream, an audio texture of spectrum bins by two rows that uploadAudio refreshes, a 1 x
// 1 opaque black, an empty colour texture, and pictures of the show's folder. A picture is checked
// by its header, decoded to RGBA, flipped upright and mipmapped. Each make function leaves its new
// texture bound to GL_TEXTURE_2D, and the calls need a current GL context.
#define GL_GLEXT_PROTOTYPES 1
#include "shaders/ChannelTextures.h"

#include <GL/glext.h>
#include <stb/stb_image.h>

#include <cstring>
#include <vector>

#include "files/ShowFolder.h"
#include "sound/Spectrum.h"

namespace shaders {

namespace {

constexpr int kNoiseSide = 256;
constexpr int kPictureSideMax = 8192;   // the largest texture every driver the show meets makes

// Only the minifying filter and the wrap vary; all textures magnify linearly. The texture is left
// bound, and the glTexImage2D calls that follow rely on that.
GLuint newTexture(GLint filter, GLint wrap) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    return name;
}

void uploadMipmapped(const uint8_t* rgba, int width, int height) {
    // Unpack alignment is set to 1 for the upload and then back to 4, the GL default, so later
    // uploads see it unchanged.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glGenerateMipmap(GL_TEXTURE_2D);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

}  // namespace

void noiseTexels(uint8_t* out) {
    // xorshift32 from a fixed seed: the same bytes on every machine.
    uint32_t x = 0x2545F491u;
    for (int i = 0; i < kNoiseSide * kNoiseSide * 4; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        // Only the top byte of each state is kept as a texel byte.
        out[i] = uint8_t(x >> 24);
    }
}

Texture makeAudioTexture() {
    // Width is the spectrum bins and height 2, one row for the spectrum and one for the waveform.
    // The rows start as a default Spectrum's texels.
    Texture t{newTexture(GL_LINEAR, GL_CLAMP_TO_EDGE), sound::kSpectrumBins, 2};
    sound::Spectrum silence;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // One byte per texel: the alignment of 1 lets rows of any width be read tightly.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, t.width, t.height, 0, GL_RED, GL_UNSIGNED_BYTE, silence.texels());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    return t;
}

void uploadAudio(const Texture& audio, const uint8_t* texels) {
    // Rebound, since another texture may be bound by now. texels must hold width x height bytes,
    // the size the texture was made with.
    glBindTexture(GL_TEXTURE_2D, audio.name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, audio.width, audio.height, GL_RED, GL_UNSIGNED_BYTE, texels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

Texture makeNoiseTexture() {
    std::vector<uint8_t> texels(size_t(kNoiseSide) * kNoiseSide * 4);
    noiseTexels(texels.data());
    Texture t{newTexture(GL_LINEAR_MIPMAP_LINEAR, GL_REPEAT), kNoiseSide, kNoiseSide};
    uploadMipmapped(texels.data(), kNoiseSide, kNoiseSide);
    return t;
}

Texture makeBlackTexture() {
    const uint8_t black[4] = {0, 0, 0, 255};
    Texture t{newTexture(GL_NEAREST, GL_REPEAT), 1, 1};
    // Alpha 255: an opaque black.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, black);
    return t;
}

Texture makeColourTexture(int width, int height) {
    Texture t{newTexture(GL_LINEAR, GL_CLAMP_TO_EDGE), width, height};
    // Storage only; its contents are undefined until something draws into it.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    return t;
}

std::string pictureProblem(const std::string& bytes) {
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    int width = 0, height = 0, components = 0;
    // Reads only the header, so the size is refused before anything is decoded.
    if (!stbi_info_from_memory(data, int(bytes.size()), &width, &height, &components))
        return "is not a JPEG or PNG picture";
    // A 10000 x 500 picture is refused here, as is any side of 0 or less.
    if (width <= 0 || height <= 0 || width > kPictureSideMax || height > kPictureSideMax)
        return "is " + std::to_string(width) + " x " + std::to_string(height) + ": a channel picture is at most " +
               std::to_string(kPictureSideMax) + " a side";
    return "";
}

bool loadPicture(const std::string& file, Texture& out, std::string& error) {
    std::string bytes;
    if (!files::readShowFile(file, files::Kind::Picture, bytes, error)) return false;
    // An empty answer means the picture passed, and it also clears error.
    error = pictureProblem(bytes);
    if (!error.empty()) return false;
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int length = int(bytes.size());
    int width = 0, height = 0, components = 0;
    // Asking for 4 components decodes to RGBA whatever the file holds; components gets the file's
    // own count.
    stbi_uc* pixels = stbi_load_from_memory(data, length, &width, &height, &components, 4);
    if (!pixels) {
        error = std::string("does not decode (") + (stbi_failure_reason() ? stbi_failure_reason() : "?") + ")";
        return false;
    }
    // Upright: the picture's top row at the texture's top (t = 1).
    const size_t row = size_t(width) * 4;
    std::vector<uint8_t> upright(row * size_t(height));
    // Row y goes to row height - 1 - y: in a 3-row picture, row 0 lands in row 2.
    for (int y = 0; y < height; ++y) std::memcpy(&upright[row * size_t(height - 1 - y)], pixels + row * size_t(y), row);
    stbi_image_free(pixels);
    out = Texture{newTexture(GL_LINEAR_MIPMAP_LINEAR, GL_REPEAT), width, height};
    uploadMipmapped(upright.data(), width, height);
    return true;
}

void releaseTexture(Texture& texture) {
    // Only a nonzero name is deleted. The texture is then reset to a default-made Texture.
    if (texture.name) glDeleteTextures(1, &texture.name);
    texture = Texture{};
}

}  // namespace shaders
