// The timeline: every FX entry of engineDEMO, its class, its times and what its name addresses.
#include <cstring>
#include <string>
#include <vector>

#include "author/AttributeRules.h"
#include "author/FxClasses.h"
#include "author/NearestName.h"
#include "author/Sections.h"
#include "scene3d/zylEngine.h"
#include "timeline/ZYL_Events.h"

namespace author {

namespace {

// How far into each array an event looks for its name (event playback's searches).
constexpr int FLASHES_ON_TIMELINE = 6;
constexpr int SKINS_ON_TIMELINE = 31;
constexpr int LAYERS_ON_TIMELINE = 6;
// The z a layer must sit at for a glow entry to have its layer (see checkEntry).
constexpr int GLOW_Z = 31;

// Ranges of the attributes every entry may carry, and of the radial trail's.
const AttributeRule kFx[] = {
    {"type", Form::Text},         {"class", Form::Text},          {"name", Form::Text},
    {"start", Form::Decimal, 0, 1e6}, {"end", Form::Decimal, 0, 1e6}, {"fadein", Form::Decimal, 0, 1},
    {"fadeout", Form::Decimal, 0, 1}, {"blendfunc", Form::Integer, 0, 6}, {"maxalpha", Form::Decimal, 0, 1},
    {"z", Form::Decimal},         {"blur", Form::Decimal, 0, 1},  {"strenght", Form::Decimal, 0, 1},
    {"fps", Form::Decimal, 0, 1000},
    {"alphamax", Form::Decimal, 0, 1}, {"alphamin", Form::Decimal, 0, 1}, {"passes", Form::Integer, 0, 64},
    {"power", Form::Decimal},     {"usemotion", Form::Decimal},   {"motionx", Form::Decimal},
    {"motiony", Form::Decimal},   {"motiongen", Form::Decimal},   {"motioncx", Form::Decimal},
    {"motioncy", Form::Decimal},
};

// Thing, None and any other kind are all called "object" in messages.
const char* kindName(Target t) {
    switch (t) {
        case Target::Flash: return "flash";
        case Target::Skin: return "skin";
        case Target::Layer: return "layer";
        default: return "object";
    }
}

// Slots at or past this are reported: flashes 0-5, skins 0-30, and layers, or any other kind, 0-5.
int timelineReach(Target t) {
    return t == Target::Flash ? FLASHES_ON_TIMELINE : t == Target::Skin ? SKINS_ON_TIMELINE : LAYERS_ON_TIMELINE;
}

// The class's own list ends with a null pointer.
bool ownAttribute(const FxClass& c, const char* name) {
    for (const char* const* a = c.own; *a; ++a)
        if (std::strcmp(*a, name) == 0) return true;
    return false;
}

// An attribute that some other class reads but this one does not.
void reportForeignAttributes(const TiXmlElement& fx, const FxClass& cls, CheckReport& report) {
    // Each attribute this class does not own is looked up in every class. The first owner found is
    // named in a single warning. Names that no class owns are left to checkAttributes. The
    // warning's line is the attribute's row when it has one, else the entry's.
    size_t count;
    const FxClass* all = fxClasses(count);
    for (const TiXmlAttribute* a = fx.FirstAttribute(); a; a = a->Next()) {
        if (ownAttribute(cls, a->Name())) continue;
        for (size_t i = 0; i < count; ++i)
            if (ownAttribute(all[i], a->Name())) {
                report.warning(a->Row() > 0 ? a->Row() : fx.Row(), "<FX> %s is read for %s entries only; ignored here",
                               a->Name(), all[i].name);
                break;
            }
    }
}

// A 2d entry must name a class. A 3d entry whose class matches nothing but which carries fps falls
// back to the class registered without a name. Otherwise the error lists every named class of that
// type and adds a suggestion.
const FxClass* checkClass(const TiXmlElement& fx, const char* type, CheckReport& report) {
    const char* name = fx.Attribute("class");
    if (std::strcmp(type, "2d") == 0 && !name) {
        report.error(fx.Row(), "<FX> of type 2d has no class: the show skips it");
        return nullptr;
    }
    if (const FxClass* c = findFxClass(type, name)) return c;
    if (std::strcmp(type, "3d") == 0 && fx.Attribute("fps")) return findFxClass(type, nullptr);
    size_t count;
    const FxClass* all = fxClasses(count);
    std::vector<const char*> names;
    std::string list;
    for (size_t i = 0; i < count; ++i)
        if (std::strcmp(all[i].type, type) == 0 && all[i].name) {
            names.push_back(all[i].name);
            list += list.empty() ? "" : ", ";
            list += all[i].name;
        }
    report.error(lineOf(fx, "class"), "<FX> class \"%s\" is no %s class (%s)%s", name, type, list.c_str(),
                 didYouMean(name, names.data(), names.size()).c_str());
    return nullptr;
}

void checkFlatTarget(const TiXmlElement& fx, const FxClass& cls, const char* name, CheckedScript& script,
                     CheckReport& report) {
    const int line = lineOf(fx, "name");
    // Only the first object of the right kind and name is looked at. A skin at z 31 is past the
    // reach of 31, so it gets "skins 0-30 only" and is not marked used.
    if (Object2D* o = script.find(cls.target, name)) {
        if (o->slot >= timelineReach(cls.target)) {
            report.error(line, "%s '%s' (line %d) is at %s %d: events reach %ss 0-%d only", kindName(cls.target), name,
                         o->line, cls.target == Target::Flash ? "place" : "z", o->slot, kindName(cls.target),
                         timelineReach(cls.target) - 1);
            return;
        }
        o->used = true;
        return;
    }
    // A name held by an object of another kind gets that kind named instead of a spelling
    // suggestion.
    for (const Object2D& other : script.objects)
        if (other.name == name) {
            report.error(line, "'%s' is a %s (line %d), not a %s", name, kindName(other.kind), other.line,
                         kindName(cls.target));
            return;
        }
    std::vector<const char*> names;
    for (const Object2D& o : script.objects)
        if (o.kind == cls.target) names.push_back(o.name.c_str());
    report.error(line, "no %s of the script is called '%s'%s", kindName(cls.target), name,
                 didYouMean(name, names.data(), names.size()).c_str());
}

void checkThing(const TiXmlElement& fx, const FxClass& cls, const char* name, const CheckedScript& script,
                CheckReport& report) {
    // Without the scene engine's names nothing here can be checked.
    if (!script.thingsKnown) return;   // the scene engine said why it has no names
    const int line = lineOf(fx, "name");
    const auto found = script.things.find(name);
    if (found == script.things.end()) {
        std::vector<const char*> names;
        for (const auto& t : script.things) names.push_back(t.first.c_str());
        report.error(line, "the scene engine has no scene, camera, emitter, region or object called '%s'%s", name,
                     didYouMean(name, names.data(), names.size()).c_str());
        return;
    }
    const int type = found->second;
    // An fps entry is accepted on any kind of thing. Without fps, hitcam on a non-camera and any
    // entry on a plain object are warned about.
    if (fx.Attribute("fps")) return;   // any clock takes a frame rate
    if (cls.code == FX3D_HITCAM && type != ZYL_THING_CAMERA)
        report.warning(lineOf(fx, "class"), "hitcam on '%s', which is no camera: there is no hit", name);
    if (type == ZYL_THING_OBJECT)
        report.warning(line, "'%s' is an object of the scene engine: only an entry with fps acts on it", name);
}

void checkEntry(const TiXmlElement& fx, CheckedScript& script, CheckReport& report) {
    // Attribute ranges are checked on every entry, even one skipped later for its type.
    checkAttributes(fx, table(kFx), report);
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
    const FxClass* cls = checkClass(fx, type, report);
    const char* start = fx.Attribute("start");
    const char* end = fx.Attribute("end");
    // The start and end errors come before the class is known, so they are reported even when the
    // class is wrong. With both missing, the message names start.
    if (!start || !end) report.error(fx.Row(), "<FX> has no %s: the show skips it", start ? "end" : "start");
    double from, to;
    // Equal times pass; start 10 with end 5 is an error.
    if (start && end && readDecimal(start, from) && readDecimal(end, to) && to < from)
        report.error(lineOf(fx, "end"), "<FX> ends (%s) before it starts (%s)", end, start);
    if (!cls) return;
    reportForeignAttributes(fx, *cls, report);

    const char* name = fx.Attribute("name");
    if (cls->target == Target::None) {
        // Of the entries that address nothing, only glow is checked. Every layer at z 31 is marked
        // used, not just the first.
        if (cls->code == FX_GLOW) {
            bool glowLayer = false;
            for (Object2D& o : script.objects)
                if (o.kind == Target::Layer && o.slot == GLOW_Z) {
                    o.used = true;
                    glowLayer = true;
                }
            if (!glowLayer) report.error(fx.Row(), "a glow entry, but no layer of the script has z %d", GLOW_Z);
        }
        return;
    }
    if (!name || !*name) {
        report.error(fx.Row(), "<FX> has no name: it addresses nothing");
        return;
    }
    // The length is checked before the target, so an over-long name gets no lookup or suggestion.
    if (std::strlen(name) > size_t(EVENT_NAME_MAX)) {
        report.error(lineOf(fx, "name"), "<FX> name '%s' is longer than %d characters: the show skips it", name,
                     EVENT_NAME_MAX);
        return;
    }
    if (cls->target == Target::Thing) checkThing(fx, *cls, name, script, report);
    else checkFlatTarget(fx, *cls, name, script, report);
}

}  // namespace

// Each entry is checked in document order.
void checkEffects(const TiXmlElement& header, CheckedScript& script, CheckReport& report) {
    int count = 0;
    double lastStart = 0;
    int lastLine = 0;
    for (const TiXmlElement* fx = header.FirstChildElement("FX"); fx; fx = fx->NextSiblingElement("FX")) {
        checkEntry(*fx, script, report);
        // The count compares equal only once, so the overflow is reported a single time, at the
        // first entry past the capacity.
        if (++count == EVENT_CAPACITY + 1)
            report.error(fx->Row(), "FX entries from here on are skipped: the timeline holds %d", EVENT_CAPACITY);
        // The list plays strictly in order: an entry due before the one above it waits for it.
        double start;
        // An entry whose start does not read leaves the last start and line untouched. A lastLine
        // of 0 means no earlier readable start.
        if (readDecimal(fx->Attribute("start"), start)) {
            if (lastLine && start < lastStart)
                report.warning(fx->Row(), "<FX> starts at %g, before the entry on line %d (%g): it waits for that one",
                               start, lastLine, lastStart);
            // The comparison moves on to each new start, so starts 5, 3, 4 warn only at 3, because
            // 4 is compared with 3.
            lastStart = start;
            lastLine = fx->Row();
        }
    }
}

}  // namespace author
