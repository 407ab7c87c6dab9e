/*
 * Turns raw MIDI bytes into queue inputs. read keeps running status across calls and skips system
 * and real-time bytes, and message matches each complete channel message against every MIDI row.
 * send scales the value into the row's range or pushes an action press. The coarse half of each
 * 14-bit controller is remembered per channel, so a later fine byte joins it.
 */
#include "control/MidiMessages.h"

namespace control {

float scaled(const Mapping& m, unsigned value, unsigned steps) {
    // E.g. controller value 64 of 128 steps with min 0 and max 1 gives 64/127, about 0.504; steps
    // of 0 or 1 give min.
    const float t = steps > 1 ? float(value) / float(steps - 1) : 0.0f;
    return m.min + (m.max - m.min) * t;
}

namespace {

// The data bytes a channel message takes, by its high nibble.
int dataBytes(uint8_t status) { return (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2; }

// Action rows ignore the value and push only on a press; track rows push every message, so a note
// off sets the track to min.
void send(const MidiControl& c, unsigned value, unsigned steps, bool press, InputQueue& queue) {
    if (c.to.action >= 0) {
        if (press) queue.push({InputKind::Action, &c.to, 1.0f});
        return;
    }
    queue.push({InputKind::Track, &c.to, scaled(c.to, value, steps)});
}

}  // namespace

void MidiReader::reset() { *this = MidiReader(); }

void MidiReader::read(const uint8_t* bytes, size_t size, const ControlMap& map, InputQueue& queue) {
    for (size_t i = 0; i < size; ++i) {
        const uint8_t b = bytes[i];
        if (b >= 0xF8) continue;                 // real-time bytes may come anywhere
        if (b >= 0x80) {
            have_ = 0;
            inSystem_ = b == 0xF0;
            // 0xF7 also lands here: it ends a SysEx and leaves no status until the next channel
            // status byte.
            status_ = b < 0xF0 ? b : 0;          // system messages end the running status
            continue;
        }
        if (inSystem_ || !status_) continue;     // SysEx data, or data without a status
        data_[have_++] = b;
        if (have_ < dataBytes(status_)) continue;
        have_ = 0;
        message(map, queue);
    }
}

void MidiReader::message(const ControlMap& map, InputQueue& queue) {
    const uint8_t type = status_ & 0xF0, channel = status_ & 0x0F;
    const uint8_t a = data_[0], b = data_[1];
    for (int i = 0; i < map.midiCount; ++i) {
        const MidiControl& c = map.midi[i];
        if (c.channel != channel) continue;
        switch (c.kind) {
            case MidiKind::ControlChange:
                if (type != 0xB0) break;
                if (!c.fine && a == c.number) send(c, b, 128, b > 0, queue);
                // E.g. coarse 64 pushes 8192 of 16384; a following fine 10 pushes 8202 from the
                // stored 64, with no press.
                if (c.fine && a == c.number) {   // the coarse part: the fine part starts over at 0
                    coarse_[channel][c.number] = b;
                    send(c, unsigned(b) << 7, 16384, b > 0, queue);
                }
                if (c.fine && a == c.number + 32)
                    send(c, unsigned(coarse_[channel][c.number]) << 7 | b, 16384, false, queue);
                break;
            case MidiKind::Note:
                if ((type == 0x90 || type == 0x80) && a == c.number) {
                    const unsigned velocity = type == 0x90 ? b : 0;
                    send(c, velocity, 128, velocity > 0, queue);
                }
                break;
            case MidiKind::PitchBend:
                if (type == 0xE0) {
                    // Pitch bend sends its low seven bits first; the centre 8192 and below gives
                    // no press.
                    const unsigned bend = unsigned(b) << 7 | a;
                    send(c, bend, 16384, bend > 8192, queue);
                }
                break;
        }
    }
}

}  // namespace control
