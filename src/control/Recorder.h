// Recording a performance (author mode, F12): while armed, every live value that reaches a track
// becomes a key on the row the show is at — step for buttons, linear for faders, one key a row
// (the row's last value) — shown at once. Stopping saves every track's keys to the tracks' file
// (the <tracks> section's, else recorded.rocket beside the script, which the next run reads as
// that file), so the next run and a capture play the performance back; the recorded tracks' live
// values are let go, so their keys play.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "control/ControlMap.h"

class DemoEngine;

namespace control {

class Recorder {
public:
    bool armed() const { return armed_; }
    void arm();
    // A value that reached track `index` at the (fractional) row. False when no key could be
    // made (the track or the whole set is full, the row out of reach).
    bool note(tracks::TrackSet& set, size_t index, float value, Feel feel, double row);
    // Stops and saves; the line to say in `said`. False when the file could not be written.
    bool stop(DemoEngine& engine, std::string& said);
    // F12: arms, or stops and saves; says what it did on standard error.
    void toggle(DemoEngine& engine);
    long keysMade() const { return keys_; }

private:
    bool armed_ = false;
    long keys_ = 0;
    std::vector<size_t> recorded_;   // tracks that took keys (reserved when armed)
};

// The file recorded keys are saved to: the tracks' own document, else tracks::kRecordedFile.
std::string recordingFile(const DemoEngine& engine);

}  // namespace control
