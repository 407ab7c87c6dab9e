// The kinds of timeline event: one row each, with the script's name for it, its code in the
// event list, what its target name must name, the attributes it reads and how it plays.
// A new kind of event is one row in the table and one play function.
#pragma once

#include <cstdint>

#include <tinyxml.h>

#include "timeline/ZYL_Events.h"
#include "twod/ZYL_2D_Flash.h"

class DemoEngine;

// The twelve parameter slots of an event, by meaning. Slots are shared between kinds: a layer's
// blur lands where a flash keeps its fade-in step, and a 3D frame rate where a flash keeps its
// maximum alpha.
namespace slot {
constexpr int FADE_IN = 0, FADE_OUT = 1, BLEND = 2, MAX_ALPHA = 3, Z = 4;  // flash, skin, layer
constexpr int BLUR = 0, STRENGTH = 1;                                      // layer, glow
constexpr int FPS = 3;                                                     // 3D frame rate
constexpr int ALPHA_MAX = 0, ALPHA_MIN = 1, PASSES = 2, POWER = 3;         // radial trail
}  // namespace slot

// What an event's name must name for it to act.
enum class EventTarget : uint8_t { None, Flash, Skin, Layer, Thing };

// One attribute of an FX entry and the slot it is read into.
struct EventAttribute {
    const char* name;
    int slot;
    bool integer;   // read as a whole number (atoi) rather than a decimal (atof)
};

// The event being played: its record's values, by name.
struct EventCall {
    const char* name;
    const float* p;      // EVENT_PARAMS values, PARAM_UNSET where not given
    float length;        // end - start, in seconds
    uint8_t code;
};

struct EventClass {
    const char* type;          // the entry's type attribute: "2d" or "3d"
    const char* name;          // its class attribute ("" for the 3D kind any other class falls to)
    uint8_t code;              // class code in the event list
    EventTarget target;
    const char* chosenBy;      // an attribute whose presence picks this kind, or null
    const EventAttribute* attributes;   // read in addition to the common ones
    int attributeCount;
    void (*play)(DemoEngine& engine, const EventCall& call);
};

// The first six flashes answer to events, though the paced update runs ten: stored shows keep
// their event-driven flashes among the first six.
constexpr int EVENT_FLASHES = 6;
constexpr int EVENT_SKINS = 31;

// The fade a flash or skin event starts its fader with, from the fader's settings before: the
// event's steps (both, when neither is 0), blend mode and maximum alpha, where it gives a fade-in.
void eventFade(FaderSettings& settings, const float* params);
// The flash (or skin, isSkin) a fader event starts, by its index in the engine's array; -1 for
// another kind of event or a name no fader of the event's range has.
int eventFaderSlot(const DemoEngine& engine, const Event& record, bool& isSkin);

// Attributes every FX entry is read for, whatever its kind.
extern const EventAttribute kCommonEventAttributes[];
extern const int kCommonEventAttributeCount;

extern const EventClass kEventClasses[];
extern const int kEventClassCount;

// The kind an FX entry names by its type and class (and a choosing attribute), or null when it
// names none. A 3D entry of a class no row names is the plain 3D kind.
const EventClass* eventClassFor(const TiXmlElement& fx);
// The kind of a record of the event list.
const EventClass* eventClassOf(uint8_t is3D, uint8_t code);
