// Reading a script's <keys> section into the engine's key map. A row the show cannot use is
// skipped with a message naming its line; the rest of the map still plays.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/keys/KeyMap.h"
#include "engine/script/ScriptFile.h"
#include "engine/ZYL_DemoEngine.h"

namespace {

// Linear scan that returns the first object whose name matches exactly. So when two objects share
// a name, only the lower index can ever be reached. The count bounds how far a key looks, for
// example KEY_FLASHES flashes.
int findObject(const FlashObject* objects, int count, const char* name) {
    for (int i = 0; i < count; ++i)
        if (std::strcmp(objects[i].name(), name) == 0) return i;
    return -1;
}

// The slot of the 2D object a flash, skin or layer key names, or -1.
int findSlot(const DemoEngine& d, KeyTarget kind, const char* name) {
    // Flash, skin and layer names are searched in the engine's FlashObject arrays. Shader names go
    // through shaderLayers.find instead. Any other kind gives -1, which isFlat keeps from
    // happening.
    switch (kind) {
        case KeyTarget::Flash: return findObject(d.flashes, KEY_FLASHES, name);
        case KeyTarget::Skin: return findObject(d.skins, KEY_SKINS, name);
        case KeyTarget::Layer: return findObject(d.layers, LAYER_COUNT, name);
        case KeyTarget::Shader: return d.shaderLayers.find(name);
        default: return -1;
    }
}

// These are the kinds whose target is turned into a slot at load time. This list must match the
// cases in findSlot: a kind listed here but missing there would always get -1 and be skipped.
bool isFlat(KeyTarget kind) {
    return kind == KeyTarget::Flash || kind == KeyTarget::Skin || kind == KeyTarget::Layer || kind == KeyTarget::Shader;
}

// Fills `row` from a <key> element; false (with the message said) when the show cannot use it.
bool readRow(const TiXmlElement& e, const DemoEngine& d, ScriptKey& row) {
    char text[160];
    const char* name = e.Attribute("name");
    const KeyName* key = parseKeyName(name, row.shift, row.ctrl);
    // A missing or empty name attribute rejects the row before anything is stored in it.
    if (!name || !*name) {
        script::warn(&e, "key skipped: it has no name");
        return false;
    }
    if (!key) {
        script::warn(&e, "key skipped: no key is called", name);
        return false;
    }
    // `reserved` holds the reason text, so the message reads as the key's name followed by that
    // reason.
    if (key->reserved) {
        std::snprintf(text, sizeof text, "key skipped: %s %s", key->name, key->reserved);
        script::warn(&e, text);
        return false;
    }
    // The key code is set only after every check on the name has passed. The action part is shared
    // with readKeyAction, and `what` = "key" makes its messages start "key skipped".
    row.key = key->code;
    return readKeyAction(e, d, "key", row);
}

}  // namespace

// Checks run in a fixed order (action, amount, target present, target length, target slot), and
// the first failure warns and returns false. `what` names the kind of row in every message.
bool readKeyAction(const TiXmlElement& e, const DemoEngine& d, const char* what, ScriptKey& row) {
    char text[160], noAction[64], hasNone[64];
    std::snprintf(noAction, sizeof noAction, "%s skipped: no action is called", what);
    std::snprintf(hasNone, sizeof hasNone, "%s skipped: it has no action", what);
    const char* actionName = e.Attribute("action");
    // A negative result covers both a missing action attribute and an unknown one. The message is
    // chosen by which of the two it was, and warn is given the action name.
    const int action = findKeyAction(actionName);
    if (action < 0) {
        script::warn(&e, actionName ? noAction : hasNone, actionName);
        return false;
    }
    row.action = uint8_t(action);
    const KeyAction& act = kKeyActions[action];
    // The amount starts at the action's default, and an amount attribute replaces it. atof gives 0
    // for text it cannot parse, so amount="abc" stores 0.
    row.amount = act.amount;
    if (const char* amount = e.Attribute("amount")) row.amount = float(std::atof(amount));
    // An action without a target is complete here; row.target and row.slot keep the values they
    // had.
    if (act.target == KeyTarget::None) return true;

    const char* target = e.Attribute("target");
    if (!target || !*target) {
        std::snprintf(text, sizeof text, "%s skipped: a %s %s needs a target (a %s)", what, act.name, what,
                      targetKindName(act.target));
        script::warn(&e, text);
        return false;
    }
    // Target names are limited per kind. For example, if targetLongest gives 9, a 10-character
    // name is rejected. The copy below depends on row.target holding targetLongest+1 bytes.
    if (std::strlen(target) > size_t(targetLongest(act.target))) {
        std::snprintf(text, sizeof text, "%s skipped: a %s name is at most %d characters", what,
                      targetKindName(act.target), targetLongest(act.target));
        script::warn(&e, text, target);
        return false;
    }
    // The +1 copies the terminating zero as well.
    std::memcpy(row.target, target, std::strlen(target) + 1);
    if (!isFlat(act.target)) return true;   // the scene engine's names: the checker knows them
    // The slot is resolved once at load time, so the row carries an index instead of a name to
    // search.
    row.slot = findSlot(d, act.target, target);
    if (row.slot < 0) {
        std::snprintf(text, sizeof text, "%s skipped: no %s of the 2D objects keys reach is called", what,
                      targetKindName(act.target));
        script::warn(&e, text, target);
        return false;
    }
    return true;
}

void readKeyMap(const TiXmlElement* section, DemoEngine& engine, KeyMap& map) {
    // `present` tells a script with no <keys> section apart from one whose keys were all skipped.
    // The count is reset so that a reload replaces the map.
    map.present = section != nullptr;
    map.count = 0;
    if (!section) return;
    for (const TiXmlElement* e = section->FirstChildElement("key"); e; e = e->NextSiblingElement("key")) {
        // Only accepted rows count toward the limit. The check runs before the next <key> is read,
        // so a single warning is given and every later element is ignored.
        if (map.count == KEY_MAP_MAX) {
            char text[80];
            std::snprintf(text, sizeof text, "keys skipped from here on: a key map holds %d keys", KEY_MAP_MAX);
            script::warn(e, text);
            break;
        }
        ScriptKey row;
        // The script line is kept on the row, so later messages can name it.
        row.line = e->Row();
        if (readRow(*e, engine, row)) map.rows[map.count++] = row;
    }
}

void DemoEngine::loadKeyMap(const char* fileName) {
    TiXmlDocument doc;
    script::loadOrDie(doc, fileName);
    loadKeyMap(doc);
}

void DemoEngine::loadKeyMap(const TiXmlDocument& doc) {
    // A script with no <keys> section reaches readKeyMap as a null section, and the map is marked
    // not present.
    readKeyMap(script::child(script::child(&doc, "demoproject"), "keys"), *this, keyMap);
}
