// The <keys> section: every key's name, action and target, as the show reads them.
#include <cstring>
#include <string>
#include <vector>

#include "checker/AttributeRules.h"
#include "checker/NearestName.h"
#include "checker/Sections.h"
#include "checker/Vocabulary.h"
#include "engine/keys/KeyMap.h"
#include "scene3d/zylEngine.h"

namespace checker {

namespace {

const AttributeRule kKey[] = {
    {"name", Form::Text},
    {"action", Form::Text},
    {"target", Form::Text},
    {"amount", Form::Decimal, -1, 1},
};
// The only child element accepted under <keys>.
const char* const kKeysChildren[] = {"key"};
// An empty rule table: <keys> itself takes no attributes, both when checked and in the vocabulary.
constexpr RuleTable kNoAttributes = {nullptr, 0};

// One key already mapped in this section. Its code and two modifiers identify it when looking for
// duplicates, and line lets the later warning point back to where it was first mapped.
struct MappedKey {
    int code;
    bool shift, ctrl;
    int line;
};

// Turns a key's target kind into the 2D object kind that script.find looks up. Every kind other
// than Flash, Skin and Shader falls to Layer, so only the four object kinds should be passed in.
Target objectKind(KeyTarget t) {
    return t == KeyTarget::Flash ? Target::Flash
           : t == KeyTarget::Skin ? Target::Skin
           : t == KeyTarget::Shader ? Target::Shader
                                  : Target::Layer;
}

// The scene-engine type code a key's target must have in script.things. Kinds with no scene-engine
// counterpart give ZYL_THING_NONE.
int thingType(KeyTarget t) {
    switch (t) {
        case KeyTarget::Scene: return ZYL_THING_SCENE;
        case KeyTarget::Camera: return ZYL_THING_CAMERA;
        case KeyTarget::Region: return ZYL_THING_ANIM_REGION;
        case KeyTarget::Emitter: return ZYL_THING_EMITTER;
        default: return ZYL_THING_NONE;
    }
}

// Words for a scene-engine type code in messages. It includes ZYL_THING_OBJECT, which no key
// target maps to, because a name a key uses may turn out to belong to an object.
const char* thingName(int type) {
    switch (type) {
        case ZYL_THING_SCENE: return "scene";
        case ZYL_THING_CAMERA: return "camera";
        case ZYL_THING_OBJECT: return "object";
        case ZYL_THING_EMITTER: return "emitter";
        case ZYL_THING_ANIM_REGION: return "animation region";
        default: return "thing";
    }
}

// The reverse of objectKind, used to name the kind an object really is in the wrong-kind error.
// Any kind other than Flash, Skin and Shader maps to Layer.
KeyTarget keyKind(Target t) {
    return t == Target::Flash ? KeyTarget::Flash
           : t == Target::Skin ? KeyTarget::Skin
           : t == Target::Shader ? KeyTarget::Shader
                                 : KeyTarget::Layer;
}

// Picks the English article from the first letter: 'animation region' and 'emitter' get "an",
// 'camera' gets "a". Only lowercase vowels count.
const char* article(const char* word) { return std::strchr("aeiou", word[0]) ? "an" : "a"; }

// The number of slots of a kind that keys can address: flashes below KEY_FLASHES and skins below
// KEY_SKINS. Layers and shaders get 1 << 30, which leaves them effectively unbounded here.
int keyReach(KeyTarget t) { return t == KeyTarget::Flash ? KEY_FLASHES : t == KeyTarget::Skin ? KEY_SKINS : 1 << 30; }

// The key's name: a key of the table, not one the show keeps, not mapped twice.
void checkName(const TiXmlElement& e, std::vector<MappedKey>& mapped, CheckReport& report) {
    // A missing or empty name is an error and ends the name check, so a nameless key never enters
    // mapped.
    const char* name = e.Attribute("name");
    if (!name || !*name) {
        report.error(e.Row(), "<key> has no name: the show skips it");
        return;
    }
    bool shift = false, ctrl = false;
    // shift and ctrl start false and are filled by parseKeyName. A null result means the name is
    // not in the key table.
    const KeyName* key = parseKeyName(name, shift, ctrl);
    if (!key) {
        // Only the part after the last '+' is compared for the suggestion, so "Ctrl+Spcae" is
        // matched as "Spcae" rather than as the whole string.
        const char* bare = std::strrchr(name, '+') ? std::strrchr(name, '+') + 1 : name;
        std::vector<const char*> names;
        for (int i = 0; i < kKeyNameCount; ++i) names.push_back(kKeyNames[i].name);
        report.error(lineOf(e, "name"), "<key> name \"%s\" is no key (A-Z, 0-9, F1-F12, Space, Left, Right, Up, Down, "
                                        "PageUp, PageDown, Minus, Equals; Shift+ and Ctrl+ before)%s",
                     name, didYouMean(bare, names.data(), names.size()).c_str());
        return;
    }
    // A reserved row carries its own reason text, which is printed after the key's name. Such a
    // key is not added to mapped.
    if (key->reserved) {
        report.error(lineOf(e, "name"), "<key> %s %s: the show skips this key", key->name, key->reserved);
        return;
    }
    // Duplicates match on code plus both modifiers, so Shift+A and A are different keys. The
    // warning lands on the later key and names the line of the first.
    for (const MappedKey& m : mapped)
        if (m.code == key->code && m.shift == shift && m.ctrl == ctrl) {
            report.warning(e.Row(), "key %s is mapped on line %d too: both act, in order", name, m.line);
            return;
        }
    // Only keys that passed every check above are remembered, so an invalid key never triggers a
    // duplicate warning later.
    mapped.push_back({key->code, shift, ctrl, e.Row()});
}

void checkObjectTarget(const TiXmlElement& e, KeyTarget kind, const char* name, CheckedScript& script,
                       CheckReport& report) {
    const int line = lineOf(e, "target");
    const char* kindName = targetKindName(kind);
    // The name matched an object of the wanted kind. If its slot is beyond what keys reach, that
    // is an error and the object stays unused; otherwise marking it used keeps reportUnusedObjects
    // from warning about it.
    if (Object2D* o = script.find(objectKind(kind), name)) {
        if (o->slot >= keyReach(kind)) {
            // Flashes are placed by number, the others by z. For example, with KEY_SKINS at 10, a
            // skin at z 12 gives "keys reach skins 0-9 only".
            report.error(line, "%s '%s' (line %d) is at %s %d: keys reach %ss 0-%d only", kindName, name, o->line,
                         kind == KeyTarget::Flash ? "place" : "z", o->slot, kindName, keyReach(kind) - 1);
            return;
        }
        o->used = true;
        return;
    }
    // No object of the wanted kind has this name. If another kind uses it, the error names the
    // first such object found.
    for (const Object2D& other : script.objects)
        if (other.name == name) {
            report.error(line, "'%s' is a %s (line %d), not a %s", name, targetKindName(keyKind(other.kind)),
                         other.line, kindName);
            return;
        }
    // Otherwise nearestObject supplies a suggestion for the wanted kind, appended to the message.
    report.error(line, "no %s of the script is called '%s'%s", kindName, name,
                 script.nearestObject(objectKind(kind), name).c_str());
}

void checkThingTarget(const TiXmlElement& e, KeyTarget kind, const char* name, const CheckedScript& script,
                      CheckReport& report) {
    if (!script.thingsKnown) return;   // the scene engine said why it has no names
    const int line = lineOf(e, "target");
    // things maps each name the scene engine reported to one type code.
    const auto found = script.things.find(name);
    if (found == script.things.end()) {
        report.error(line, "the scene engine has no %s called '%s'%s", targetKindName(kind), name,
                     script.nearestThing(name, thingType(kind)).c_str());
    } else if (found->second != thingType(kind)) {
        const char* is = thingName(found->second);
        const char* wanted = targetKindName(kind);
        report.error(line, "'%s' is %s %s of the scene engine, not %s %s", name, article(is), is, article(wanted),
                     wanted);
    }
}

// Checks one <key> in order: attributes against kKey, then the name (which records the key in
// mapped), then the action and target. A bad name does not stop the action check.
void checkKey(const TiXmlElement& e, std::vector<MappedKey>& mapped, CheckedScript& script, CheckReport& report) {
    checkAttributes(e, table(kKey), report);
    checkName(e, mapped, report);
    checkKeyAction(e, script, report);
}

}  // namespace

// Can be called with any element, since messages use e.Value() as its tag. It finds the action
// through findKeyAction, then checks amount and target against that action's row.
void checkKeyAction(const TiXmlElement& e, CheckedScript& script, CheckReport& report) {
    const char* actionName = e.Attribute("action");
    if (!actionName) {
        report.error(e.Row(), "<%s> has no action: the show skips it", e.Value());
        return;
    }
    // A negative index means no action has this name. The error then lists every action and
    // suggests the nearest.
    const int index = findKeyAction(actionName);
    if (index < 0) {
        std::vector<const char*> names;
        std::string list;
        for (int i = 0; i < kKeyActionCount; ++i) {
            names.push_back(kKeyActions[i].name);
            list += (i ? ", " : "") + std::string(kKeyActions[i].name);
        }
        report.error(lineOf(e, "action"), "<%s> action \"%s\" is none of %s%s", e.Value(), actionName, list.c_str(),
                     didYouMean(actionName, names.data(), names.size()).c_str());
        return;
    }
    const KeyAction& action = kKeyActions[index];
    // amount matters only for actions whose row has a nonzero amount. Elsewhere it draws a warning
    // but is never rejected.
    if (e.Attribute("amount") && action.amount == 0)
        report.warning(lineOf(e, "amount"), "<%s> amount is read for blur and strength only; ignored here", e.Value());
    const char* target = e.Attribute("target");
    // An action with no target takes none. A target given anyway draws a warning, and the check
    // ends there.
    if (action.target == KeyTarget::None) {
        if (target)
            report.warning(lineOf(e, "target"), "<%s> action %s takes no target: '%s' is ignored", e.Value(),
                           action.name, target);
        return;
    }
    if (!target || !*target) {
        report.error(e.Row(), "<%s> action %s needs a target (the %s it acts on): the show skips it", e.Value(),
                     action.name, targetKindName(action.target));
        return;
    }
    // Length is checked before any lookup, because the show skips a target longer than
    // targetLongest allows for its kind. For example, a limit of 15 rejects a 16-character name.
    if (std::strlen(target) > size_t(targetLongest(action.target))) {
        report.error(lineOf(e, "target"), "<%s> target '%s' is longer than %d characters, the most a %s name may be: "
                                          "the show skips it",
                     e.Value(), target, targetLongest(action.target), targetKindName(action.target));
        return;
    }
    // The four 2D kinds are looked up among the script's objects; every other kind goes to the
    // scene engine's names.
    if (action.target == KeyTarget::Flash || action.target == KeyTarget::Skin || action.target == KeyTarget::Layer ||
        action.target == KeyTarget::Shader)
        checkObjectTarget(e, action.target, target, script, report);
    else
        checkThingTarget(e, action.target, target, script, report);
}

// Only the first <keys> element is checked. Its presence alone sets script.keyMap, which makes
// reportUnusedObjects skip the built-in key table even when the section holds no keys.
void checkKeys(const TiXmlElement& project, CheckedScript& script, CheckReport& report) {
    const TiXmlElement* section = project.FirstChildElement("keys");
    if (!section) return;
    script.keyMap = true;
    if (const TiXmlElement* second = section->NextSiblingElement("keys"))
        report.warning(second->Row(), "a second <keys> section: the show reads the first only");
    checkAttributes(*section, kNoAttributes, report);
    checkChildren(*section, kKeysChildren, report);
    // The keys are still checked when interactive is off, so their mistakes show before it is
    // turned on.
    if (!script.interactive)
        report.warning(section->Row(), "interactive is not 1 in <engineDEMO>: the keys are never read");
    std::vector<MappedKey> mapped;
    int count = 0;
    // count only marks where the map fills up. The error is reported once, at key number
    // KEY_MAP_MAX + 1, and every key, including the later ones, is still checked.
    for (const TiXmlElement* e = section->FirstChildElement("key"); e; e = e->NextSiblingElement("key")) {
        if (++count == KEY_MAP_MAX + 1)
            report.error(e->Row(), "keys from here on are skipped: a key map holds %d", KEY_MAP_MAX);
        checkKey(*e, mapped, script, report);
    }
}

// Registers this section's two elements in the vocabulary with the same rule tables the checks
// use.
void keyWords(Vocabulary& words) {
    words.add("keys", "keys", kNoAttributes);
    words.add("keys", "key", table(kKey));
}

}  // namespace checker
