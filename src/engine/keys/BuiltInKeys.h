// The built-in key table of the interactive mode: one row a key (the key, its modifiers, its
// action and the action's values), each action one row and one function, saying what it reaches.
// The interactive control plays the rows (InteractiveControl.cpp); the checker reads what they
// reach, so that an object only a key plays is not reported unused. A new key action is one
// action row and one function, a new key one row (plus its README line).
#pragma once

#include <cstdint>

#include "engine/keys/KeyMap.h"

class DemoEngine;
struct BuiltInKey;

// What a row asks of a modifier.
enum class KeyMod : uint8_t { Any, Up, Down };

struct BuiltInAction {
    const char* name;     // for tests and messages
    KeyTarget reaches;    // what it acts on by slot or name (None: the show, or the current layer)
    int slot;             // Flash, Skin, Layer: this slot, or -1 for the key's n
    bool once;            // acts when the key goes down, not on every pass while it is held
    bool keptBesideAKeyMap;   // stays when a script maps its own keys (Home, F9)
    void (*act)(DemoEngine& engine, const BuiltInKey& key);
};

struct BuiltInKey {
    int key;              // platform::VK_* (letters and digits: their capital ASCII code)
    KeyMod shift;
    KeyMod ctrl;
    const BuiltInAction* action;
    const char* text;     // a scene, camera, region, emitter or clock of the scene engine
    int n;                // a slot, tick rate, switch or frame count, as the action reads it
    float a, b;           // steps and radial trail settings
};

extern const BuiltInKey kBuiltInKeys[];
extern const int kBuiltInKeyCount;

// What a key reaches: a 2D object (target Flash, Skin or Layer, at `slot`), a thing of the
// scene engine (Scene, Camera, Region, Emitter, called `name`), or None.
struct KeyReach {
    KeyTarget target;
    int slot;
    const char* name;
};
KeyReach reachOf(const BuiltInKey& key);
