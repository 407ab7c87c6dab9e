// Reading a tracks file as the show does (tracks::readDocument): 262,144 keys in reverse row
// order (7.8 MB), then eight tracks of 262,144 keys in row order and in reverse (62 MB, under
// the file's 64 MB bound). Prints the time each read takes and the process's peak memory after
// it over what was resident before (the document itself is made first, in memory).
//
//   cmake --build build/release --target bench_tracks_read && build/release/bench_tracks_read
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "ProcStatus.h"
#include "tracks/TrackDocument.h"

namespace {

std::string document(int tracks, bool reversed) {
    std::string text = "<sync rows=\"300000\"><tracks>\n";
    for (int t = 0; t < tracks; ++t) {
        text += "<track name=\"t" + std::to_string(t) + "\">\n";
        for (int i = 0; i < 262144; ++i) {
            const int row = reversed ? 262144 - i : i;
            text += "<key row=\"" + std::to_string(row) + "\" value=\"" + std::to_string(row % 7) + "\"/>\n";
        }
        text += "</track>\n";
    }
    return text + "</tracks></sync>\n";
}

void read(const char* what, const std::string& text) {
    std::ofstream("/proc/self/clear_refs") << "5";   // the peak starts again from what is resident
    const long before = statusKb("VmRSS:");
    const auto start = std::chrono::steady_clock::now();
    tracks::TrackSet set;
    uint32_t rows = 0;
    std::vector<tracks::DocumentProblem> problems;
    tracks::readDocument(text.data(), text.size(), set, rows, problems);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%-34s %5.1f MB  %8zu keys  %6.2f s  %6.0f MB more at the peak\n", what, text.size() / 1e6,
                set.keyCount(), seconds, (statusKb("VmHWM:") - before) / 1024.0);
}

}  // namespace

int main() {
    read("one track, reverse row order", document(1, true));
    read("eight tracks, row order", document(8, false));
    read("eight tracks, reverse row order", document(8, true));
}
