// Small files the 2D tests make for themselves: JPEG bytes, Z2D skin and scene files.
#pragma once

#include <array>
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

// The bytes of a JPEG whose header is good and whose scan data breaks off a third of the way
// through: the library fills the rest in and only warns.
inline std::string damagedJpeg(const testing_support::ScratchDir& dir) {
    const std::string path = dir.file("damaged.jpg");
    testing_support::writeJpeg(path, 32, 32, [](int x, int y) {
        const unsigned v = unsigned(x * 7919 + y * 104729) * 2654435761u;
        return std::array<unsigned char, 3>{static_cast<unsigned char>(v >> 24), static_cast<unsigned char>(v >> 16),
                                            static_cast<unsigned char>(v >> 8)};
    });
    const std::string whole = testing_support::readFile(path);
    const size_t scan = whole.find("\xFF\xDA");  // start of scan
    return whole.substr(0, scan + (whole.size() - scan) / 3);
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
