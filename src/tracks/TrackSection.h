// The script's <tracks> section: the rows' tempo for a stream show, the tracks it declares with
// their inline keys, and the editor's document (`file`) whose keys win for a track named in both.
// One reader for the show's load path, the checker and the fuzz harness.
#pragma once

#include "tracks/Track.h"

#include <string>
#include <vector>

class TiXmlElement;

namespace tracks {

constexpr double kDefaultBpm = 120;
constexpr double kDefaultRowsPerBeat = 8;
// Where a recording (author mode, F12) saves the keys when the script names no tracks file; the
// next run reads it as that file, so the performance plays back without a change to the script.
constexpr const char* kRecordedFile = "recorded.rocket";

struct Section {
    bool present = false;     // the script has a <tracks> section
    int line = 0;             // its line
    double bpm = kDefaultBpm;
    double rowsPerBeat = kDefaultRowsPerBeat;
    std::string file;         // the document's name in the show's folder, empty without
    int fileLine = 0;         // the line of the section's `file` attribute
    bool recorded = false;    // the script names no file: `file` is kRecordedFile, found beside it
};

struct SectionProblem {
    std::string file;         // the script, or the tracks file the problem is in
    int line = 0;             // 0: the whole file's
    bool error = true;        // else a warning
    std::string text;
};

// Reads the first <tracks> of `root` (the script's <demoproject>) into `out` (cleared first),
// then the document `section.file` names, read from the show's folder within its kind's bound:
// a track of the document replaces the keys of the one of that name, and tracks only the
// document has are added after the section's. A missing document is a warning (the editor
// makes it on its first save), one that does not read an error; either way the section's own
// keys stay. Without a `file` (or without the section), a kRecordedFile in the show's folder is
// read as the document. Every problem names its file and line. `folder`: the show's folder when
// it is not the current directory (the checker's).
void readSection(const TiXmlElement* root, const std::string& scriptName, TrackSet& out, Section& section,
                 std::vector<SectionProblem>& problems, const std::string& folder = "");

// "FILE:LINE: error|warning: text" (no LINE when 0).
std::string problemLine(const SectionProblem& p);

}  // namespace tracks
