// Writes ProTracker modules (4 channels "M.K." or 8 channels "8CHN"): the show's tune is composed
// into one, and the tests make their small modules with it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace modfile {

constexpr int kRows = 64;
constexpr int kMaxSamples = 31;

// Notes count semitones from C-1 (1) to B-3 (36); 0 is no note.
constexpr int note(int octave, int semitone) { return (octave - 1) * 12 + semitone + 1; }
// The Amiga period of a note (finetune 0); 0 for no note or one out of range.
int period(int note);

struct Sample {
    std::string name;
    std::vector<int8_t> data;   // even length is kept by padding one byte
    int volume = 64;
    int finetune = 0;           // -8..7
    size_t loopStart = 0;       // in bytes, even
    size_t loopLength = 0;      // in bytes, even; 0 = no loop
};

struct Cell {
    int note = 0;
    int sample = 0;  // 1..31, 0 = none
    int effect = 0;  // 0x0..0xF
    int param = 0;   // 0x00..0xFF
};

struct Pattern {
    std::vector<Cell> cells;  // kRows * channels, row by row
    explicit Pattern(int channels) : cells(size_t(kRows * channels)) {}
};

struct Song {
    std::string title;
    int channels = 4;  // 4 or 8
    std::vector<Sample> samples;   // at most 31; sample n is samples[n - 1]
    std::vector<Pattern> patterns;
    std::vector<int> orders;       // 1..128 pattern numbers

    Cell& at(int pattern, int row, int channel) {
        return patterns[size_t(pattern)].cells[size_t(row * channels + channel)];
    }
};

// The module's bytes; empty, with `error` set, when the song cannot be written as a MOD.
std::vector<uint8_t> encode(const Song& song, std::string& error);
bool write(const std::string& path, const Song& song, std::string& error);

}  // namespace modfile
