// Applies a pass's inputs to the show, in the order they came: a track's live value (recorded
// when the recorder is armed), a press of a key action, the built-in transport addresses.
#pragma once

#include "control/ControlInput.h"

class DemoEngine;

namespace control {

class Recorder;

// The show's transport as the built-in addresses reach it; the program implements it (the
// author's clock when in author mode).
class Transport {
public:
    virtual ~Transport() = default;
    virtual void seekSeconds(double seconds) = 0;
    virtual void pause(bool paused) = 0;
    // False when the show takes no speed (outside author mode).
    virtual bool speed(float factor) = 0;
};

struct DispatchCounts {
    long refused = 0;   // inputs the show could not take (a speed outside author mode, a bad row)
};

// `transport` and `recorder` may be null (no transport: the built-in addresses are refused).
void apply(const InputQueue& queue, DemoEngine& engine, Transport* transport, Recorder* recorder,
           DispatchCounts& counts);

}  // namespace control
