#include "common/JpegFiles.h"

#include <cstdio>

#include "platform/Log.h"
#include "twod/JpegReader.h"
#include "twod/Z2DFormat.h"

bool readJpegBytes(const char* tag, const std::string& path, std::vector<unsigned char>& bytes) {
    if (!z2d::readPackable(tag, path.c_str(), bytes)) return false;
    if (bytes.size() < 2 || bytes[0] != 0xFF || bytes[1] != 0xD8) {
        platform::warn(tag, "%s is not a JPEG file", path.c_str());
        return false;
    }
    return true;
}

bool decodeJpeg(const char* tag, const std::string& path, const std::vector<unsigned char>& bytes,
                RgbPicture& picture) {
    picture = RgbPicture{};
    std::FILE* file = fmemopen(const_cast<unsigned char*>(bytes.data()), bytes.size(), "rb");
    if (!file) {
        platform::warn(tag, "cannot read %s", path.c_str());
        return false;
    }
    JpegReader reader;
    bool ok = reader.readHeader(file);
    if (ok) {
        picture.width = reader.width();
        picture.height = reader.height();
        picture.rgb.assign(reader.imageBytes(), 0);
        std::rewind(file);
        ok = reader.decode(file, picture.rgb.data(), picture.rgb.size());
    }
    std::fclose(file);
    if (!ok) {
        platform::warn(tag, "%s cannot be decoded", path.c_str());
        picture = RgbPicture{};
    }
    return ok;
}
