#include "common/SkinAsSeen.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "common/JpegWriter.h"
#include "twod/Z2DFormat.h"
#include "twod/Z2DSkinPacker.h"

namespace {

constexpr const char* kTag = "z2dpack";
constexpr int kQuality = 95;

// Reads a picture file, and decodes it when its pixels are to be changed.
bool readPicture(const std::string& path, std::vector<unsigned char>& bytes, RgbPicture* decoded) {
    if (!readJpegBytes(kTag, path, bytes)) return false;
    return !decoded || decodeJpeg(kTag, path, bytes, *decoded);
}

bool encode(const RgbPicture& picture, std::vector<unsigned char>& bytes) {
    return encodeJpegRgb(picture.width, picture.height, picture.rgb.data(), kQuality, bytes);
}

}  // namespace

void turnHalfRound(RgbPicture& picture) {
    std::size_t first = 0, last = picture.rgb.size() / 3;
    while (last > first + 1) {
        --last;
        std::swap_ranges(&picture.rgb[first * 3], &picture.rgb[first * 3] + 3, &picture.rgb[last * 3]);
        ++first;
    }
}

void maskToShowConvention(RgbPicture& base, RgbPicture& mask) {
    if (mask.width <= 0 || mask.height <= 0) return;
    for (int y = 0; y < base.height; ++y) {
        const int my = int((long long)y * mask.height / base.height);
        for (int x = 0; x < base.width; ++x) {
            const int mx = int((long long)x * mask.width / base.width);
            const unsigned char* m = &mask.rgb[(std::size_t(my) * std::size_t(mask.width) + std::size_t(mx)) * 3];
            unsigned char* b = &base.rgb[(std::size_t(y) * std::size_t(base.width) + std::size_t(x)) * 3];
            for (int i = 0; i < 3; ++i) b[i] = static_cast<unsigned char>((b[i] * m[i] + 127) / 255);
        }
    }
    for (unsigned char& v : mask.rgb) v = static_cast<unsigned char>(255 - v);
}

bool packSkin(const std::string& outPath, const std::string& basePath, const std::string& maskPath,
              bool asSeen) {
    const bool masked = !maskPath.empty();
    std::vector<unsigned char> base, mask;
    RgbPicture basePicture, maskPicture;
    if (!readPicture(basePath, base, asSeen ? &basePicture : nullptr)) return false;
    if (masked && !readPicture(maskPath, mask, asSeen ? &maskPicture : nullptr)) return false;
    if (asSeen) {
        if (masked) maskToShowConvention(basePicture, maskPicture);
        turnHalfRound(basePicture);
        turnHalfRound(maskPicture);
        if (!encode(basePicture, base) || (masked && !encode(maskPicture, mask))) {
            std::fprintf(stderr, "%s: cannot encode the pictures of %s\n", kTag, outPath.c_str());
            return false;
        }
    }
    return z2d::replaceFile(kTag, outPath, skinFileBytes(base, masked ? &mask : nullptr));
}
