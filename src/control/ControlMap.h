// The script's <controls> section: OSC addresses and MIDI messages mapped to a track's live value
// or to a key action (the same actions as the <keys> section). Fixed arrays, bounded: what comes
// from the network or a controller is only looked up in it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/keys/KeyMap.h"
#include "tracks/Track.h"

class DemoEngine;
class TiXmlElement;

namespace control {

constexpr int kMaxControls = 256;        // rows of each kind (OSC, MIDI)
constexpr size_t kMaxPathBytes = 127;    // an OSC address of the map

// How a recorded value moves to the next key: a fader glides (linear), a button jumps (step).
enum class Feel : uint8_t { Fader, Button };

// What a control does: set a track's live value, or press a key action.
struct Mapping {
    int track = -1;                      // index in DemoEngine::tracks when it sets a track
    char trackName[tracks::kMaxNameBytes + 1] = {};
    int action = -1;                     // row of kKeyActions when it presses an action
    ScriptKey key;                       // the action's target, slot and amount
    float min = 0, max = 1;              // a MIDI value's range (0..1 scaled to min..max)
    Feel feel = Feel::Fader;
    int line = 0;                        // the script's line
};

struct OscControl {
    char path[kMaxPathBytes + 1] = {};
    Mapping to;
};

enum class MidiKind : uint8_t { ControlChange, Note, PitchBend };

struct MidiControl {
    MidiKind kind = MidiKind::ControlChange;
    uint8_t channel = 0;                 // 0-15 (the script counts 1-16)
    uint8_t number = 0;                  // the controller or note
    bool fine = false;                   // a 14-bit pair: controller N (0-31) and N + 32
    Mapping to;
};

struct ControlMap {
    bool present = false;
    int oscCount = 0;
    OscControl osc[kMaxControls];
    int midiCount = 0;
    MidiControl midi[kMaxControls];

    const OscControl* findOsc(const char* path) const;
};

// Whether `path` may be an address of the map: '/' first, printable ASCII without spaces and
// without the characters of OSC address patterns (# * , ? [ ] { }), at most kMaxPathBytes. Null
// when it may; else why not.
const char* oscPathProblem(const char* path);

// The MIDI message kinds as the section names them: cc, note, bend.
struct MidiKindName {
    const char* attribute;
    MidiKind kind;
    int highest;                         // the largest number the attribute takes (-1: none)
};
extern const MidiKindName kMidiKinds[];
extern const int kMidiKindCount;

// Reads a <controls> section (null: none) into `map`; every row the show cannot use is skipped
// with a message naming its line. Tracks the rows name are added to `engine.tracks`.
void readControls(const TiXmlElement* section, DemoEngine& engine, ControlMap& map);

}  // namespace control
