// The kinds of timeline event: one row each, with the script's name for it, its code in the
// event list, what its target name must name and how far it looks for it, what it does, its
// colour on the timeline strip, the attributes it reads (with their ranges) and how it plays.
// The loader, playback, the strip and the checker all read the row: a new kind of event is one
// row in the table and one play function (plus its README line).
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

// What an event's name must name for it to act. GlowLayer: the glow layer, whatever the name.
// Shader: a shader layer of engine2D (class="shader"), by name.
enum class EventTarget : uint8_t { None, Flash, Skin, Layer, Thing, GlowLayer, Shader };

// How an attribute's value is read into its slot and used.
enum class Reading : uint8_t {
    Decimal,     // atof
    Integer,     // atoi
    Truncated,   // atof, cut to a whole number where it is used
};

// One attribute of an FX entry, the slot it is read into and the range the checker holds it to.
struct EventAttribute {
    const char* name;
    int slot;
    Reading reading;
    double lo, hi;   // lo == hi: any value
};

// An entry's start and end: music times from 0 to this.
constexpr double EVENT_TIME_MAX = 1e6;

// What an event does, beside acting on its target, as far as the checker follows it.
enum EventEffect : uint8_t {
    EFFECT_FADES = 1,            // starts its flash or skin: a fader that shows over a span
    EFFECT_SWITCHES_LAYERED = 2, // switches the layered mode (with a target: when it is found)
    EFFECT_SHOWS_SCENE = 4,      // a scene it names goes on screen
    EFFECT_HITS_CAMERA = 8,      // a camera it names hits (only a camera has a hit)
    EFFECT_ANY_THING = 16,       // acts on every thing of the scene engine, its objects too
    EFFECT_SWITCHES_GLOW = 32,   // switches the glow layer on or off
};

struct StripColour {
    uint8_t r, g, b;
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
    int reach;                 // Flash, Skin, Layer: its name is looked up among the first `reach`
    uint8_t effects;           // EventEffect bits
    StripColour colour;        // its bars on the timeline strip
    const char* chosenBy;      // an attribute whose presence picks this kind, or null
    const EventAttribute* attributes;   // read in addition to the common ones
    int attributeCount;
    void (*play)(DemoEngine& engine, const EventCall& call);
};

// How far the events' names reach into the engine's arrays (the rows' reach and their play
// functions' searches). The first six flashes answer to events, though the paced update runs
// ten: stored shows keep their event-driven flashes among the first six.
constexpr int EVENT_FLASHES = 6;
constexpr int EVENT_SKINS = 31;
constexpr int EVENT_LAYERS = 6;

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
