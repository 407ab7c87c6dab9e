#include "FontImages.h"

#include <cstdlib>
#include <vector>

namespace text_test {

namespace {

// Grey levels only: the JPEG's colour planes are subsampled and would blur cell edges.
std::array<unsigned char, 3> columnColour(int x, int) {
    unsigned char v = 0;
    switch (x / 16) {
        case 1: v = kLevelA; break;
        case 2: v = kLevelB; break;
        case 3: v = kLevelC; break;
        default: break;
    }
    return {v, v, v};
}

// Black only under A, B and C: the mask is filtered linearly, so a dark column would shade
// the edges of its neighbours' cells.
std::array<unsigned char, 3> columnMask(int x, int) {
    const int column = x / 16;
    const unsigned char v = column >= 1 && column <= 3 ? 0 : 255;
    return {v, v, v};
}

}  // namespace

void writeColumnColour(const std::string& path) {
    testing_support::writeJpeg(path, 256, 128, columnColour, 100);
}
void writeColumnMask(const std::string& path) {
    testing_support::writeJpeg(path, 256, 128, columnMask, 100);
}
void writeWhiteColour(const std::string& path) {
    testing_support::writeSolidJpeg(path, 256, 128, 255, 255, 255);
}
void writeBlackMask(const std::string& path) {
    testing_support::writeSolidJpeg(path, 256, 128, 0, 0, 0);
}

void prepareFrame() {
    testing_support::clearTo(kGrey / 255.0f, kGrey / 255.0f, kGrey / 255.0f);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

int changedPixels(int x, int y, int w, int h) {
    std::vector<unsigned char> p(std::size_t(w) * std::size_t(h) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
    int changed = 0;
    for (std::size_t i = 0; i < p.size(); i += 4) {
        if (std::abs(p[i] - kGrey) > 8 || std::abs(p[i + 1] - kGrey) > 8 ||
            std::abs(p[i + 2] - kGrey) > 8)
            ++changed;
    }
    return changed;
}

bool near(int x, int y, int r, int g, int b, int tol) {
    const auto p = testing_support::readPixel(x, y);
    return std::abs(p[0] - r) <= tol && std::abs(p[1] - g) <= tol && std::abs(p[2] - b) <= tol;
}

int textureWidth(GLuint texture) {
    GLint width = 0;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    return width;
}

}  // namespace text_test
