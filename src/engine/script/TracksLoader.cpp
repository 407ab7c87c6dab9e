// The script's <tracks> section into the engine: its tracks and keys (the document's keys win),
// the stream's tempo of rows, the document's name. Each problem is said with its file and line.
#include <tinyxml.h>

#include "engine/ZYL_DemoEngine.h"
#include "platform/Log.h"
#include "tracks/TrackSection.h"

void DemoEngine::loadTracks(const TiXmlDocument& script) {
    tracks::Section section;
    std::vector<tracks::SectionProblem> problems;
    tracks::readSection(script.RootElement(), scriptFile, tracks, section, problems);
    for (const tracks::SectionProblem& p : problems) platform::warn("tracks", "%s", tracks::problemLine(p).c_str());
    tracksBpm = section.bpm;
    tracksRowsPerBeat = section.rowsPerBeat;
    tracksFile = section.file;
    if (section.recorded)
        platform::warn("tracks", "%s beside the script is read as the tracks' file (keys recorded with F12)",
                       tracks::kRecordedFile);
    trackBindings.clear();   // bound again once the whole script is loaded (bindTracks)
}
