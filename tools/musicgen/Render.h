// Renders a module with libopenmpt and writes it as OGG Vorbis through libsndfile.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace musicgen {

struct Rendered {
    double seconds = 0;
    std::vector<double> orderStarts;  // seconds at which each order begins
};

// Renders the whole song once, 44.1 kHz stereo, peak-normalised, into `oggPath`.
bool renderToOgg(const std::vector<uint8_t>& module, const std::string& oggPath, Rendered& out,
                 std::string& error);

}  // namespace musicgen
