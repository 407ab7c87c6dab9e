// The JPEG reader: header, then the whole picture into a buffer of the size the header gave.
#include <vector>

#include "FuzzSupport.h"
#include "twod/JpegReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::FILE* in = fuzz::openInput(data, size);
    JpegReader reader;
    if (reader.readHeader(in)) {
        std::vector<unsigned char> pixels(reader.imageBytes());
        std::fseek(in, 0, SEEK_SET);
        reader.decode(in, pixels.data(), pixels.size());
        // A buffer one row short must be refused, never overrun.
        if (pixels.size() >= size_t(reader.width()) * 3) {
            std::fseek(in, 0, SEEK_SET);
            reader.decode(in, pixels.data(), pixels.size() - size_t(reader.width()) * 3);
        }
    }
    std::fclose(in);
    return 0;
}
