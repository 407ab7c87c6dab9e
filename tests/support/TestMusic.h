// Small tunes written by the tests: modules with the tune composer's MOD writer, silent WAVs.
#pragma once

#include <cstdint>
#include <string>

#include "musicgen/ModWriter.h"

namespace testing_support {

// A song of 4 channels and `patterns` empty patterns with one sample: a 64-byte square wave,
// looped when `looped`.
modfile::Song squareSong(int patterns, bool looped = false);

// A MOD of 4 orders (patterns 0 1 0 1), each broken after 4 rows at speed 6 / 125 BPM:
// every order lasts 0.48 s, the song 1.92 s.
constexpr double kOrderMs = 480.0;
constexpr int kOrders = 4;
void writeOrdersModule(const std::string& path);

// A silent WAV of the given length, 44.1 kHz 16-bit stereo.
void writeSilentWav(const std::string& path, double seconds);

// A sine of `hz` at `amplitude` of full scale, both sides alike: a 16-bit WAV, or Vorbis when
// asked. toneAt is the 16-bit value it holds at a frame.
int16_t toneAt(uint64_t frame, double hz, int rate, double amplitude);
void writeTone(const std::string& path, double hz, double seconds, int rate, double amplitude, bool vorbis = false);

}  // namespace testing_support
