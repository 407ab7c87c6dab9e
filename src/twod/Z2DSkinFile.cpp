// FlashObject::loadSkinFile: the Z2D skin file reader (a base JPEG, optionally a mask JPEG).
#include <cstdio>
#include <string>
#include <vector>

#include "files/ShowFolder.h"
#include "platform/Log.h"
#include "platform/Platform.h"
#include "twod/Z2DFormat.h"
#include "twod/Z2DTables.h"
#include "twod/ZYL_2D_Flash.h"

namespace {

void complain(const char* path, const char* what) {
    std::fprintf(stderr, "Z2D skin file %s: %s; the skin keeps no images\n", path, what);
}

}  // namespace

namespace z2d {

// Reads and checks the fixed part of a skin file, so that nothing is allocated or decoded
// from lengths the file cannot hold.
bool readSkinTable(std::FILE* file, const char* path, SkinTable& table) {
    const long size = z2d::fileSize(file);
    if (size < 0) {
        complain(path, "cannot be read");
        return false;
    }
    if (size < z2d::kSkinBaseOffset) {
        complain(path, "is truncated before the base picture");
        return false;
    }
    if (!z2d::hasSignature(file)) {
        complain(path, "does not start with \"Nub LayerText 2dEngine files\"");
        return false;
    }
    int countByte = 0;
    std::int32_t n = 0;
    std::fseek(file, z2d::kSkinCountOffset, SEEK_SET);
    if (!z2d::readByte(file, countByte) || !z2d::readInt32(file, n)) {
        complain(path, "is truncated in its header");
        return false;
    }
    // The count is a signed byte: 0 and the negative values mean one image, as 1 does.
    table.count = static_cast<signed char>(countByte) < 2 ? 1 : 2;
    table.baseStart = z2d::kSkinBaseOffset;
    table.baseLength = n;
    if (n <= 0) {
        complain(path, "gives the base picture a length of zero or less");
        return false;
    }
    if (!z2d::streamFits(table.baseLength, size - table.baseStart)) {
        complain(path, "gives the base picture a length that runs past the end of the file");
        return false;
    }
    if (table.count == 2) {
        table.maskStart = table.baseStart + table.baseLength + 1;
        if (table.maskStart >= size) {
            complain(path, "ends before its mask picture");
            return false;
        }
    }
    return true;
}

bool decodeAt(std::FILE* file, long start, JpegReader& reader, std::vector<unsigned char>& pixels) {
    std::fseek(file, start, SEEK_SET);
    if (!reader.readHeader(file)) return false;
    pixels.assign(reader.imageBytes(), 0);
    std::fseek(file, start, SEEK_SET);
    if (reader.decode(file, pixels.data(), pixels.size())) return true;
    std::vector<unsigned char>().swap(pixels);
    return false;
}

}  // namespace z2d

namespace {

void uploadRgb(GLuint texture, int width, int height, const std::vector<unsigned char>& pixels) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexImage2D(GL_TEXTURE_2D, 0, 3, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
}

}  // namespace

void FlashObject::loadSkinFile(const char* path) {
    // Whatever an earlier load left goes first: a skin that fails to load is a flat flash.
    const bool haveGl = z2d::glContextCurrent();
    if (haveGl) {
        if (baseTexture_) glDeleteTextures(1, &baseTexture_);
        if (maskTexture_) glDeleteTextures(1, &maskTexture_);
    }
    baseTexture_ = 0;
    maskTexture_ = 0;
    std::vector<unsigned char>().swap(basePixels_);
    std::vector<unsigned char>().swap(maskPixels_);
    hasBase_ = false;
    hasMask_ = false;

    // Only a regular file within the Z2D bound: a FIFO or a device is refused without waiting.
    std::string error = "no file named";
    std::FILE* file = path ? files::openRegularFile(path, files::limitOf(files::Kind::Z2D).maxBytes, error) : nullptr;
    if (!file) {
        platform::warn("twod", "skin file %s: %s", path ? path : "(no file named)", error.c_str());
        platform::messageBox("Z2D Scene File Not Founde.", "Z2D Loading ERROR", platform::Buttons::Ok,
                             platform::Icon::Information);
        return;
    }
    z2d::SkinTable table;
    if (!z2d::readSkinTable(file, path, table)) {
        std::fclose(file);
        return;
    }
    if (!haveGl) {
        complain(path, "was read without a current GL context");
        std::fclose(file);
        return;
    }

    glEnable(GL_TEXTURE_2D);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glGenTextures(1, &baseTexture_);
    glGenTextures(1, &maskTexture_);

    if (!z2d::decodeAt(file, table.baseStart, reader_, basePixels_)) {
        complain(path, "holds no readable base picture");
        std::fclose(file);
        return;
    }
    uploadRgb(baseTexture_, reader_.width(), reader_.height(), basePixels_);
    std::vector<unsigned char>().swap(basePixels_);   // the texture holds it: not kept twice
    if (table.count < 2) {
        hasBase_ = true;
        std::fclose(file);
        return;
    }
    if (!z2d::decodeAt(file, table.maskStart, reader_, maskPixels_)) {
        std::fprintf(stderr, "Z2D skin file %s: the mask picture is unreadable or damaged; drawn unmasked\n", path);
        hasBase_ = true;
        std::fclose(file);
        return;
    }
    uploadRgb(maskTexture_, reader_.width(), reader_.height(), maskPixels_);
    std::vector<unsigned char>().swap(maskPixels_);
    // The masked draw path uses both textures; has base only chooses the unmasked path.
    hasBase_ = false;
    hasMask_ = true;
    std::fclose(file);
}
