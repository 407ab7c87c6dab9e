/*
 * Sprite2D turns one JPEG stream in an open file into packed RGB pixels and keeps the four screen
 * corners of its quad, worked out from its size and position. Scene2D holds ten such slots, each
 * with one GL texture name. init must run with a current GL context before loadSceneFile, which
 * refuses to upload otherwise. The setters quietly ignore any slot number outside 0 to 9. draw
 * binds the texture of each loaded, visible slot and draws its quad inside one orthographic pass.
 */
#include "twod/Scene2D.h"

#include <cstdio>

#include "fx/OrthoPass.h"
#include "twod/Z2DFormat.h"

// ---- Sprite2D ------------------------------------------------------------------------------

bool Sprite2D::loadFromStream(std::FILE* file, long p) {
    // readHeader reads from where the file already stands, so the caller must have seeked to p
    // before calling.
    if (!reader.readHeader(file)) return false;
    tinted = true;
    grey = 0.7f;
    additive = false;
    imageWidth = reader.width();
    imageHeight = reader.height();
    // The buffer is width * height * 3 bytes, zero-filled; a 640 x 480 picture takes 921600 bytes.
    pixels.assign(reader.imageBytes(), 0);
    // Reading the header moved the position past it, and decode needs the stream again from its
    // first byte.
    std::fseek(file, p, SEEK_SET);
    if (!reader.decode(file, pixels.data(), pixels.size())) {
        // A picture that cannot be decoded whole is treated as missing.
        std::vector<unsigned char>().swap(pixels);
        loaded = false;
        visible = false;
        imageWidth = imageHeight = 0;
        return false;
    }
    loaded = true;
    visible = true;
    centred = false;
    return true;
}

void Sprite2D::setScreenSize(int width, int height) {
    screenWidth = width;
    screenHeight = height;
}

void Sprite2D::setSize(int width, int height) {
    // An empty slot has no size to scale from: it stays zero-sized.
    scaleX = imageWidth > 0 ? float(width) / float(imageWidth) : 1.0f;
    scaleY = imageHeight > 0 ? float(height) / float(imageHeight) : 1.0f;
    drawnWidth = int(float(imageWidth) * scaleX);
    drawnHeight = int(float(imageHeight) * scaleY);
    // Integer halves round down, so a drawn width of 101 centres on 50.
    halfWidth = drawnWidth / 2;
    halfHeight = drawnHeight / 2;
    // The corners are recomputed from the stored position so that they follow the new size.
    setPosition(x, y, z);
}

void Sprite2D::setPosition(int px, int py, int pz) {
    if (centred) {
        px -= halfWidth;
        py -= halfHeight;
    }
    x = px;
    y = py;
    z = pz;
    // y counts down from the top of the screen, while the quad's y counts up. With a screen height
    // of 600, y of 100 and a drawn height of 50, top is 500 and bottom is 450.
    const int top = screenHeight - y;
    const int right = x + drawnWidth;
    const int bottom = top - drawnHeight;
    corners[0][0] = x;     corners[0][1] = top;
    corners[1][0] = x;     corners[1][1] = bottom;
    corners[2][0] = right; corners[2][1] = bottom;
    corners[3][0] = right; corners[3][1] = top;
}

// ---- Scene2D -------------------------------------------------------------------------------

Scene2D::Scene2D() = default;
Scene2D::~Scene2D() = default;

void Scene2D::init(int screenWidth, int screenHeight) {
    screenWidth_ = screenWidth;
    screenHeight_ = screenHeight;
    // Without a context the texture names stay 0, and loadSceneFile then refuses to upload any
    // picture.
    if (!z2d::glContextCurrent()) {
        std::fprintf(stderr, "Scene2D: no current GL context; the scene keeps no textures\n");
        return;
    }
    glEnable(GL_TEXTURE_2D);
    // RGB rows are width * 3 bytes and need not be a multiple of 4; a width of 5 gives 15-byte
    // rows, so GL must read them packed.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // A second init (a new window) makes new names; the old ones went with their context.
    glGenTextures(SCENE2D_SLOTS, textures_);
    for (GLuint texture : textures_) {
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
}

namespace {
bool validSlot(int slot) { return slot >= 0 && slot < SCENE2D_SLOTS; }
}  // namespace

void Scene2D::setSlotOpacity(float opacity, int slot) {
    if (validSlot(slot)) slots_[slot].opacity = opacity;
}

void Scene2D::setSlotSize(int width, int height, int slot) {
    if (validSlot(slot)) slots_[slot].setSize(width, height);
}

void Scene2D::setSlotPosition(int x, int y, int z, int slot) {
    if (validSlot(slot)) slots_[slot].setPosition(x, y, z);
}

namespace {

void drawSlot(const Sprite2D& s) {
    // Lighting is switched off only for this quad and switched back on afterwards.
    if (s.noLighting) glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    // Depth writes are off so the sprite hides nothing drawn after it; they are turned back on
    // once the quad is drawn.
    glDepthMask(GL_FALSE);
    // An additive slot adds its colour to what is already there; any other slot blends by alpha,
    // using its opacity.
    glBlendFunc(GL_SRC_ALPHA, s.additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
    if (s.tinted && !s.additive) {
        // Rows are stored top row first: the picture lies upright and unmirrored.
        glColor4f(s.grey, s.grey, s.grey, s.opacity);
        // The bottom-left and top-right corners are enough to span the quad.
        const int(&bottomLeft)[2] = s.corners[1];
        const int(&topRight)[2] = s.corners[3];
        drawQuad(float(bottomLeft[0]), float(bottomLeft[1]), float(topRight[0]), float(topRight[1]),
                 &kPictureUpright);
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    if (s.noLighting) glEnable(GL_LIGHTING);
}

}  // namespace

void Scene2D::draw() {
    // The projection is one unit per screen pixel, which is what the stored corners are measured
    // in.
    beginOrtho(screenWidth_, screenHeight_, -1, 1);
    for (int i = 0; i < SCENE2D_SLOTS; ++i) {
        const Sprite2D& s = slots_[i];
        if (!s.loaded || !s.visible) continue;
        glBindTexture(GL_TEXTURE_2D, textures_[i]);
        drawSlot(s);
    }
    endOrtho();
}
