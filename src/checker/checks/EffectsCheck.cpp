// The timeline: every FX entry of engineDEMO, its class, its times and what its name addresses.
#include <cstring>
#include <string>
#include <vector>

#include "checker/AttributeRules.h"
#include "checker/NearestName.h"
#include "checker/Sections.h"
#include "checker/Vocabulary.h"
#include "engine/ZYL_DemoEngine.h"
#include "scene3d/zylEngine.h"
#include "timeline/ZYL_Events.h"

namespace checker {

namespace {

// What the checker holds an attribute to: its row's form and range.
AttributeRule ruleOf(const EventAttribute& a) {
    // Every reading other than Decimal becomes Integer. lo and hi carry the row's range, and no
    // length bound is set.
    return {a.name, a.reading == Reading::Decimal ? Form::Decimal : Form::Integer, a.lo, a.hi};
}

// The first rule for a name wins. A later class that reads the same attribute with another range
// is dropped, and the five fixed rows outrank any class's rows.
void addRule(std::vector<AttributeRule>& rules, const EventAttribute& a) {
    for (const AttributeRule& r : rules)
        if (std::strcmp(r.name, a.name) == 0) return;
    rules.push_back(ruleOf(a));
}

// Every attribute an FX entry may carry: what the event kinds read, and what picks the kind.
const std::vector<AttributeRule>& fxRules() {
    // The table is built once, on the first call, by the immediately invoked lambda. Both
    // checkEntry and effectWords share it.
    static const std::vector<AttributeRule> rules = [] {
        std::vector<AttributeRule> r = {{"type", Form::Text},
                                        {"class", Form::Text},
                                        {"name", Form::Text},
                                        {"start", Form::Decimal, 0, EVENT_TIME_MAX},
                                        {"end", Form::Decimal, 0, EVENT_TIME_MAX}};
        // Common attributes are added before class attributes, so on a shared name their range is
        // the one applied.
        for (int i = 0; i < kCommonEventAttributeCount; ++i) addRule(r, kCommonEventAttributes[i]);
        for (int k = 0; k < kEventClassCount; ++k)
            for (int i = 0; i < kEventClasses[k].attributeCount; ++i) addRule(r, kEventClasses[k].attributes[i]);
        return r;
    }();
    return rules;
}

// This gives the word used in messages. Thing, GlowLayer, None and any other target all print as
// "object".
const char* kindName(Target t) {
    switch (t) {
        case Target::Flash: return "flash";
        case Target::Skin: return "skin";
        case Target::Layer: return "layer";
        case Target::Shader: return "shader";
        default: return "object";
    }
}

bool readsAttribute(const EventClass& c, const char* name) {
    for (int i = 0; i < c.attributeCount; ++i)
        if (std::strcmp(c.attributes[i].name, name) == 0) return true;
    return false;
}

// An attribute that some other kind reads but this one does not.
void reportForeignAttributes(const TiXmlElement& fx, const EventClass& kind, CheckReport& report) {
    // Each attribute this kind does not read is searched for in every class, and the warning names
    // the first class that reads it. An attribute that no class reads gets no warning here.
    for (const TiXmlAttribute* a = fx.FirstAttribute(); a; a = a->Next()) {
        if (readsAttribute(kind, a->Name())) continue;
        for (int k = 0; k < kEventClassCount; ++k)
            if (readsAttribute(kEventClasses[k], a->Name())) {
                // The row falls back to the entry's row when the attribute has no positive row of
                // its own.
                report.warning(a->Row() > 0 ? a->Row() : fx.Row(), "<FX> %s is read for %s entries only; ignored here",
                               a->Name(), kEventClasses[k].name);
                break;
            }
    }
}

// The class names a script may write for a type (kinds picked by an attribute have none).
std::vector<const char*> classNames(const char* type) {
    std::vector<const char*> names;
    for (int k = 0; k < kEventClassCount; ++k) {
        const EventClass& c = kEventClasses[k];
        // Classes chosen by an attribute, and classes with an empty name, are left out because a
        // script cannot write them as class="...". The resulting list feeds both the error message
        // and didYouMean.
        if (std::strcmp(c.type, type) == 0 && !c.chosenBy && c.name[0]) names.push_back(c.name);
    }
    return names;
}

// An unknown class name returns null at once. A known class, or no class attribute at all, falls
// through to eventClassFor, which picks the kind from the entry itself.
const EventClass* checkClass(const TiXmlElement& fx, const char* type, CheckReport& report) {
    const char* name = fx.Attribute("class");
    if (name) {
        const std::vector<const char*> names = classNames(type);
        bool known = false;
        std::string list;
        for (const char* n : names) {
            known = known || std::strcmp(n, name) == 0;
            list += list.empty() ? "" : ", ";
            list += n;
        }
        if (!known) {
            report.error(lineOf(fx, "class"), "<FX> class \"%s\" is no %s class (%s)%s", name, type, list.c_str(),
                         didYouMean(name, names.data(), names.size()).c_str());
            return nullptr;
        }
    }
    const EventClass* kind = eventClassFor(fx);
    // A null result here means no class fits this entry of its type, and it is reported as having
    // no class.
    if (!kind) report.error(fx.Row(), "<FX> of type %s has no class: the show skips it", type);
    return kind;
}

void checkFlatTarget(const TiXmlElement& fx, const EventClass& cls, const char* name, CheckedScript& script,
                     CheckReport& report) {
    const int line = lineOf(fx, "name");
    if (Object2D* o = script.find(cls.target, name)) {
        // A reach of 0 places no bound. Otherwise slots 0 to reach-1 are reachable. For example,
        // with reach 16, a skin at z 20 is an error, and the message prints 0-15.
        if (cls.reach > 0 && o->slot >= cls.reach) {
            report.error(line, "%s '%s' (line %d) is at %s %d: events reach %ss 0-%d only%s", kindName(cls.target),
                         name, o->line, cls.target == Target::Flash ? "place" : "z", o->slot, kindName(cls.target),
                         cls.reach - 1,
                         cls.target == Target::Skin ? "; use z 17-30 to draw it over the scene" : "");
            return;
        }
        // An object is marked used only when an entry actually reaches it.
        o->used = true;
        return;
    }
    // If the name exists under another kind, the error names that kind and its line instead of
    // guessing a near name.
    for (const Object2D& other : script.objects)
        if (other.name == name) {
            report.error(line, "'%s' is a %s (line %d), not a %s", name, kindName(other.kind), other.line,
                         kindName(cls.target));
            return;
        }
    report.error(line, "no %s of the script is called '%s'%s", kindName(cls.target), name,
                 script.nearestObject(cls.target, name).c_str());
}

void checkThing(const TiXmlElement& fx, const EventClass& cls, const char* name, const CheckedScript& script,
                CheckReport& report) {
    // When the scene engine supplied no names, no thing check runs at all.
    if (!script.thingsKnown) return;   // the scene engine said why it has no names
    const int line = lineOf(fx, "name");
    const auto found = script.things.find(name);
    if (found == script.things.end()) {
        report.error(line, "the scene engine has no scene, camera, emitter, region or object called '%s'%s", name,
                     script.nearestThing(name).c_str());
        return;
    }
    const int type = found->second;
    // Classes flagged EFFECT_ANY_THING accept every thing type, so they skip the camera and object
    // warnings below.
    if (cls.effects & EFFECT_ANY_THING) return;   // any clock takes a frame rate
    // These two warnings can stack: a hit class aimed at an object gets both.
    if ((cls.effects & EFFECT_HITS_CAMERA) && type != ZYL_THING_CAMERA)
        report.warning(lineOf(fx, "class"), "%s on '%s', which is no camera: there is no hit", cls.name, name);
    if (type == ZYL_THING_OBJECT)
        report.warning(line, "'%s' is an object of the scene engine: only an entry with fps acts on it", name);
}

void checkEntry(const TiXmlElement& fx, CheckedScript& script, CheckReport& report) {
    const std::vector<AttributeRule>& rules = fxRules();
    checkAttributes(fx, RuleTable{rules.data(), rules.size()}, report);
    const char* type = fx.Attribute("type");
    if (!type) {
        report.error(fx.Row(), "<FX> has no type (2d or 3d): the show skips it");
        return;
    }
    if (std::strcmp(type, "2d") != 0 && std::strcmp(type, "3d") != 0) {
        static const char* const kTypes[] = {"2d", "3d"};
        report.error(lineOf(fx, "type"), "<FX> type \"%s\" is neither 2d nor 3d, so the show skips it%s", type,
                     didYouMean(type, kTypes, 2).c_str());
        return;
    }
    const EventClass* cls = checkClass(fx, type, report);
    const char* start = fx.Attribute("start");
    const char* end = fx.Attribute("end");
    // A missing start or end is reported, but checking goes on, so class and name problems still
    // appear for the same entry.
    if (!start || !end) report.error(fx.Row(), "<FX> has no %s: the show skips it", start ? "end" : "start");
    double from, to;
    if (start && end && readDecimal(start, from) && readDecimal(end, to) && to < from)
        report.error(lineOf(fx, "end"), "<FX> ends (%s) before it starts (%s)", end, start);
    // A negative musicLength means the music's length is unknown, and the test is skipped. Only
    // the header check sets a length.
    if (start && readDecimal(start, from) && script.musicLength >= 0 && from >= script.musicLength)
        report.warning(lineOf(fx, "start"), "<FX> starts at %s, at or after the music's end (%g): it never plays",
                       start, script.musicLength);
    // A null class has already been reported by checkClass, so nothing more can be checked against
    // it.
    if (!cls) return;
    reportForeignAttributes(fx, *cls, report);

    const char* name = fx.Attribute("name");
    // Glow entries ignore their name. They mark every layer at GLOW_LAYER as used, and they are an
    // error only if no such layer exists.
    if (cls->target == Target::GlowLayer) {
        bool glowLayer = false;
        for (Object2D& o : script.objects)
            if (o.kind == Target::Layer && o.slot == GLOW_LAYER) {
                o.used = true;
                glowLayer = true;
            }
        if (!glowLayer) report.error(fx.Row(), "a %s entry, but no layer of the script has z %d", cls->name, GLOW_LAYER);
        return;
    }
    // Entries with no target address nothing, so they need no name.
    if (cls->target == Target::None) return;
    if (!name || !*name) {
        report.error(fx.Row(), "<FX> has no name: it addresses nothing");
        return;
    }
    // A name of exactly EVENT_NAME_MAX characters passes; one more fails.
    if (std::strlen(name) > size_t(EVENT_NAME_MAX)) {
        report.error(lineOf(fx, "name"), "<FX> name '%s' is longer than %d characters: the show skips it", name,
                     EVENT_NAME_MAX);
        return;
    }
    if (cls->target == Target::Thing) checkThing(fx, *cls, name, script, report);
    else checkFlatTarget(fx, *cls, name, script, report);
}

}  // namespace

// Every entry gets checkEntry, including those past capacity. The capacity error fires once, on
// entry EVENT_CAPACITY+1. The start order is checked separately below.
void checkEffects(const TiXmlElement& header, CheckedScript& script, CheckReport& report) {
    int count = 0;
    double lastStart = 0;
    int lastLine = 0;
    for (const TiXmlElement* fx = header.FirstChildElement("FX"); fx; fx = fx->NextSiblingElement("FX")) {
        checkEntry(*fx, script, report);
        if (++count == EVENT_CAPACITY + 1)
            report.error(fx->Row(), "FX entries from here on are skipped: the timeline holds %d", EVENT_CAPACITY);
        // The list plays strictly in order: an entry due before the one above it waits for it.
        double start;
        // An entry whose start does not parse leaves lastStart and lastLine unchanged. lastLine
        // stays 0 until an entry with a readable start appears. Example: starts 5, 3, 4 warn on 3
        // against 5, and then on 4 against 3 is not warned.
        if (readDecimal(fx->Attribute("start"), start)) {
            if (lastLine && start < lastStart)
                report.warning(fx->Row(),
                               "<FX> starts at %g, before the entry on line %d (%g): it waits for that one (the "
                               "timeline plays in list order, so it and the entries after it stall until %g)",
                               start, lastLine, lastStart, lastStart);
            lastStart = start;
            lastLine = fx->Row();
        }
    }
}

// This registers the shared fxRules table under engineDEMO. headerWords calls it, so the header
// and its FX entries are registered together.
void effectWords(Vocabulary& words) {
    const std::vector<AttributeRule>& rules = fxRules();
    words.add("engineDEMO", "FX", RuleTable{rules.data(), rules.size()});
}

}  // namespace checker
