#include "common/Z2DScenePacker.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/JpegFiles.h"
#include "twod/Z2DFormat.h"

namespace {

constexpr int kSlots = 10;
constexpr std::size_t kMaxName = 255;
constexpr std::size_t kMaxEntries = 255;

bool entryAcceptable(const Z2DSceneEntry& e) {
    if (e.slot < 0 || e.slot >= kSlots) {
        std::fprintf(stderr, "z2dpack: slot %d of \"%s\" is outside 0 to %d\n", e.slot, e.name.c_str(), kSlots - 1);
        return false;
    }
    if (e.name.size() > kMaxName) {
        std::fprintf(stderr, "z2dpack: the name \"%.20s...\" is %zu bytes long (at most %zu)\n", e.name.c_str(),
                     e.name.size(), kMaxName);
        return false;
    }
    return true;
}

}  // namespace

bool parseSceneEntry(const char* arg, Z2DSceneEntry& entry) {
    const char* first = arg ? std::strchr(arg, ':') : nullptr;
    const char* second = first ? std::strchr(first + 1, ':') : nullptr;
    if (!second || first == arg || second[1] == '\0') {
        std::fprintf(stderr, "z2dpack: \"%s\" is not of the form slot:name:file.jpg\n", arg ? arg : "");
        return false;
    }
    int slot = 0;
    for (const char* c = arg; c < first; ++c) {
        if (*c < '0' || *c > '9' || slot >= kSlots) {
            std::fprintf(stderr, "z2dpack: \"%.*s\" is not a slot from 0 to %d\n", int(first - arg), arg, kSlots - 1);
            return false;
        }
        slot = slot * 10 + (*c - '0');
    }
    entry.slot = slot;
    entry.name.assign(first + 1, second);
    entry.jpegPath = second + 1;
    return entryAcceptable(entry);
}

bool packSceneFile(const std::string& outPath, const std::vector<Z2DSceneEntry>& entries) {
    if (entries.size() > kMaxEntries) {
        std::fprintf(stderr, "z2dpack: %zu entries, at most %zu fit the count byte\n", entries.size(), kMaxEntries);
        return false;
    }
    std::vector<unsigned char> out;
    z2d::appendSignature(out);
    out.push_back(0);  // the spare byte readers ignore
    out.push_back(static_cast<unsigned char>(entries.size()));
    std::vector<unsigned char> jpeg;
    for (const Z2DSceneEntry& e : entries) {
        if (!entryAcceptable(e) || !readJpegBytes("z2dpack", e.jpegPath, jpeg)) return false;
        out.push_back(static_cast<unsigned char>(e.name.size()));
        out.insert(out.end(), e.name.begin(), e.name.end());
        out.push_back(static_cast<unsigned char>(e.slot));
        z2d::appendInt32(out, std::int32_t(jpeg.size()));
        out.insert(out.end(), jpeg.begin(), jpeg.end());
        out.push_back(0xFF);
    }
    return z2d::replaceFile("z2dpack", outPath, out);
}
