// The show's tune, written as a ProTracker module of 8 channels.
#pragma once

#include <vector>

#include "ModWriter.h"

namespace musicgen {

struct Section {
    const char* name;
    int firstOrder;
};

struct Tune {
    modfile::Song song;
    std::vector<Section> sections;
};

Tune compose();

}  // namespace musicgen
