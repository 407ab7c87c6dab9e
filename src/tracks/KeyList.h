// A track's keys as a reader meets them, one <key> at a time (a document's, the script's): each
// checked, gathered in the file's order and sorted once at the end, so keys in any order cost
// n log n (put one by one, a key before the others moves them all). A fault that repeats in a
// track is said at its first place and counted after.
#pragma once

#include "tracks/Track.h"
#include "tracks/TrackDocument.h"

#include <vector>

namespace tracks {

class KeyList {
public:
    // The room is the track's and the set's, counted once.
    KeyList(const Track& track, const TrackSet& set);

    // One key from its attributes' texts (nullptr when missing), at its line. False when refused.
    bool add(const char* row, const char* value, const char* interpolation, int line,
             std::vector<DocumentProblem>& problems);

    // Puts the keys in the track (a key on a row it has replaces its own, as setKey does) and
    // says the counted faults at the track's line. False when a key was refused.
    bool finish(Track& track, int trackLine, std::vector<DocumentProblem>& problems);

private:
    std::vector<Key> read_;
    size_t room_;
    bool ok_ = true;
    size_t refused_ = 0, errors_ = 0, twice_ = 0, unordered_ = 0;
};

// A number in an attribute's text (blanks after it allowed); false when missing or not a number.
bool numberIn(const char* text, double& value);

}  // namespace tracks
