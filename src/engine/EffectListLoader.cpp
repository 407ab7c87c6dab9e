// The script's FX entries become the records of the event list.
#include <cstdlib>
#include <cstring>

#include "engine/ScriptFile.h"
#include "engine/ZYL_DemoEngine.h"

namespace {

// Maps a 2d entry's class attribute to its event code. Names are compared exactly, with strcmp.
struct ClassName {
    const char* name;
    uint8_t code;
};
const ClassName kClasses2D[] = {
    {"flash", FX_FLASH}, {"skin", FX_SKIN}, {"layer", FX_LAYER},
    {"glow", FX_GLOW},   {"radial", FX_RADIAL}, {"r2txt", FX_R2TXT},
};

// Writes the attribute's decimal value into the slot when the entry carries it.
void apply(const TiXmlElement* fx, const char* attribute, float* block, int slot) {
    // atof reads a leading decimal number and gives 0 for text without one. An absent attribute
    // leaves the slot as it was.
    if (const char* v = fx->Attribute(attribute)) block[slot] = float(std::atof(v));
}

}  // namespace

void DemoEngine::loadEffectList(const char* fileName) {
    float block[EVENT_PARAMS];
    // Slots are set to PARAM_UNSET once, before any entry is read, and are not reset between
    // entries. Each record is therefore built from whatever each slot last held.
    for (float& p : block) p = PARAM_UNSET;
    if (!loadActions) return;

    // A reload replaces the records with the script's instead of adding a second copy.
    events.clear();

    TiXmlDocument doc;
    script::loadOrDie(doc, fileName);
    TiXmlElement* header = script::child(script::child(&doc, "demoproject"), "engineDEMO");
    if (!header) {
        script::warn(nullptr, "no <engineDEMO> element, so no effect list");
        return;
    }

    bool reportedFull = false;
    for (TiXmlElement* fx = header->FirstChildElement("FX"); fx; fx = fx->NextSiblingElement("FX")) {
        const char* type = fx->Attribute("type");
        const char* cls = fx->Attribute("class");
        const char* name = fx->Attribute("name");
        const char* start = fx->Attribute("start");
        const char* end = fx->Attribute("end");

        // Attributes share slots: blur, strenght and fps write slots 0, 1 and 3 after fadein,
        // fadeout and maxalpha. An entry carrying both of a pair keeps the later one.
        apply(fx, "fadein", block, 0);
        apply(fx, "fadeout", block, 1);
        // blendfunc is read as an integer, so "2.7" gives 2, and it is then stored as a float.
        if (const char* v = fx->Attribute("blendfunc")) block[2] = float(std::atoi(v));
        apply(fx, "maxalpha", block, 3);
        apply(fx, "z", block, 4);
        apply(fx, "blur", block, 0);
        apply(fx, "strenght", block, 1);
        apply(fx, "fps", block, 3);

        uint8_t is3D;
        uint8_t code = 0;
        if (type && std::strcmp(type, "2d") == 0) {
            is3D = 0;
            if (!cls) {
                script::warn(fx, "FX entry skipped: a 2d entry needs a class");
                continue;
            }
            bool known = false;
            for (const ClassName& c : kClasses2D)
                if (std::strcmp(cls, c.name) == 0) {
                    code = c.code;
                    known = true;
                }
            if (!known) {
                script::warn(fx, "FX entry skipped: unknown 2d class", cls);
                continue;
            }
            if (code == FX_RADIAL) {
                static const char* const kRadial[] = {"alphamax", "alphamin", "passes",  "power",
                                                      "usemotion", "motionx", "motiony", "motiongen",
                                                      "motioncx", "motioncy"};
                // A radial entry's ten attributes take slots 0 to 9 in this order, over any values
                // written above.
                for (int slot = 0; slot < 10; ++slot) apply(fx, kRadial[slot], block, slot);
            }
        } else if (type && std::strcmp(type, "3d") == 0) {
            is3D = 1;
            // Another class than "hitcam" has no code of its own: the thing's type decides.
            code = (cls && std::strcmp(cls, "hitcam") == 0) ? FX3D_HITCAM : FX3D_PLAIN;
            // An fps attribute makes any 3d entry FX3D_FPS, whatever its class.
            if (fx->Attribute("fps")) code = FX3D_FPS;
        } else {
            // Entries with no type, or a type other than 2d or 3d, are passed over without a
            // warning.
            continue;  // not an effect of ours
        }

        if (!start || !end) {
            script::warn(fx, "FX entry skipped: it needs both start and end");
            continue;
        }
        // A missing name passes this check; only a given one is measured.
        if (name && std::strlen(name) > size_t(EVENT_NAME_MAX)) {
            script::warn(fx, "FX entry skipped: its name is longer than 9 characters", name);
            continue;
        }
        if (events.count() >= EVENT_CAPACITY) {
            // Once the list is full, the remaining entries are skipped with a single warning.
            if (!reportedFull) script::warn(fx, "FX entries from here on skipped: the list holds 4096");
            reportedFull = true;
            continue;
        }
        // start and end go through atof, so text that is not a number gives 0.
        events.add(is3D, code, float(std::atof(start)), float(std::atof(end)), name, block);
    }
}
