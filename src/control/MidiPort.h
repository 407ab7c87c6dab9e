// The MIDI port: RtMidi over the ALSA sequencer, a virtual input port called "Lumo" that a
// controller or sequencer connects to, or a connection to a port of that name. Read once a pass
// (RtMidi's own queue, bounded, holds what came between passes). Where the machine has no
// sequencer, open says so and the show goes on without MIDI.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "control/MidiMessages.h"

class RtMidiIn;

namespace control {

constexpr const char* kMidiPortName = "Lumo";
constexpr unsigned kMidiQueueMessages = 1024;
constexpr const char* kSequencerDevice = "/dev/snd/seq";

class MidiPort {
public:
    MidiPort();
    ~MidiPort();
    MidiPort(const MidiPort&) = delete;
    MidiPort& operator=(const MidiPort&) = delete;

    // `portName` empty: a virtual port "Lumo"; else the first port whose name holds it. False
    // with `error` (one line: no sequencer, no such port and the ports there are).
    bool open(const std::string& portName, std::string& error);
    bool isOpen() const { return in_ != nullptr; }
    // Reads the messages that came while the queue has room for what one may make.
    int read(MidiReader& reader, const ControlMap& map, InputQueue& queue);

private:
    std::unique_ptr<RtMidiIn> in_;
    std::vector<unsigned char> message_;
};

}  // namespace control
