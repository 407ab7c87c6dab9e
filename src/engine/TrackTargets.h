// What a parameter track drives, by its name: one table, a row per kind of target (its word,
// its properties, what its NAME names, how it is bound and how a value is applied). The show
// binds every track once after the whole script is loaded and applies every driving track each
// pass at the frame's row; the checker and the README read the same rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

class DemoEngine;
class FlashObject;
struct FrameTime;

// A track bound to its target.
struct TrackBinding {
    uint32_t track = 0;              // its index in the engine's tracks
    uint8_t target = 0;              // its row of the table
    uint8_t property = 0;            // the property's index in the row
    FlashObject* object = nullptr;   // a 2D object's target
    bool driving = false;            // a value was applied on the last pass
};

// What the NAME of a target names (the checker looks it up among these).
enum class TargetNames { Flash2D, Layer2D, ShaderLayer, SceneCamera, SceneObject, SceneEmitter, Scene, None };

struct TrackTarget {
    const char* word;                    // "2d" for "2d:NAME.alpha"; "greetings" for "greetings.alpha"
    bool named;                          // a NAME between ':' and '.'
    const char* const* properties;
    int propertyCount;                   // 0: any property name (a shader's uniform)
    TargetNames names;
    const char* what;                    // what NAME names and what the properties do (README, checker)
    // Finds the target of `name` for the binding; false when NAME names nothing there.
    bool (*bind)(DemoEngine& engine, std::string_view name, std::string_view object, TrackBinding& b);
    void (*apply)(DemoEngine& engine, const TrackBinding& b, const char* trackName, float value);
    // The track stopped driving: the target goes back to what the show makes of it.
    void (*release)(DemoEngine& engine, const TrackBinding& b, const char* trackName);
};

const TrackTarget* trackTargets(size_t& count);

// How a track's name fits the table.
enum class TargetFit {
    Free,              // no target kind: a free track (the editor, later features)
    UnknownKind,       // "word:…" of a word no row has
    UnknownProperty,   // a kind's word with a property it has not
    Fits,
};

struct TargetName {
    std::string_view word, object, property;
    bool colon = false;
};
TargetName splitTargetName(std::string_view name);

// The row (and property) a name fits, else nullptr with the reason.
const TrackTarget* targetOf(std::string_view name, int& property, TargetFit& fit);

// The target kind words (for the checker's nearest name) and a row's properties joined ("alpha, r").
std::string_view propertyList(const TrackTarget& t, char* buffer, size_t size);
