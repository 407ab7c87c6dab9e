// The capture's floor: frames per second of the writer alone (conversion + encoding + muxing)
// on synthetic frames, with the show's sound rate fed alongside, for each kind of file.
//   bench_capture_encode [seconds per case] [mp4|mkv] [WxH]   (writes into the current folder, then deletes)
// With one kind and one size, the process's peak resident memory is that writer's.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ProcStatus.h"
#include "capture/AudioPacing.h"
#include "capture/VideoWriter.h"

namespace {

const int kFps = 60, kRate = 44100;

// Something like a show: a drifting gradient with moving blocks and fine detail.
void paint(std::vector<uint8_t>& rgba, int width, int height, int frame) {
    for (int y = 0; y < height; ++y) {
        uint8_t* row = &rgba[size_t(y) * size_t(width) * 4];
        for (int x = 0; x < width; ++x) {
            const int bx = (x + frame * 6) / 64, by = (y + frame * 2) / 48;
            const bool block = ((bx * 7 + by * 3) % 5) == 0;
            row[x * 4 + 0] = uint8_t(block ? 240 : (x + frame) * 255 / width);
            row[x * 4 + 1] = uint8_t(block ? 200 : (y * 255 / height) ^ ((x * y) & 7));
            row[x * 4 + 2] = uint8_t(block ? 40 : (frame * 3 + x / 4) & 255);
            row[x * 4 + 3] = 255;
        }
    }
}

double seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void run(const char* name, int width, int height, double budget) {
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
    std::vector<int16_t> sound(2 * 2048);
    capture::VideoWriter writer;
    if (!writer.open(name, width, height, kFps, kRate, 2)) {
        std::fprintf(stderr, "%s\n", writer.error().c_str());
        return;
    }
    // The first frame apart: the encoders set up their tables and buffers then.
    double first = 0.0, spent = 0.0;
    int frames = 0;
    while (frames < 10 || spent < budget) {
        paint(rgba, width, height, frames);  // not timed
        for (size_t i = 0; i < sound.size(); ++i) sound[i] = int16_t((i * 37 + size_t(frames)) & 0x3FFF);
        const double t0 = seconds();
        writer.writeFrame(rgba.data());
        writer.writeAudio(sound.data(), capture::samplesForFrame(frames, kFps, kRate));
        (frames == 0 ? first : spent) += seconds() - t0;
        ++frames;
    }
    const double t0 = seconds();
    if (!writer.finish()) std::fprintf(stderr, "%s\n", writer.error().c_str());
    spent += seconds() - t0;  // the encoders' delayed frames
    std::error_code ec;
    const double megabytes = double(std::filesystem::file_size(name, ec)) / 1e6;
    std::printf("%-4s %4dx%-4d %5d frames  %6.1f fps  first frame %5.0f ms  %6.2f MB per second of video\n",
                name + 6, width, height, frames, (frames - 1) / spent, first * 1000.0, megabytes * kFps / frames);
    std::filesystem::remove(name, ec);
}

}  // namespace

int main(int argc, char** argv) {
    const double budget = argc > 1 ? std::atof(argv[1]) : 5.0;
    const int sizes[][2] = {{800, 600}, {1920, 1080}};
    const char* const names[] = {"bench.mp4", "bench.mkv"};
    const std::string only = argc > 2 ? argv[2] : "";
    int onlyW = 0, onlyH = 0;
    if (argc > 3) std::sscanf(argv[3], "%dx%d", &onlyW, &onlyH);
    const long before = statusKb("VmRSS:");
    for (const auto& size : sizes)
        for (const char* name : names)
            if ((only.empty() || only == name + 6) && (!onlyW || (onlyW == size[0] && onlyH == size[1])))
                run(name, size[0], size[1], budget);
    std::printf("peak resident %.1f MB (%.1f MB before the first writer)\n", statusKb("VmHWM:") / 1024.0,
                before / 1024.0);
    return 0;
}
