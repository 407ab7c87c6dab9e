/*
 * Wraps an RtMidi input on ALSA. open checks for the sequencer device, then makes a virtual port
 * or connects to the first port whose name holds the given text, turning each failure into one
 * error line. read pulls queued messages through a MidiReader into the input queue.
 */
#include "control/MidiPort.h"

#include <RtMidi.h>
#include <unistd.h>

namespace control {

MidiPort::MidiPort() = default;
MidiPort::~MidiPort() = default;

bool MidiPort::open(const std::string& portName, std::string& error) {
    // Dropping any earlier port first means a failed open leaves the port closed.
    in_.reset();
    if (access(kSequencerDevice, R_OK | W_OK) != 0) {
        error = std::string("no ALSA sequencer on this machine (no ") + kSequencerDevice +
                "): the show plays without MIDI";
        return false;
    }
    try {
        auto in = std::make_unique<RtMidiIn>(RtMidi::LINUX_ALSA, kMidiPortName, kMidiQueueMessages);
        in->ignoreTypes(true, true, true);   // SysEx, clock and sensing are of no use here
        if (portName.empty()) {
            in->openVirtualPort(kMidiPortName);
        } else {
            const unsigned count = in->getPortCount();
            std::string there;
            unsigned found = count;
            for (unsigned i = 0; i < count && found == count; ++i) {
                const std::string name = in->getPortName(i);
                // Names are gathered only for the error, which is built only when nothing matched,
                // so it lists every port.
                if (name.find(portName) != std::string::npos) found = i;
                there += (i ? ", " : "") + name;
            }
            if (found == count) {
                error = "no MIDI port called '" + portName + "' (there are: " + (there.empty() ? "none" : there) + ")";
                return false;
            }
            in->openPort(found, kMidiPortName);
        }
        message_.reserve(256);
        in_ = std::move(in);
        return true;
    } catch (const RtMidiError& e) {
        error = "MIDI: " + e.getMessage();
        return false;
    }
}

int MidiPort::read(MidiReader& reader, const ControlMap& map, InputQueue& queue) {
    int messages = 0;
    // A message pushes at most one input per MIDI row, so reading stops while room for
    // kMaxControls remains; the rest waits in RtMidi's queue.
    while (in_ && queue.count + kMaxControls <= InputQueue::kCapacity) {
        in_->getMessage(&message_);
        if (message_.empty()) break;
        reader.read(message_.data(), message_.size(), map, queue);
        ++messages;
    }
    return messages;
}

}  // namespace control
