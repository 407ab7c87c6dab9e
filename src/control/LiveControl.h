// The performers' way in, as the program holds it: the OSC port and the MIDI port the command
// line opened, the pass's input queue, the counts. Once a pass (before the pass's time is made)
// it reads what has arrived and applies it to the show; drops are said once a second at most.
#pragma once

#include <string>

#include "control/ControlDispatch.h"
#include "control/MidiPort.h"
#include "control/OscPort.h"

class DemoEngine;

namespace control {

class Recorder;

class LiveControl {
public:
    // Opens what the command line asks (`osc` empty: no OSC); each says one line on standard
    // error, and a port that cannot open leaves the show going on without it.
    void open(const std::string& osc, bool midi, const std::string& midiPort);
    bool active() const { return osc.isOpen() || midi.isOpen(); }
    // Reads and applies what has arrived. `transport` and `recorder` may be null.
    void pass(DemoEngine& engine, Transport* transport, Recorder* recorder, double clockMs);

    OscPort osc;
    MidiPort midi;
    MidiReader midiReader;
    InputQueue queue;
    OscCounts oscCounts;
    DispatchCounts dispatched;

private:
    long droppedSaid_ = 0;
    long refusedSaid_ = 0;
    double lastSaidMs_ = -1e12;
};

}  // namespace control
