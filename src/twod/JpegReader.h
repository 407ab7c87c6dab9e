// Decodes a JPEG stream that starts at an open file's current position into packed RGB rows,
// top row first. Errors go to standard error only, as libjpeg words them.
#pragma once

#include <cstddef>
#include <cstdio>

class JpegReader {
public:
    JpegReader();
    virtual ~JpegReader();

    // Reads the header at the file's current position; on success sets width and height.
    // An image larger than kMaxPixels is refused with a message (returns false, sizes unchanged).
    bool readHeader(std::FILE* file);
    // Decodes into dst, which holds dstSize bytes; never writes past it. Rows are width * 3
    // bytes; greyscale and CMYK images come out as RGB. False when the picture does not fit or
    // its data is damaged (dst then keeps the rows decoded up to the damage, the rest untouched).
    bool decode(std::FILE* file, unsigned char* dst, std::size_t dstSize);

    int width() const { return width_; }
    int height() const { return height_; }
    std::size_t imageBytes() const { return std::size_t(width_) * std::size_t(height_) * 3; }

    static constexpr long kMaxPixels = 8192L * 8192L;

private:
    int width_ = 0;
    int height_ = 0;
};
