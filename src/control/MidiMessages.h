// MIDI bytes read into the pass's inputs, apart from the port that brings them (so a test feeds
// bytes): control changes (7-bit, and 14-bit pairs of controller N and N + 32 where the map asks),
// notes (the velocity as the value, a note off as 0) and pitch bend, on channels 1-16. Running
// status is kept; system messages (SysEx, clock, sensing) are skipped.
#pragma once

#include <cstddef>
#include <cstdint>

#include "control/ControlInput.h"

namespace control {

class MidiReader {
public:
    // Reads bytes as they come (whole messages or pieces of them); inputs are appended.
    void read(const uint8_t* bytes, size_t size, const ControlMap& map, InputQueue& queue);
    void reset();

private:
    void message(const ControlMap& map, InputQueue& queue);

    uint8_t status_ = 0;          // the running status, 0 when none
    uint8_t data_[2] = {};
    int have_ = 0;                // data bytes of the message so far
    bool inSystem_ = false;       // inside a SysEx: bytes up to its end are skipped
    uint8_t coarse_[16][32] = {}; // the last coarse part of each 14-bit controller
};

// The value a control gives for a raw MIDI value of `steps` steps (0 .. steps - 1): min..max.
float scaled(const Mapping& m, unsigned value, unsigned steps);

}  // namespace control
