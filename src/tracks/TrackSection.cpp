/*
 * Reads a script's <tracks> section into a TrackSet: its tempo attributes, the tracks it declares
 * with their inline keys, then the editor's document it names, or a recording found beside the
 * script. readSection clears the set and the Section, runs readSectionOnly, picks the file to read
 * and lets readDocumentFile lay that document's tracks over the section's. Problems from the
 * document reader are copied into SectionProblems tagged with the file they belong to, and
 * problemLine turns each into one line of text.
 */
#include "tracks/TrackSection.h"

#include "files/ShowFolder.h"
#include "tracks/TrackDocument.h"
#include "xml/XmlFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace tracks {
namespace {

constexpr double kMaxBpm = 10000;
constexpr double kMaxRowsPerBeat = 1024;

void say(std::vector<SectionProblem>& problems, const std::string& file, int line, bool error, std::string text) {
    problems.push_back({file, line, error, std::move(text)});
}

void takeDocumentProblems(std::vector<SectionProblem>& problems, const std::string& file,
                          const std::vector<DocumentProblem>& found) {
    for (const DocumentProblem& p : found) say(problems, file, p.line, p.error, p.text);
}

// A positive number within its bound, or the default with an error.
double tempo(const TiXmlElement& e, const char* name, double fallback, double most, const std::string& script,
             std::vector<SectionProblem>& problems) {
    const char* text = e.Attribute(name);
    if (!text) return fallback;
    char* end = nullptr;
    // errno is cleared first so an ERANGE seen below comes from this strtod. The test !(v > 0)
    // also refuses NaN, and *end != '\0' refuses trailing text such as "120x", which falls back to
    // 120 with an error quoting at most 40 bytes of the attribute.
    errno = 0;
    const double v = std::strtod(text, &end);
    if (end == text || *end != '\0' || errno == ERANGE || !(v > 0) || v > most) {
        say(problems, script, e.Row(), true,
            std::string(name) + " must be a number above 0 and at most " + std::to_string(int(most)) +
                " (\"" + std::string(text).substr(0, 40) + "\"); " + std::to_string(int(fallback)) + " is used");
        return fallback;
    }
    return v;
}

void readDocumentFile(const Section& section, const std::string& folder, TrackSet& out,
                      std::vector<SectionProblem>& problems) {
    // An empty folder means the show's own folder; a non-empty one is the checker's.
    const files::Resolved where = folder.empty() ? files::inShowFolder(section.file) : files::inFolder(folder, section.file);
    if (!where.ok()) {
        say(problems, section.file, 0, true, where.error);
        return;
    }
    // A negative size counts as a missing file: only a warning, and the section's inline keys stay
    // as read.
    if (files::stampOf(where.path).size < 0) {
        say(problems, section.file, 0, false,
            "no such tracks file yet: the section's own keys play (the editor writes it on its first save)");
        return;
    }
    std::string bytes, error;
    // A read error that starts with "is larger" is replaced by the Tracks kind's own over-limit
    // wording.
    if (!files::readRegularFile(where.path, files::limitOf(files::Kind::Tracks).maxBytes, bytes, error)) {
        say(problems, section.file, 0, true,
            error.rfind("is larger", 0) == 0 ? files::overLimitText(files::Kind::Tracks) : error);
        return;
    }
    TrackSet fromFile;
    uint32_t rows = 0;
    std::vector<DocumentProblem> found;
    const bool ok = readDocument(bytes.data(), bytes.size(), fromFile, rows, found);
    takeDocumentProblems(problems, section.file, found);
    // A document that failed with no track read adds nothing; one that failed partway still merges
    // the tracks it did read.
    if (!ok && fromFile.size() == 0) return;
    for (size_t i = 0; i < fromFile.size(); ++i) {
        const Track& source = fromFile.at(i);
        Track* target = out.add(source.name());
        if (!target) {
            say(problems, section.file, 0, true, "too many tracks (at most 4096): \"" + source.name() + "\" is left out");
            continue;
        }
        // Clearing first makes the document's keys replace the section's for a name in both; a
        // name only the document has is appended after the section's tracks by add.
        target->clearKeys();
        // The room is counted once a track: counting it a key cost the tracks' number each time.
        const size_t room = kMaxKeysInAll - std::min(kMaxKeysInAll, out.keyCount());
        const std::vector<Key>& keys = source.keys();
        target->setKeys(std::vector<Key>(keys.begin(), keys.begin() + std::min(room, keys.size())));
    }
}

// A recording saved beside a script that names no tracks file, to be read as that file. One that
// is there but is not to be read (a link out of the folder) is said, never passed over in silence.
bool recordingBeside(const std::string& folder, std::vector<SectionProblem>& problems) {
    const std::string beside = folder.empty() || folder == "." ? std::string(kRecordedFile) : folder + "/" + kRecordedFile;
    struct stat st {};
    // lstat does not follow a link, so a link under that name counts as present and the folder
    // check below decides whether it is read or refused with an error.
    if (::lstat(beside.c_str(), &st) != 0) return false;
    const files::Resolved where = folder.empty() ? files::inShowFolder(kRecordedFile) : files::inFolder(folder, kRecordedFile);
    if (!where.ok()) {
        say(problems, kRecordedFile, 0, true, where.error + ": the recording is not read");
        return false;
    }
    return true;
}

void readSectionOnly(const TiXmlElement* root, const std::string& scriptName, TrackSet& out, Section& section,
                     std::vector<SectionProblem>& problems) {
    const TiXmlElement* e = root ? root->FirstChildElement("tracks") : nullptr;
    if (!e) return;
    section.present = true;
    section.line = e->Row();
    section.bpm = tempo(*e, "bpm", kDefaultBpm, kMaxBpm, scriptName, problems);
    section.rowsPerBeat = tempo(*e, "rowsPerBeat", kDefaultRowsPerBeat, kMaxRowsPerBeat, scriptName, problems);
    if (const char* file = e->Attribute("file")) {
        section.file = file;
        section.fileLine = e->Row();
        // An empty file attribute leaves section.file empty, so readSection may still fall back to
        // a recording.
        if (section.file.empty()) say(problems, scriptName, e->Row(), true, "the tracks' file attribute is empty");
    }
    for (const TiXmlElement* t = e->FirstChildElement(); t; t = t->NextSiblingElement()) {
        if (std::strcmp(t->Value(), "track") != 0) {
            say(problems, scriptName, t->Row(), false, std::string("<") + t->Value() + "> is not a <track>: skipped");
            continue;
        }
        const char* name = t->Attribute("name");
        if (const char* why = nameProblem(name ? name : "")) {
            say(problems, scriptName, t->Row(), true, why);
            continue;
        }
        if (out.find(name))
            say(problems, scriptName, t->Row(), false, std::string("track \"") + name + "\" twice: its keys are joined");
        Track* track = out.add(name);
        if (!track) {
            say(problems, scriptName, t->Row(), true, "too many tracks (at most 4096)");
            // Once the set is full, the section's remaining tracks are not read.
            break;
        }
        std::vector<DocumentProblem> found;
        // readKeys' result is not needed here: its refusals are already errors in found.
        readKeys(*t, *track, out, found);
        takeDocumentProblems(problems, scriptName, found);
    }
}

}  // namespace

void readSection(const TiXmlElement* root, const std::string& scriptName, TrackSet& out, Section& section,
                 std::vector<SectionProblem>& problems, const std::string& folder) {
    out.clear();
    // Resetting the Section keeps nothing from an earlier script in a reused one.
    section = Section{};
    readSectionOnly(root, scriptName, out, section, problems);
    if (section.file.empty() && recordingBeside(folder, problems)) {
        section.file = kRecordedFile;
        // Without a <tracks> section, section.line and so fileLine stay 0.
        section.fileLine = section.line;
        section.recorded = true;
    }
    if (!section.file.empty()) readDocumentFile(section, folder, out, problems);
}

std::string problemLine(const SectionProblem& p) {
    std::string line = p.file;
    // For example "show.xml:12: error: …" but "recorded.rocket: warning: …" when the line is 0.
    if (p.line > 0) line += ":" + std::to_string(p.line);
    line += p.error ? ": error: " : ": warning: ";
    return line + p.text;
}

}  // namespace tracks
