// A script's own interactive keys: the <keys> section maps key names to actions on the
// script's scenes, cameras and objects. Key names are a table, actions are a table (one row and
// one function each); the section, when present, takes the place of the built-in key table
// (Home and F9 keep restarting and reloading the show).
#pragma once

#include <cstdint>

#include <tinyxml.h>

class DemoEngine;
class FlashObject;

constexpr int KEY_MAP_MAX = 64;       // rows of a script's key map
constexpr int KEY_TARGET_MAX = 31;    // characters of a target name, without the terminator
// The 2D objects a key reaches: the ones the paced update steps (flashes, skins), every layer.
constexpr int KEY_FLASHES = 10;
constexpr int KEY_SKINS = 31;

// What a key action's target must name.
enum class KeyTarget : uint8_t { None, Scene, Camera, Region, Emitter, Flash, Skin, Layer, Shader };

// A key a script may name. Keys the show keeps for itself carry the reason.
struct KeyName {
    const char* name;
    int code;                 // platform::VK_* (letters and digits: their capital ASCII code)
    const char* reserved;     // what the key already does, or null when a script may map it
};
extern const KeyName kKeyNames[];
extern const int kKeyNameCount;

// One row of a script's key map.
struct ScriptKey {
    int key = 0;
    bool shift = false, ctrl = false;   // the modifiers that must be down (the others up)
    uint8_t action = 0;                 // row of kKeyActions
    int slot = -1;                      // the 2D object a flash, skin or layer key acts on
    float amount = 0;                   // blur and strength steps
    char target[KEY_TARGET_MAX + 1] = {};
    int line = 0;                       // the script line, for messages
};

struct KeyAction {
    const char* name;         // the action attribute
    KeyTarget target;
    bool repeats;             // acts on every pass while held (else once a press)
    float amount;             // default step, for the actions that take one (0: none)
    void (*act)(DemoEngine& engine, const ScriptKey& key);
};
extern const KeyAction kKeyActions[];
extern const int kKeyActionCount;

struct KeyMap {
    bool present = false;     // the script has a <keys> section: the built-in table is off
    int count = 0;
    ScriptKey rows[KEY_MAP_MAX];
};

// Reads "Shift+Ctrl+Q" (case ignored): the key's row of kKeyNames and the modifiers. Null when
// the name is no key of the table.
const KeyName* parseKeyName(const char* text, bool& shift, bool& ctrl);
// The row of kKeyActions called `name`, or -1.
int findKeyAction(const char* name);
// The longest name a target of this kind may have (the fields that keep it).
int targetLongest(KeyTarget target);
const char* targetKindName(KeyTarget target);

// Reads the <keys> section of a project (null: none) into `map`; every row it cannot use is
// skipped with a message naming its line. 2D targets are looked up among the engine's objects.
void readKeyMap(const TiXmlElement* section, DemoEngine& engine, KeyMap& map);
// Reads an element's action, amount and target into `row` (the keys' and the controls' rows
// share it: one table of actions for both); false, said as "WHAT skipped: …" with its line,
// when the show cannot use it.
bool readKeyAction(const TiXmlElement& e, const DemoEngine& engine, const char* what, ScriptKey& row);

// A skin a key starts fades in and out as a timeline's would; a skin a key toggles on stays at
// its full alpha until the key clears it. Both are drawn over the 3D scene in every mode.
void startKeyedSkin(DemoEngine& engine, int slot);
void toggleKeyedSkin(DemoEngine& engine, int slot);

// The scene or camera a key chose is the one on screen in every mode: in the layered mode the
// current layer shows it, and the glow layer follows it, as it follows the timeline's choices.
void chooseScene(DemoEngine& engine, const char* scene);
void chooseCamera(DemoEngine& engine, const char* camera);
// After a scene is selected, the camera it is drawn through (the one chosen before where it
// belongs to the scene or to every scene, else the scene's own first camera) becomes the chosen
// camera: of `layer` (when given), of the glow layer and of the scene engine, so every mode
// draws the same view and the heads-up display names it. Returns that camera's name, or null
// when the scene has no camera of its own (its default view) or the engine cannot tell.
const char* followSceneCamera(DemoEngine& engine, FlashObject* layer);
// The camera the picture is seen through, for the heads-up display: in the direct mode the
// scene engine's answer ("(the scene's own view)" for a scene without cameras), in the layered
// mode the glow layer's.
const char* cameraOnScreen(const DemoEngine& engine);
