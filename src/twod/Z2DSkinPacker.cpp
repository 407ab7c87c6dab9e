/*
 * Builds a Z2D skin file from a base JPEG and an optional mask JPEG named inside the show's
 * folder. packSkinFile first reads each picture through readPicture, which holds it to the picture
 * bound and requires that it decode. Only then does mayWrite check the target, and the bytes from
 * skinFileBytes go out through z2d::replaceFile. A refusal at any step shows a dialog and leaves
 * the target as it was, because the writing comes last.
 */
#include "twod/Z2DSkinPacker.h"

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "files/ShowFolder.h"
#include "platform/Log.h"
#include "platform/Platform.h"
#include "twod/JpegReader.h"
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
    // The signature and header take 33 bytes, and each stream is followed by one 0xFF byte.
    out.reserve(std::size_t(z2d::kSkinBaseOffset) + base.size() + (mask ? mask->size() : 0) + 2);
    z2d::appendSignature(out);
    out.push_back(mask ? 2 : 1);
    // A stream is at most kMaxStreamBytes long, so the length fits the signed 32-bit field.
    z2d::appendInt32(out, std::int32_t(base.size()));
    out.insert(out.end(), base.begin(), base.end());
    // Readers skip one byte after each stream: a 1000-byte base lies at 33 to 1032, the 0xFF at
    // 1033, and the mask starts at 1034.
    out.push_back(0xFF);
    if (mask) {
        out.insert(out.end(), mask->begin(), mask->end());
        out.push_back(0xFF);
    }
    return out;
}

namespace {

// A picture to pack: a regular file inside the show's folder within the picture's bound, that
// decodes as a JPEG (so that nothing else, a private key say, is ever copied into a skin).
bool readPicture(const char* name, std::vector<unsigned char>& bytes) {
    std::string text, error;
    if (!name || !files::readShowFile(name, files::Kind::Picture, text, error)) {
        platform::warn(kTag, "%s; not packed", name ? error.c_str() : "no picture named");
        return false;
    }
    // Besides the size cap, this refuses an empty picture.
    if (!z2d::streamFits(long(text.size()), z2d::kMaxStreamBytes)) {
        platform::warn(kTag, "%s holds %zu bytes (1 to %ld can be packed); not packed", name, text.size(),
                       z2d::kMaxStreamBytes);
        return false;
    }
    if (!decodesAsJpeg(text)) {
        platform::warn(kTag, "%s is not a JPEG that decodes; not packed", name);
        return false;
    }
    bytes.assign(text.begin(), text.end());
    return true;
}

// The packed file: inside the show's folder, and when there is one already, a packed skin (its
// signature), never another file.
bool mayWrite(const char* name) {
    const files::Resolved r = files::writableInShowFolder(name ? name : "");
    if (!r.ok()) {
        platform::warn(kTag, "%s; not packed", r.error.c_str());
        return false;
    }
    struct stat st {};
    // A name with nothing behind it is a new file and may be written.
    if (::lstat(r.path.c_str(), &st) != 0) return true;   // a new file
    std::string error;
    std::FILE* old = files::openRegularFile(r.path, files::limitOf(files::Kind::Z2D).maxBytes, error);
    // An existing file is replaced only when it opens as a regular file within the Z2D bound and
    // starts with the signature.
    const bool skin = old && z2d::hasSignature(old);
    if (old) std::fclose(old);
    if (!skin) platform::warn(kTag, "%s exists and is not a packed skin; it is not overwritten", name);
    return skin;
}

}  // namespace

bool decodesAsJpeg(const std::string& bytes) {
    if (bytes.empty()) return false;
    // The mode is read-only, so the buffer is never written through the cast.
    std::FILE* in = ::fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
    if (!in) return false;
    JpegReader reader;
    bool ok = reader.readHeader(in);
    if (ok) {
        std::vector<unsigned char> pixels(reader.imageBytes());
        // The header read moved the position, and decode starts again from the stream's first
        // byte.
        std::rewind(in);
        ok = reader.decode(in, pixels.data(), pixels.size());
    }
    std::fclose(in);
    return ok;
}

bool packSkinFile(const char* packedFile, const char* baseJpeg, const char* maskJpeg) {
    std::vector<unsigned char> base, mask;
    if (!readPicture(baseJpeg, base)) {
        packerBox("engine2D: Fatal Error, packing , can't open JPG base");
        return false;
    }
    // With no mask named, the skin gets only a base and a count byte of 1.
    if (maskJpeg && !readPicture(maskJpeg, mask)) {
        packerBox("engine2D: Fatal Error, packing, can`t open Mask JPG");
        return false;
    }
    const std::vector<unsigned char> out = skinFileBytes(base, maskJpeg ? &mask : nullptr);
    // The target is checked before anything is written; a refusal stops before replaceFile runs.
    if (!mayWrite(packedFile) || !z2d::replaceFile(kTag, packedFile, out)) {
        packerBox("engine2D: Fatal Error, packing. target packed file may be in use");
        return false;
    }
    return true;
}
