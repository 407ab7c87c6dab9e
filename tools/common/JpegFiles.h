// Reading the JPEG files the tools pack: whole files as bytes, and their pixels.
#pragma once

#include <string>
#include <vector>

struct RgbPicture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;  // width * 3 bytes a row, top row first
};

// A JPEG file's bytes: a regular file of sane size that starts as a JPEG does. False, with a
// line on standard error (starting with `tag`) naming the file, otherwise.
bool readJpegBytes(const char* tag, const std::string& path, std::vector<unsigned char>& bytes);

// Decodes a whole JPEG held in memory; `path` names it in messages. False when it cannot be
// decoded whole.
bool decodeJpeg(const char* tag, const std::string& path, const std::vector<unsigned char>& bytes,
                RgbPicture& picture);
