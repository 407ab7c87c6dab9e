// The header: engineDEMO's attributes and the music file it names.
#include <cstring>

#include "checker/AttributeRules.h"
#include "checker/Sections.h"
#include "checker/Vocabulary.h"
#include "engine/ZYL_DemoEngine.h"
#include "sound/AudioSource.h"

namespace checker {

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

// A switch is on only when it parses as the integer 1. A missing attribute, "yes" or "2" all count
// as off.
bool switchedOn(const TiXmlElement& e, const char* name) {
    long v = 0;
    return readInteger(e.Attribute(name), v) && v == 1;
}

// Dividing the stream's frame count by this rate gives its length in seconds.
constexpr double OUTPUT_RATE = 44100;   // the stream decoder's frames per second

// Opens the music as the show would (a module when it="1" wins, else a stream) and records its
// length in music time: seconds for a stream, orders for a module.
void checkMusic(const TiXmlElement& header, const char* music, const std::string& path, bool module,
                CheckedScript& script, CheckReport& report) {
    // musicLength is set only when an open succeeds. The error below relies on it still being
    // negative when the open failed.
    std::string error;
    if (module) {
        audio::ModuleSource source;
        if (source.open(path.c_str(), error)) script.musicLength = source.orders();
    } else {
        audio::StreamSource source;
        if (source.open(path.c_str(), 0, error)) script.musicLength = double(source.frames()) / OUTPUT_RATE;
    }
    if (script.musicLength < 0)
        report.error(lineOf(header, "music"), "the music file '%s' does not play as a %s (it=\"1\" or mp3=\"1\"): %s",
                     music, module ? "module" : "stream", error.c_str());
}

}  // namespace

// This stores loadActions, interactive and musicLength on the script. checkEntry reads musicLength
// for its start warning, so that warning appears only if this check runs first.
void checkHeader(const TiXmlElement& header, CheckedScript& script, CheckReport& report) {
    checkAttributes(header, table(kHeader), report);
    checkChildren(header, kHeaderChildren, report);
    script.loadActions = switchedOn(header, "loadactions");
    script.interactive = switchedOn(header, "interactive");

    const char* music = header.Attribute("music");
    const bool module = switchedOn(header, "it"), stream = switchedOn(header, "mp3");
    // Problem starts non-empty, so checkMusic runs only after fileProblem has returned empty. A
    // music name longer than MUSIC_FILE_MAX keeps the initial text, and its length is left to
    // checkAttributes to report.
    std::string path, problem = "is not named";
    if (!music || !*music) {
        report.warning(header.Row(), "<engineDEMO> names no music: the show plays silently on the clock");
    } else if (std::strlen(music) <= size_t(MUSIC_FILE_MAX)) {
        problem = script.fileProblem(music, module ? files::Kind::Module : files::Kind::Stream, path);
        if (!problem.empty())
            report.error(lineOf(header, "music"), "the music file '%s' %s", music, problem.c_str());
    }
    // When both switches are on, the module wins, since the module flag is what selects the file
    // kind and the source type. With neither switch on, the file is never opened.
    if (!stream && !module && music && *music)
        report.warning(header.Row(), "<engineDEMO> has neither mp3=\"1\" (a stream) nor it=\"1\" (a module): the music is never played");
    else if (problem.empty())
        checkMusic(header, music, path, module, script, report);
    double start;
    // starttime is compared in music time: seconds for a stream, orders for a module.
    if (script.musicLength >= 0 && readDecimal(header.Attribute("starttime"), start) && start >= script.musicLength)
        report.error(lineOf(header, "starttime"), "starttime=\"%s\" is at or past the music's end (%g)",
                     header.Attribute("starttime"), script.musicLength);
    // Without loadactions set to 1, a header that holds FX entries is warned once.
    if (!script.loadActions && header.FirstChildElement("FX"))
        report.warning(lineOf(header, "loadactions"), "loadactions is not 1: the FX entries are never played");
}

// This registers engineDEMO with its header rules, then its FX children through effectWords.
void headerWords(Vocabulary& words) {
    words.add("engineDEMO", "engineDEMO", table(kHeader));
    effectWords(words);
}

}  // namespace checker
