// The header: engineDEMO's attributes and the music file it names.
#include <cstring>

#include "author/AttributeRules.h"
#include "author/Sections.h"
#include "engine/ZYL_DemoEngine.h"

namespace author {

namespace {

const AttributeRule kHeader[] = {
    {"name", Form::Text, 0, 0, DEMO_NAME_MAX},
    {"starttime", Form::Decimal, 0, 1e6},
    {"mp3", Form::Switch},
    {"it", Form::Switch},
    {"music", Form::File, 0, 0, MUSIC_FILE_MAX},
    {"loadactions", Form::Switch},
    {"interactive", Form::Switch},
};
const char* const kHeaderChildren[] = {"FX"};

// Only a value that readInteger accepts and that equals 1 counts as on. A missing attribute, an
// unreadable one or any other number such as 2 counts as off.
bool switchedOn(const TiXmlElement& e, const char* name) {
    long v = 0;
    return readInteger(e.Attribute(name), v) && v == 1;
}

}  // namespace

void checkHeader(const TiXmlElement& header, CheckedScript& script, CheckReport& report) {
    checkAttributes(header, table(kHeader), report);
    checkChildren(header, kHeaderChildren, report);
    // These flags are kept in the script for the later section checks; the warnings below also
    // test loadactions.
    script.loadActions = switchedOn(header, "loadactions");
    script.interactive = switchedOn(header, "interactive");

    const char* music = header.Attribute("music");
    // A missing or empty music attribute is only a warning, because the show still runs on its
    // clock.
    if (!music || !*music) {
        report.warning(header.Row(), "<engineDEMO> names no music: the show plays silently on the clock");
    } else if (std::strlen(music) <= size_t(MUSIC_FILE_MAX) && !fileReadable(script.pathOf(music))) {
        report.error(lineOf(header, "music"), "the music file '%s' is missing", music);
    }
    // This warns only when a music file is named, because then neither switch being 1 means the
    // file is never played.
    if (!switchedOn(header, "mp3") && !switchedOn(header, "it") && music && *music)
        report.warning(header.Row(), "<engineDEMO> has neither mp3=\"1\" (a stream) nor it=\"1\" (a module): the music is never played");
    // Any FX child with loadactions off is reported once, at the loadactions attribute.
    if (!script.loadActions && header.FirstChildElement("FX"))
        report.warning(lineOf(header, "loadactions"), "loadactions is not 1: the FX entries are never played");
}

}  // namespace author
