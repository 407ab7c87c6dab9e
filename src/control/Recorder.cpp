/*
 * Turns live track values into stored keys while armed, and writes them out on stop. arm clears
 * the key tally and the list of touched tracks. note then adds or replaces one key per row and
 * remembers each track it touched. stop disarms, lets go of those tracks' live values so their
 * keys play, and saves the whole set. toggle pairs arm and stop behind one key.
 */
#include "control/Recorder.h"

#include <algorithm>
#include <cmath>

#include "engine/ZYL_DemoEngine.h"
#include "engine/script/SaveTarget.h"
#include "platform/Log.h"
#include "tracks/TrackDocument.h"
#include "tracks/TrackSection.h"

namespace control {

std::string recordingFile(const DemoEngine& engine) {
    return engine.tracksFile.empty() ? std::string(tracks::kRecordedFile) : engine.tracksFile;
}

void Recorder::arm() {
    armed_ = true;
    keys_ = 0;
    recorded_.clear();
    recorded_.reserve(tracks::kMaxTracks);   // no allocation while playing
}

bool Recorder::note(tracks::TrackSet& set, size_t index, float value, Feel feel, double row) {
    // The test !(row >= 0) also rejects NaN. The row is floored, so a value arriving at row 12.7
    // lands on row 12.
    if (!armed_ || index >= set.size() || !(row >= 0) || row > double(tracks::kMaxRow)) return false;
    tracks::Track& track = set.at(index);
    const tracks::Key key{uint32_t(std::floor(row)), value,
                          uint8_t(feel == Feel::Button ? tracks::Interpolation::Step : tracks::Interpolation::Linear)};
    if (tracks::keyProblem(key.row, key.value, key.interpolation)) return false;
    const auto& keys = track.keys();
    // Keys are searched by row alone. Only a key on a new row is held to the track's and the set's
    // limits and counted in keys_.
    const bool onItsRow = std::binary_search(keys.begin(), keys.end(), key,
                                             [](const tracks::Key& a, const tracks::Key& b) { return a.row < b.row; });
    if (!onItsRow && (keys.size() >= tracks::kMaxKeysPerTrack || !set.roomForKey())) return false;
    track.setKey(key);   // a key on the row already: the row's last value replaces it
    if (!onItsRow) ++keys_;
    if (std::find(recorded_.begin(), recorded_.end(), index) == recorded_.end() && recorded_.size() < set.size())
        recorded_.push_back(index);
    return true;
}

bool Recorder::stop(DemoEngine& engine, std::string& said) {
    armed_ = false;
    uint32_t rows = 0;
    for (size_t i = 0; i < engine.tracks.size(); ++i) {
        const auto& keys = engine.tracks.at(i).keys();
        // The saved length covers the furthest key of any track, recorded or not: a last key on
        // row 63 makes at least 64 rows.
        if (!keys.empty()) rows = std::max(rows, keys.back().row + 1);
    }
    for (size_t index : recorded_)
        if (index < engine.tracks.size()) engine.tracks.at(index).clearLive();   // the keys play now
    const std::string file = recordingFile(engine);
    std::string error = script::keysTargetFault(engine.scriptFile, file);
    // A fault in the save target is checked before writing. Either way the keys stay in the tracks
    // in memory.
    if (!error.empty() || !tracks::saveDocument(file, engine.tracks, rows, error)) {
        said = "recording stopped, " + std::to_string(keys_) + " keys kept but not saved: " + error;
        return false;
    }
    said = "recording stopped: " + std::to_string(keys_) + " keys in " + std::to_string(recorded_.size()) +
           " tracks saved to " + file;
    if (engine.tracksFile.empty()) said += " (the next run plays it back)";
    return true;
}

void Recorder::toggle(DemoEngine& engine) {
    if (!armed_) {
        arm();
        platform::warn("author", "recording: every live value becomes a key (F12 stops and saves)");
        return;
    }
    std::string said;
    // stop's result is not checked here; its line is printed whether the save worked or not.
    stop(engine, said);
    platform::warn("author", "%s", said.c_str());
}

}  // namespace control
