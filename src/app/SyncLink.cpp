/*
 * Implements the host side of the editor's sync client. Tracks, row and pause state are read
 * straight from the engine and the author state. Seeks and pauses are passed on through the author
 * mode's calls. A save writes every track's keys to the document named by documentName. The link
 * holds references to the engine and the author state, so both must outlive it.
 */
#include "app/SyncLink.h"

#include <algorithm>

#include "app/AuthorMode.h"
#include "engine/ZYL_DemoEngine.h"
#include "engine/script/SaveTarget.h"
#include "files/ShowFolder.h"
#include "platform/Log.h"
#include "tracks/TrackDocument.h"

SyncLink::SyncLink(DemoEngine& engine, author::AuthorState& state, const tracks::SyncAddress& address)
    : engine_(engine), state_(state), client_(*this, address) {}

// The <tracks> section's file wins. Otherwise the script's name loses its last extension, so
// "demotest.xml" gives "demotest.rocket". A name whose only dot is its first character keeps it,
// so ".xml" gives ".xml.rocket".
std::string SyncLink::documentName() const {
    if (!engine_.tracksFile.empty()) return engine_.tracksFile;
    std::string name = engine_.scriptFile;
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return name + ".rocket";
}

tracks::TrackSet& SyncLink::syncTracks() { return engine_.tracks; }
long SyncLink::syncTracksVersion() { return engine_.showsLoaded; }
double SyncLink::syncRow() { return engine_.frameTime().trackRow; }
bool SyncLink::syncPaused() { return author::paused(state_); }

// The editor speaks in rows; the engine turns the row into seconds before the author mode seeks
// there.
void SyncLink::syncSeek(uint32_t row) { author::seekToSeconds(engine_, engine_.secondsAtTrackRow(row)); }

void SyncLink::syncPause(bool paused) { author::setPaused(state_, engine_, paused); }

void SyncLink::syncSave() {
    const std::string name = documentName();
    // The document's length in rows: up to the last key.
    uint32_t rows = 0;
    // Each track's last key is taken as its highest, so last keys at rows 12 and 40 give 41 rows;
    // a set with no keys gives 0.
    const tracks::TrackSet& set = engine_.tracks;
    for (size_t i = 0; i < set.size(); ++i)
        if (!set.at(i).keys().empty()) rows = std::max(rows, set.at(i).keys().back().row + 1);
    // The target is vetted against the script first. Either a fault there or a failed save ends in
    // a warning, without recording the write.
    std::string error = script::keysTargetFault(engine_.scriptFile, name);
    if (!error.empty() || !tracks::saveDocument(name, set, rows, error)) {
        platform::warn("sync", "the keys were not saved: %s", error.c_str());
        return;
    }
    author::ownWrite(state_, name);
    platform::warn("sync", "the keys of %zu tracks saved in %s%s", set.size(), name.c_str(),
                   engine_.tracksFile.empty() ? " (the script's <tracks> names no file: give it file=\"...\" to "
                                                "read them back)"
                                              : "");
}
