/*
 * Holds the MIDI kind table the loader scans, the lookup from an OSC address to its row, and the
 * check on whether an address may enter the map.
 */
#include "control/ControlMap.h"

#include <cstring>

namespace control {

const MidiKindName kMidiKinds[] = {
    {"cc", MidiKind::ControlChange, 127},
    {"note", MidiKind::Note, 127},
    {"bend", MidiKind::PitchBend, -1},   // the channel's one pitch wheel: bend="1"
};
const int kMidiKindCount = int(sizeof kMidiKinds / sizeof kMidiKinds[0]);

const OscControl* ControlMap::findOsc(const char* path) const {
    for (int i = 0; i < oscCount; ++i)
        if (std::strcmp(osc[i].path, path) == 0) return &osc[i];
    return nullptr;
}

const char* oscPathProblem(const char* path) {
    if (!path || !*path) return "an OSC address is empty";
    if (path[0] != '/') return "an OSC address starts with '/'";
    const size_t length = std::strlen(path);
    if (length > kMaxPathBytes) return "an OSC address is at most 127 characters";
    for (size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(path[i]);
        if (c <= ' ' || c >= 0x7f) return "an OSC address is printable ASCII without spaces";
        if (std::strchr("#*,?[]{}", c)) return "an OSC address of the map holds none of # * , ? [ ] { }";
    }
    // A lone "/" passes, while "/a/" is refused.
    if (path[length - 1] == '/' && length > 1) return "an OSC address does not end with '/'";
    return nullptr;
}

}  // namespace control
