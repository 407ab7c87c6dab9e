// The tracks' readers: the editor's document (a section's `file`, or what the editor saves) and
// the script's <tracks> section with its document, read from the show's folder as the show
// reads them. The input is both: the document, and a script whose section may name any file
// of the folder (a FIFO, a link to /dev/zero, one leading out). What was read is then saved as
// the show saves (an editor's SAVE, a recording) to the section's file and the usual names: a
// save lands whole inside the folder or is refused, whatever stands where it writes.
#include <cmath>
#include <fstream>
#include <iterator>

#include <tinyxml.h>

#include "FuzzSupport.h"
#include "tracks/TrackDocument.h"
#include "tracks/TrackSection.h"
#include "xml/XmlFile.h"

namespace {

// What every reader promises: within the bounds, keys sorted one a row, values finite.
void checkSet(const tracks::TrackSet& set) {
    if (set.size() > tracks::kMaxTracks || set.keyCount() > tracks::kMaxKeysInAll) __builtin_trap();
    for (size_t i = 0; i < set.size(); ++i) {
        const tracks::Track& t = set.at(i);
        if (tracks::nameProblem(t.name()) || t.keys().size() > tracks::kMaxKeysPerTrack) __builtin_trap();
        for (size_t k = 0; k < t.keys().size(); ++k) {
            const tracks::Key& key = t.keys()[k];
            if (key.interpolation >= tracks::kInterpolationCount || key.row > tracks::kMaxRow) __builtin_trap();
            if (k > 0 && t.keys()[k - 1].row >= key.row) __builtin_trap();
        }
        for (double row : {-1.0, 0.0, 0.5, 63.25, 1e9})
            if (!std::isfinite(t.valueAt(row))) __builtin_trap();
    }
}

// Saves `set` to `name`; once saved, the file holds exactly the document's text.
void save(const std::string& name, const tracks::TrackSet& set, uint32_t rows) {
    std::string error;
    if (!tracks::saveDocument(name, set, rows, error)) {
        if (error.empty()) __builtin_trap();   // a refusal says why
        return;
    }
    std::ifstream in(name, std::ios::binary);
    const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (saved != tracks::documentText(set, rows)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::InShowFolder inFolder;
    tracks::TrackSet set;
    uint32_t rows = 0;
    std::vector<tracks::DocumentProblem> documentProblems;
    tracks::readDocument(reinterpret_cast<const char*>(data), size, set, rows, documentProblems);
    checkSet(set);
    // What the show saves reads back as it was.
    const std::string text = tracks::documentText(set, rows);
    tracks::TrackSet again;
    uint32_t rowsAgain = 0;
    documentProblems.clear();
    if (!tracks::readDocument(text.data(), text.size(), again, rowsAgain, documentProblems) ||
        again.size() != set.size() || again.keyCount() != set.keyCount() || rowsAgain != rows)
        __builtin_trap();

    // The same bytes as the show's folder's keys.rocket, and as a script whose section names a file.
    fuzz::writeShowInput(data, size, "keys.rocket");
    TiXmlDocument script;
    if (xml::parseText(script, reinterpret_cast<const char*>(data), size)) {
        tracks::Section section;
        std::vector<tracks::SectionProblem> problems;
        tracks::readSection(script.RootElement(), "demotest.xml", set, section, problems);
        checkSet(set);
        if (!(section.bpm > 0) || !(section.rowsPerBeat > 0)) __builtin_trap();
        for (const tracks::SectionProblem& p : problems)
            if (tracks::problemLine(p).empty()) __builtin_trap();
        if (!section.file.empty()) save(section.file, set, rows);
    }
    for (const char* name : {"keys.rocket", "recorded.rocket"}) save(name, set, rows);
    fuzz::checkNothingOutsideChanged();
    return 0;
}
