// The <controls> section: every <osc> and <midi> row's address or message, and the track or the
// action (with its target) it drives, as the show reads them.
#include <cstring>
#include <string>
#include <vector>

#include "checker/AttributeRules.h"
#include "checker/NearestName.h"
#include "checker/Sections.h"
#include "checker/Vocabulary.h"
#include "control/ControlMap.h"
#include "control/OscMessages.h"
#include "tracks/Track.h"

namespace checker {

namespace {

// What every control may carry beside its own attributes.
#define CONTROL_TARGET_RULES                                                                           \
    {"track", Form::Text, 0, 0, int(tracks::kMaxNameBytes)}, {"action", Form::Text}, {"target", Form::Text}, \
        {"amount", Form::Decimal, -1, 1}, {"record", Form::Text}

// The rows checkAttributes holds each <osc> to. The path is text capped at control::kMaxPathBytes.
// Min and max are accepted here so that they are not reported as unknown, and checkOsc then warns
// that <osc> ignores them. The macro appends the rows every control shares.
const AttributeRule kOsc[] = {{"path", Form::Text, 0, 0, int(control::kMaxPathBytes)},
                              {"min", Form::Decimal},
                              {"max", Form::Decimal},
                              CONTROL_TARGET_RULES};
// The ranges admit bits 8-13 and allow cc, note and bend together. checkMidi narrows this further:
// bits must be exactly 7 or 14, and exactly one of the kinds may be present.
const AttributeRule kMidi[] = {
    {"cc", Form::Integer, 0, 127},      {"note", Form::Integer, 0, 127}, {"bend", Form::Text},
    {"channel", Form::Integer, 1, 16},  {"bits", Form::Integer, 7, 14},  {"min", Form::Decimal},
    {"max", Form::Decimal},             CONTROL_TARGET_RULES};
// These are the only children checkChildren lets through. The loop in checkControls skips any
// other child because checkChildren has already reported it.
const char* const kControlsChildren[] = {"osc", "midi"};
// An empty rule table: the <controls> element itself and each greetings <line> declare no
// attributes of their own.
constexpr RuleTable kNoAttributes = {nullptr, 0};

// The track or the action a control drives.
void checkDriven(const TiXmlElement& e, CheckedScript& script, CheckReport& report) {
    const char* track = e.Attribute("track");
    const bool action = e.Attribute("action") != nullptr;
    // The two conflicts are tested first and each returns, so every later step sees exactly one of
    // track or action. For example, track="a" action="b" yields this single error and nothing
    // more.
    if (track && action) {
        report.error(e.Row(), "<%s> sets a track or presses an action, not both: the show skips it", e.Value());
        return;
    }
    if (!track && !action) {
        report.error(e.Row(), "<%s> names no track and no action: the show skips it", e.Value());
        return;
    }
    // Record is validated whether track or action drives the row. An action with record="x"
    // therefore gets both this error and the warning that actions are not recorded.
    if (const char* record = e.Attribute("record"))
        if (std::strcmp(record, "step") != 0 && std::strcmp(record, "linear") != 0)
            report.error(lineOf(e, "record"), "<%s> record is step or linear, not '%s': the show skips it", e.Value(),
                         record);
    if (action) {
        if (e.Attribute("record")) report.warning(lineOf(e, "record"), "an action is not recorded: record is ignored");
        checkKeyAction(e, script, report);
        return;
    }
    // nameProblem returns null for a well-formed name. Only then does the name go on to
    // checkTrackName, so a malformed name is reported once.
    if (const char* problem = tracks::nameProblem(track))
        report.error(lineOf(e, "track"), "<%s> track '%s': %s: the show skips it", e.Value(), track, problem);
    else checkTrackName(track, lineOf(e, "track"), script, report);
}

// Paths collects every path accepted so far, in section order. checkControls owns it and shares it
// across all <osc> rows of the section, which is why the first mapping of a path is the one that
// acts.
void checkOsc(const TiXmlElement& e, std::vector<std::string>& paths, CheckedScript& script, CheckReport& report) {
    checkAttributes(e, table(kOsc), report);
    const char* path = e.Attribute("path");
    // oscPathProblem also receives a null path when the attribute is missing. The report then
    // points at the element's row and prints an empty path.
    if (const char* problem = control::oscPathProblem(path)) {
        report.error(path ? lineOf(e, "path") : e.Row(), "<osc> path '%s' is no OSC address of the map: %s",
                     path ? path : "", problem);
        return;
    }
    // A built-in path returns before it is pushed, so a later row with the same path is not also
    // warned as mapped above.
    for (int i = 0; i < control::kBuiltInAddressCount; ++i)
        if (std::strcmp(control::kBuiltInAddresses[i].path, path) == 0) {
            report.error(lineOf(e, "path"), "<osc> path %s is a built-in address (%s): the built-in one acts", path,
                         control::kBuiltInAddresses[i].takes);
            return;
        }
    // A duplicate is warned about and still pushed. A third copy therefore matches the first and
    // is warned about too.
    for (const std::string& p : paths)
        if (p == path) {
            report.warning(lineOf(e, "path"), "<osc> path %s is mapped above too: only the first acts", path);
            break;
        }
    paths.push_back(path);
    if (e.Attribute("min") || e.Attribute("max"))
        report.warning(e.Row(), "<osc> takes its value as sent: min and max are read for <midi> only");
    // Only rows whose path passed the checks above get their track or action checked.
    checkDriven(e, script, report);
}

void checkMidi(const TiXmlElement& e, CheckedScript& script, CheckReport& report) {
    checkAttributes(e, table(kMidi), report);
    // This counts how many control::kMidiKinds attributes are present. Zero kinds, or two such as
    // cc and note, are both rejected, and the count is shown in the message.
    int kinds = 0;
    for (int i = 0; i < control::kMidiKindCount; ++i) kinds += e.Attribute(control::kMidiKinds[i].attribute) != nullptr;
    if (kinds != 1) {
        report.error(e.Row(), "<midi> is one of cc=\"N\", note=\"N\" or bend=\"1\" (it has %d): the show skips it",
                     kinds);
        return;
    }
    if (!e.Attribute("channel"))
        report.warning(e.Row(), "<midi> names no channel: channel 1 is taken");
    // cc stays -1 unless readInteger parses the cc attribute. A 14-bit row with no cc, or with
    // cc="40", fails the 0-31 test, while bits="14" cc="7" passes.
    long cc = -1;
    if (const char* bits = e.Attribute("bits")) {
        if (std::strcmp(bits, "7") != 0 && std::strcmp(bits, "14") != 0)
            report.error(lineOf(e, "bits"), "<midi> bits is 7 or 14, not '%s': the show skips it", bits);
        else if (std::strcmp(bits, "14") == 0 && (!readInteger(e.Attribute("cc"), cc) || cc < 0 || cc > 31))
            report.error(lineOf(e, "bits"), "a 14-bit <midi> pair is a controller cc 0-31 (its fine part is 32 above): "
                                            "the show skips it");
    }
    // An error on bits does not stop the track or action check.
    checkDriven(e, script, report);
}

}  // namespace

// Only the first <controls> section is checked. Rows are counted per kind, and the overflow error
// fires once, on the first row past control::kMaxControls of that kind. Every later row is still
// checked in full.
void checkControls(const TiXmlElement& project, CheckedScript& script, CheckReport& report) {
    const TiXmlElement* section = project.FirstChildElement("controls");
    if (!section) return;
    if (const TiXmlElement* second = section->NextSiblingElement("controls"))
        report.warning(second->Row(), "a second <controls> section: the show reads the first only");
    checkAttributes(*section, kNoAttributes, report);
    checkChildren(*section, kControlsChildren, report);
    std::vector<std::string> paths;
    int osc = 0, midi = 0;
    for (const TiXmlElement* e = section->FirstChildElement(); e; e = e->NextSiblingElement()) {
        const bool isOsc = std::strcmp(e->Value(), "osc") == 0;
        if (!isOsc && std::strcmp(e->Value(), "midi") != 0) continue;   // said by checkChildren
        if (++(isOsc ? osc : midi) == control::kMaxControls + 1)
            report.error(e->Row(), "<%s> controls from here on are skipped: the map holds %d", e->Value(),
                         control::kMaxControls);
        if (isOsc) checkOsc(*e, paths, script, report);
        else checkMidi(*e, script, report);
    }
}

void controlWords(Vocabulary& words) {
    words.add("controls", "controls", kNoAttributes);
    words.add("controls", "osc", table(kOsc));
    words.add("controls", "midi", table(kMidi));
}

}  // namespace checker
