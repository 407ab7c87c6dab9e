// A small synthetic show: a square moving over a gradient, and a two-tone sound; and a helper
// that writes it through the capture writer as the program will, frame by frame with its sound.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "capture/VideoWriter.h"

namespace capture_test {

// Frame `index` as GL reads it back: RGBA, bottom row first.
void paintFrame(std::vector<uint8_t>& rgba, int width, int height, int index);
// The same picture as RGB, top row first (what a reader gives back).
std::vector<uint8_t> expectedRgb(int width, int height, int index);

// Sample `at` (per channel) of the sound, interleaved into `out`.
void soundAt(int64_t at, int channels, int16_t* out);
// The whole sound from sample 0, interleaved.
std::vector<int16_t> expectedSound(int64_t samples, int channels);

struct Show {
    int width = 96, height = 64, fps = 30, frames = 12, rate = 44100, channels = 2;
};

// Opens `path`, writes the show and finishes; false with the writer's message on failure.
bool writeShow(const std::string& path, const Show& show, std::string& error);
// Writes the show without finishing: the caller decides.
bool writeFrames(capture::VideoWriter& writer, const Show& show, int frames);

}  // namespace capture_test
