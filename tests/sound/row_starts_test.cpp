// A module's rows as played, to the sample frame at the rate the song is heard: a song whose
// speeds, tempos, a pattern delay and breaks give rows that start between milliseconds, rows
// longer and shorter than the last of their speed and tempo, and one as long.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "musicgen/ModWriter.h"
#include "sound/AudioSource.h"
#include "support/TestMusic.h"
#include "support/TestSupport.h"

namespace {

// At 44.1 kHz a tick lasts 44100 x 2.5 / tempo frames: 882 at 125, 875 at 126, 1125 at 98, 630
// at 175. A module's tempo effect counts from its row's second tick (its first runs at the
// tempo before); a speed effect from its row.
struct PlayedRow {
    int order, row;
    uint64_t frame;   // where it starts
};
const PlayedRow kRows[] = {
    {0, 0, 0},       // speed 3, tempo 126: 882 + 2 x 875 frames (59.68 ms)
    {0, 1, 2632},    // 3 x 875
    {0, 2, 5257},    // a pattern delay of one: 6 x 875
    {0, 3, 10507},   // 3 x 875 again: shorter than the last row of its speed and tempo
    {0, 4, 13132},   // speed 5, tempo 98: 875 + 4 x 1125
    {0, 5, 18507},   // 5 x 1125, and a break to the next order
    {1, 0, 24132},   // speed 1, tempo 175: its one tick at 98, 1125
    {1, 1, 25257},   // 630 (14.29 ms)
    {1, 2, 25887},   // speed 2: 1260
    {1, 3, 27147},   // 1260 as the row before, and a break: the song ends
};

void writeRowsModule(const std::string& path) {
    modfile::Song song = testing_support::squareSong(2);
    using modfile::Cell;
    song.at(0, 0, 0) = Cell{modfile::note(2, 0), 1, 0, 0};
    song.at(0, 0, 1) = Cell{0, 0, 0xF, 3};
    song.at(0, 0, 2) = Cell{0, 0, 0xF, 126};
    song.at(0, 2, 1) = Cell{0, 0, 0xE, 0xE1};
    song.at(0, 4, 1) = Cell{0, 0, 0xF, 5};
    song.at(0, 4, 2) = Cell{0, 0, 0xF, 98};
    song.at(0, 5, 3) = Cell{0, 0, 0xD, 0};
    song.at(1, 0, 1) = Cell{0, 0, 0xF, 1};
    song.at(1, 0, 2) = Cell{0, 0, 0xF, 175};
    song.at(1, 2, 1) = Cell{0, 0, 0xF, 2};
    song.at(1, 3, 3) = Cell{0, 0, 0xD, 0};
    song.orders = {0, 1};
    std::string error;
    ASSERT_TRUE(modfile::write(path, song, error)) << error;
}

TEST(RowStarts, EachRowStartsOnItsSampleFrameAsHeard) {
    testing_support::ScratchDir dir;
    writeRowsModule(dir.file("rows.mod"));
    audio::ModuleSource module;
    std::string error;
    ASSERT_TRUE(module.open(dir.file("rows.mod").c_str(), error)) << error;
    for (size_t n = 0; n < std::size(kRows); ++n) {
        const PlayedRow& r = kRows[n];
        SCOPED_TRACE(testing::Message() << "row " << n);
        const uint64_t before = r.frame > 0 ? r.frame - 1 : 0;
        const double start = double(r.frame) / 44100.0;
        EXPECT_NEAR(module.secondsAtPlayedRow(double(n)), start, 1e-12);
        EXPECT_EQ(module.playedRowAt(start), double(n));
        if (n > 0) {
            EXPECT_LT(module.playedRowAt(double(before) / 44100.0), double(n));   // a frame before
        }
        int32_t order = -1;
        int64_t sinceStart = -1;
        ASSERT_TRUE(module.rowAt(start, order, sinceStart));
        EXPECT_EQ(order, r.order);
        EXPECT_EQ(sinceStart, module.rowsBefore(r.order) + r.row);
    }
}

}  // namespace
