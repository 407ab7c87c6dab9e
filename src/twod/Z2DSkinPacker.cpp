#include "twod/Z2DSkinPacker.h"

#include <vector>

#include "platform/Log.h"
#include "platform/Platform.h"
#include "twod/Z2DFormat.h"

namespace {

constexpr const char* kTag = "engine2D";

void packerBox(const char* text) {
    platform::messageBox(text, "XML parser", platform::Buttons::Ok, platform::Icon::Information);
}

}  // namespace

std::vector<unsigned char> skinFileBytes(const std::vector<unsigned char>& base,
                                         const std::vector<unsigned char>* mask) {
    std::vector<unsigned char> out;
    out.reserve(std::size_t(z2d::kSkinBaseOffset) + base.size() + (mask ? mask->size() : 0) + 2);
    z2d::appendSignature(out);
    out.push_back(mask ? 2 : 1);
    z2d::appendInt32(out, std::int32_t(base.size()));
    out.insert(out.end(), base.begin(), base.end());
    out.push_back(0xFF);
    if (mask) {
        out.insert(out.end(), mask->begin(), mask->end());
        out.push_back(0xFF);
    }
    return out;
}

bool packSkinFile(const char* packedFile, const char* baseJpeg, const char* maskJpeg) {
    std::vector<unsigned char> base, mask;
    if (!z2d::readPackable(kTag, baseJpeg, base)) {
        packerBox("engine2D: Fatal Error, packing , can't open JPG base");
        return false;
    }
    if (maskJpeg && !z2d::readPackable(kTag, maskJpeg, mask)) {
        packerBox("engine2D: Fatal Error, packing, can`t open Mask JPG");
        return false;
    }
    const std::vector<unsigned char> out = skinFileBytes(base, maskJpeg ? &mask : nullptr);
    if (!packedFile || !z2d::replaceFile(kTag, packedFile, out)) {
        packerBox("engine2D: Fatal Error, packing. target packed file may be in use");
        return false;
    }
    return true;
}
