/*
 * Builds the synthetic show deterministically from the frame index and the sample number, so a
 * test can both write it and predict what a reader returns. pixel defines one picture; paintFrame
 * lays it out as bottom-row-first RGBA, the way GL reads back, and expectedRgb as top-row-first
 * RGB. soundAt is one sine per channel, and writeFrames cuts that sound into per-frame counts by
 * the capture's pacing functions.
 */
#include "Synthetic.h"

#include <cmath>

#include "capture/AudioPacing.h"

namespace capture_test {

namespace {

void pixel(int width, int height, int index, int x, int y, uint8_t* rgb) {
    // The square's side is a quarter of the height and it moves 5 right and 3 down per frame,
    // wrapping. At 96x64, frame 3 gives side 16, left 15 and top 9.
    const int size = height / 4, left = (index * 5) % (width - size), top = (index * 3) % (height - size);
    const bool square = x >= left && x < left + size && y >= top && y < top + size;
    // Outside the square, red rises with x, green with y, and blue steps 20 per frame, wrapping at
    // 256.
    rgb[0] = square ? 255 : uint8_t(x * 255 / width);
    rgb[1] = square ? 240 : uint8_t(y * 255 / height);
    rgb[2] = square ? 16 : uint8_t((index * 20) & 255);
}

}  // namespace

void paintFrame(std::vector<uint8_t>& rgba, int width, int height, int index) {
    rgba.resize(size_t(width) * size_t(height) * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Row y from the top is stored at row height-1-y.
            uint8_t* p = &rgba[(size_t(height - 1 - y) * size_t(width) + size_t(x)) * 4];
            pixel(width, height, index, x, y, p);
            p[3] = 255;
        }
}

std::vector<uint8_t> expectedRgb(int width, int height, int index) {
    std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixel(width, height, index, x, y, &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3]);
    return rgb;
}

void soundAt(int64_t at, int channels, int16_t* out) {
    const double t = double(at) / 44100.0;
    for (int c = 0; c < channels; ++c)
        out[c] = int16_t(std::lround(9000.0 * std::sin(2.0 * M_PI * (440.0 + 110.0 * c) * t)));
}

std::vector<int16_t> expectedSound(int64_t samples, int channels) {
    std::vector<int16_t> sound(size_t(samples) * size_t(channels));
    for (int64_t i = 0; i < samples; ++i) soundAt(i, channels, &sound[size_t(i) * size_t(channels)]);
    return sound;
}

bool writeFrames(capture::VideoWriter& writer, const Show& show, int frames) {
    std::vector<uint8_t> rgba;
    std::vector<int16_t> sound;
    for (int i = 0; i < frames; ++i) {
        paintFrame(rgba, show.width, show.height, i);
        // from is frame i's first sample number, so each frame's sound continues the same sine
        // from where the previous frame ended.
        const int64_t from = capture::samplesBeforeFrame(i, show.fps, show.rate);
        const int count = capture::samplesForFrame(i, show.fps, show.rate);
        sound.resize(size_t(count) * size_t(show.channels));
        for (int s = 0; s < count; ++s) soundAt(from + s, show.channels, &sound[size_t(s) * size_t(show.channels)]);
        // Stops at the first failure and leaves the writer unfinished for the caller.
        if (!writer.writeFrame(rgba.data()) || !writer.writeAudio(sound.data(), count)) return false;
    }
    return true;
}

bool writeShow(const std::string& path, const Show& show, std::string& error) {
    capture::VideoWriter writer;
    // A failed open skips writing and finishing; the writer's message is copied either way.
    const bool ok = writer.open(path, show.width, show.height, show.fps, show.rate, show.channels) &&
                    writeFrames(writer, show, show.frames) && writer.finish();
    error = writer.error();
    return ok;
}

}  // namespace capture_test
