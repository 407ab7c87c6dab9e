// The sync-tracker client's cost to a frame: a pass of an idle connection while the show plays
// (its row told as it changes), and the editor's keys applied a second (in row order, as an
// editor sends a track, and in reverse, the worst order, also before a track's many keys), with
// the allocations a pass makes.
// Against the tests' own editor on 127.0.0.1.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "support/TestEditor.h"
#include "tracks/SyncClient.h"
#include "NewCounter.h"

namespace {

struct Show final : tracks::SyncHost {
    tracks::TrackSet set;
    double row = 0;
    tracks::TrackSet& syncTracks() override { return set; }
    long syncTracksVersion() override { return 0; }
    double syncRow() override { return row; }
    bool syncPaused() override { return false; }
    void syncSeek(uint32_t r) override { row = r; }
    void syncPause(bool) override {}
    void syncSave() override {}
};

double secondsSince(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

}  // namespace

int main() {
    using testing_support::TestEditor;
    Show show;
    for (int i = 0; i < 100; ++i) show.set.add("track" + std::to_string(i));
    TestEditor editor;
    tracks::SyncClient client(show, {"127.0.0.1", editor.port()});
    double now = 0;
    const TestEditor::Pump pump = [&] { client.poll(now += 16.7); };
    client.start(now);
    if (!editor.acceptShow(pump) || !editor.waitFor(pump, [&] { return editor.trackRequests().size() == 100; })) {
        std::fprintf(stderr, "bench_sync_client: the client did not connect\n");
        return 1;
    }

    // Idle passes while playing: a row every other pass.
    constexpr int kPasses = 100000;
    std::vector<double> ns(kPasses);
    const long allocationsBefore = bench::newCount.load();
    for (int i = 0; i < kPasses; ++i) {
        show.row += 0.5;
        const auto t = std::chrono::steady_clock::now();
        client.poll(now += 16.7);
        ns[size_t(i)] = secondsSince(t) * 1e9;
    }
    const long allocations = bench::newCount.load() - allocationsBefore;
    std::sort(ns.begin(), ns.end());
    std::printf("idle pass while playing: median %.0f ns, p99 %.0f ns, worst %.0f ns; %ld allocations in %d passes\n",
                ns[kPasses / 2], ns[kPasses * 99 / 100], ns.back(), allocations, kPasses);

    // In row order into track 0 (near its bound), in reverse into track 1, and in reverse before
    // track 0's keys: each of those moves all of them, the worst a pass can meet.
    struct Flood {
        uint32_t track, keys, firstRow;
        bool reverse;
        const char* what;
    };
    const Flood floods[] = {{0, 250000, 1000, false, "in row order"},
                            {1, 50000, 0, true, "in reverse row order"},
                            {0, 1000, 0, true, "in reverse, before 250000 keys"}};
    for (const Flood& f : floods) {
        const size_t before = show.set.at(f.track).keys().size();
        std::string flood;
        for (uint32_t k = 0; k < f.keys; ++k)
            flood += TestEditor::setKey(f.track, f.firstRow + (f.reverse ? f.keys - 1 - k : k), float(k), 1);
        // Only the passes' own time counts (not the editor's sending nor its waits).
        int passes = 0;
        double s = 0, worst = 0;
        const TestEditor::Pump counted = [&] {
            ++passes;
            const auto t = std::chrono::steady_clock::now();
            client.poll(now += 16.7);
            const double pass = secondsSince(t);
            s += pass;
            worst = std::max(worst, pass);
        };
        editor.send(flood, counted);
        editor.waitFor(counted, [&] { return show.set.at(f.track).keys().size() == before + f.keys; }, 600);
        std::printf("%u keys %s: %.3f s in the passes, %.0f keys a second, %d passes (%.0f us a pass, worst %.0f us)\n",
                    f.keys, f.what, s, f.keys / s, passes, s / passes * 1e6, worst * 1e6);
    }
    return 0;
}
