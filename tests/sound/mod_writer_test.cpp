// The MOD writer refuses songs a ProTracker module cannot hold, and lays out the ones it can.
#include <functional>

#include "SoundFixtures.h"
#include "musicgen/ModWriter.h"

namespace sound_test {
namespace {

// Builds the smallest song the encoder accepts: four channels, one 33-byte sample, one pattern and
// one order. Each refusal case spoils just one field of it.
modfile::Song smallSong() {
    modfile::Song song;
    song.channels = 4;
    song.samples.push_back({"beep", std::vector<int8_t>(33, 10), 64, 0, 0, 0});
    song.patterns.assign(1, modfile::Pattern(4));
    song.orders = {0};
    return song;
}

TEST(ModWriterTest, RefusesWhatAModCannotHold) {
    const struct {
        const char* what;
        std::function<void(modfile::Song&)> spoil;
    } cases[] = {
        {"6 channels", [](modfile::Song& s) { s.channels = 6; }},
        {"no orders", [](modfile::Song& s) { s.orders.clear(); }},
        {"129 orders", [](modfile::Song& s) { s.orders.assign(129, 0); }},
        {"an order without pattern", [](modfile::Song& s) { s.orders = {0, 1}; }},
        {"32 samples", [](modfile::Song& s) { s.samples.resize(32); }},
        {"a loop past the data", [](modfile::Song& s) { s.samples[0].loopStart = 30, s.samples[0].loopLength = 8; }},
        {"an odd loop", [](modfile::Song& s) { s.samples[0].loopLength = 3; }},
    };
    // Each spoiled song must give an empty byte vector and a non-empty error, so a refusal is
    // never silent.
    for (const auto& c : cases) {
        modfile::Song song = smallSong();
        c.spoil(song);
        std::string error;
        EXPECT_TRUE(modfile::encode(song, error).empty()) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

TEST(ModWriterTest, LaysOutHeaderPatternsAndSamples) {
    modfile::Song song = smallSong();
    song.at(0, 0, 2) = modfile::Cell{modfile::note(2, 0), 1, 0xC, 0x20};
    std::string error;
    const std::vector<uint8_t> bytes = modfile::encode(song, error);
    // 1084 header bytes, then one pattern of 64 rows x 4 channels x 4 bytes, then the 33-byte
    // sample padded to 34.
    ASSERT_EQ(bytes.size(), size_t(1084 + 64 * 4 * 4 + 34)) << error;  // sample padded to even
    EXPECT_EQ(std::string(bytes.begin() + 1080, bytes.begin() + 1084), "M.K.");
    EXPECT_EQ(bytes[950], 1);                      // song length
    EXPECT_EQ(bytes[20 + 22], 0);                  // sample 1 length in words, big-endian: 17
    EXPECT_EQ(bytes[20 + 23], 17);
    // Cells are 4 bytes each, channel after channel within a row, so row 0 channel 2 starts 8
    // bytes past the header.
    const size_t cell = 1084 + 2 * 4;              // row 0, channel 2
    // The period is the low nibble of byte 0 followed by byte 1: 428 is 0x1AC.
    EXPECT_EQ((bytes[cell] & 0x0F) << 8 | bytes[cell + 1], 428);  // C-2
    // The high nibble is the sample number's low nibble (1), and the low nibble is the effect
    // (0xC).
    EXPECT_EQ(bytes[cell + 2], 0x1C);
    EXPECT_EQ(bytes[cell + 3], 0x20);
}

}  // namespace
}  // namespace sound_test
