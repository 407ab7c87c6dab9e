// Small modules written by the tests with the tune composer's MOD writer.
#pragma once

#include <string>

namespace testing_support {

// A MOD of 4 orders (patterns 0 1 0 1), each broken after 4 rows at speed 6 / 125 BPM:
// every order lasts 0.48 s, the song 1.92 s.
constexpr double kOrderMs = 480.0;
constexpr int kOrders = 4;
void writeOrdersModule(const std::string& path);

}  // namespace testing_support
