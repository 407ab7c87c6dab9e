// Reads a capture back through libavformat and libavcodec: the pictures as top-down RGB, the
// sound as 16-bit interleaved samples.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace capture_test {

struct Media {
    std::string error;  // empty when the file was read
    int width = 0, height = 0;
    int frames = 0;
    std::vector<uint8_t> first, last;   // RGB, top row first
    std::vector<uint64_t> frameHashes;  // one per frame, to compare whole captures
    std::vector<std::vector<uint8_t>> pictures;   // every frame (RGB, top row first) of a capture up to 320x240
    int sampleRate = 0, channels = 0;
    std::vector<int16_t> samples;       // interleaved
};

// A media file, or a frame pattern such as "shot-%06d.png".
Media readMedia(const std::string& path);

}  // namespace capture_test
