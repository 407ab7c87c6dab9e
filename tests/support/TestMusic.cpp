#include "support/TestMusic.h"

#include <gtest/gtest.h>

#include "musicgen/ModWriter.h"

namespace testing_support {

void writeOrdersModule(const std::string& path) {
    modfile::Song song;
    song.title = "orders";
    song.channels = 4;
    modfile::Sample square;
    square.name = "square";
    for (int i = 0; i < 64; ++i) square.data.push_back(int8_t(i < 32 ? 60 : -60));
    square.loopStart = 0;
    square.loopLength = 64;
    song.samples.push_back(square);
    song.patterns.assign(2, modfile::Pattern(song.channels));
    for (int p = 0; p < 2; ++p) {
        song.at(p, 0, 0) = modfile::Cell{modfile::note(2, p == 0 ? 0 : 7), 1, 0, 0};
        song.at(p, 3, 1).effect = 0xD;  // pattern break after row 3
    }
    song.orders = {0, 1, 0, 1};
    std::string error;
    ASSERT_TRUE(modfile::write(path, song, error)) << error;
}

}  // namespace testing_support
