// The tune's instruments, synthesised as 8-bit samples. Tuned samples repeat a fixed number of
// samples per cycle, so a note's pitch follows from its Amiga period: a 32-sample cycle sounds
// C4 on the MOD note C-2, a 64-sample cycle C3, a 128-sample cycle C2.
#pragma once

#include "ModWriter.h"

namespace musicgen {

enum Instrument {
    kKick = 1,
    kSnare,
    kClosedHat,
    kOpenHat,
    kBass,
    kLead,
    kPad,
    kBell,
    kInstrumentCount = kBell
};

// Sample n of the song is instrument n.
void addInstruments(modfile::Song& song);

}  // namespace musicgen
