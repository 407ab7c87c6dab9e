// Small files the 2D tests make for themselves: JPEG bytes, Z2D skin and scene files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace z2d_test {

inline const std::string kSignature = "Nub LayerText 2dEngine files";

// The bytes of a solid w x h JPEG.
inline std::string solidJpeg(const testing_support::ScratchDir& dir, int w, int h, unsigned char r,
                             unsigned char g, unsigned char b) {
    const std::string path = dir.file("solid.jpg");
    testing_support::writeSolidJpeg(path, w, h, r, g, b);
    return testing_support::readFile(path);
}

inline std::string le32(std::int32_t v) {
    const std::uint32_t u = std::uint32_t(v);
    std::string s;
    for (int i = 0; i < 4; ++i) s += char((u >> (8 * i)) & 0xFF);
    return s;
}

// Skin layout: signature, count, N, base, 0xFF [, mask, 0xFF].
inline std::string skinFile(int countByte, const std::string& base, const std::string& mask = "") {
    std::string s = kSignature + char(countByte) + le32(std::int32_t(base.size())) + base + '\xFF';
    if (!mask.empty()) s += mask + '\xFF';
    return s;
}

struct SceneEntryBytes {
    std::string name;
    int slot;
    std::string jpeg;
};

// Scene layout: signature, spare byte, E, entries (n, name, slot, L, stream, 0xFF).
inline std::string sceneFile(const std::vector<SceneEntryBytes>& entries) {
    std::string s = kSignature + '\0' + char(entries.size());
    for (const auto& e : entries)
        s += char(e.name.size()) + e.name + char(e.slot) + le32(std::int32_t(e.jpeg.size())) + e.jpeg + '\xFF';
    return s;
}

}  // namespace z2d_test
