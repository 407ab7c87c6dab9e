// The Z2D skin file reader: its table, then the base and mask pictures, as FlashObject::loadSkinFile
// reads them before the upload.
#include <vector>

#include "FuzzSupport.h"
#include "twod/Z2DTables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::FILE* in = fuzz::openInput(data, size);
    z2d::SkinTable table;
    if (z2d::readSkinTable(in, "skin.z2d", table)) {
        JpegReader reader;
        std::vector<unsigned char> base, mask;
        if (z2d::decodeAt(in, table.baseStart, reader, base) && table.count == 2)
            z2d::decodeAt(in, table.maskStart, reader, mask);
    }
    std::fclose(in);
    return 0;
}
