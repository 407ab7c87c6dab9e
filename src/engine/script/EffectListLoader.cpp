// The script's FX entries become the records of the event list.
#include <cstdlib>
#include <cstring>

#include "engine/script/EventClasses.h"
#include "engine/script/ScriptFile.h"
#include "engine/ZYL_DemoEngine.h"

namespace {

// Writes the attributes the entry carries into their slots.
void read(const TiXmlElement& fx, const EventAttribute* attributes, int count, float* block) {
    for (int i = 0; i < count; ++i)
        if (const char* v = fx.Attribute(attributes[i].name))
            block[attributes[i].slot] = attributes[i].reading == Reading::Integer ? float(std::atoi(v)) : float(std::atof(v));
}

}  // namespace

void DemoEngine::loadEffectList(const char* fileName) {
    if (!loadActions) return;   // without the list nothing is read
    TiXmlDocument doc;
    script::loadOrDie(doc, fileName);
    loadEffectList(doc);
}

void DemoEngine::loadEffectList(const TiXmlDocument& doc) {
    // One block for the whole list: values carry over from one entry to the next.
    float block[EVENT_PARAMS];
    for (float& p : block) p = PARAM_UNSET;
    if (!loadActions) return;

    // A reload replaces the records with the script's instead of adding a second copy.
    events.clear();

    const TiXmlElement* header = script::child(script::child(&doc, "demoproject"), "engineDEMO");
    if (!header) {
        script::warn(nullptr, "no <engineDEMO> element, so no effect list");
        return;
    }

    bool reportedFull = false;
    for (const TiXmlElement* fx = header->FirstChildElement("FX"); fx; fx = fx->NextSiblingElement("FX")) {
        const char* type = fx->Attribute("type");
        const char* cls = fx->Attribute("class");
        const char* name = fx->Attribute("name");
        const char* start = fx->Attribute("start");
        const char* end = fx->Attribute("end");

        read(*fx, kCommonEventAttributes, kCommonEventAttributeCount, block);
        if (!type || (std::strcmp(type, "2d") != 0 && std::strcmp(type, "3d") != 0))
            continue;  // not an effect of ours
        const EventClass* kind = eventClassFor(*fx);
        if (!kind) {
            if (!cls)
                script::warn(fx, "FX entry skipped: a 2d entry needs a class");
            else
                script::warn(fx, "FX entry skipped: unknown 2d class", cls);
            continue;
        }
        read(*fx, kind->attributes, kind->attributeCount, block);

        if (!start || !end) {
            script::warn(fx, "FX entry skipped: it needs both start and end");
            continue;
        }
        if (name && std::strlen(name) > size_t(EVENT_NAME_MAX)) {
            script::warn(fx, "FX entry skipped: its name is longer than 9 characters", name);
            continue;
        }
        if (events.count() >= EVENT_CAPACITY) {
            if (!reportedFull) script::warn(fx, "FX entries from here on skipped: the list holds 4096");
            reportedFull = true;
            continue;
        }
        events.add(kind->type[0] == '3', kind->code, float(std::atof(start)), float(std::atof(end)), name, block);
    }
}
