/*
 * Checks each key's attribute texts as they arrive and collects the accepted keys in read_. finish
 * hands them to the track and reports how many more times each repeated fault occurred. The room
 * for keys is fixed once, at construction, from what the track and the set still allow.
 */
#include "tracks/KeyList.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>

namespace tracks {

namespace {

constexpr size_t kSaidEach = 8;   // refused keys said one by one in a track; the rest are counted

void say(std::vector<DocumentProblem>& problems, int line, bool error, std::string text) {
    problems.push_back({line, error, std::move(text)});
}

}  // namespace

// strtod skips leading blanks and trailing blanks are skipped here, so "12 " reads 12 and "12x"
// fails. ERANGE from overflow or underflow (for example "1e-400") also fails.
bool numberIn(const char* text, double& value) {
    if (!text || !*text) return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtod(text, &end);
    while (end && (*end == ' ' || *end == '\t')) ++end;
    return end && *end == '\0' && errno != ERANGE;
}

KeyList::KeyList(const Track& track, const TrackSet& set)
    : room_(std::min(kMaxKeysPerTrack - std::min(kMaxKeysPerTrack, track.keys().size()),
                     kMaxKeysInAll - std::min(kMaxKeysInAll, set.keyCount()))) {}

bool KeyList::add(const char* rowText, const char* valueText, const char* interpolationText, int line,
                  std::vector<DocumentProblem>& problems) {
    double row = 0, value = 0, interpolation = 0;
    const char* why = nullptr;
    if (!numberIn(rowText, row) || !numberIn(valueText, value)) {
        why = "a <key> needs numbers in row and value";
    } else {
        // A missing interpolation stays 0. An unreadable or fractional one (for example "1.5")
        // becomes -1, and keyProblem decides what to do with it.
        if (interpolationText && !numberIn(interpolationText, interpolation)) interpolation = -1;
        if (interpolation != int(interpolation)) interpolation = -1;
        why = keyProblem(row, value, int(interpolation));
    }
    if (why) {
        ok_ = false;
        // The post-increment counts every refused key, but only the first kSaidEach are reported
        // at their own lines; finish reports the rest as a count.
        if (errors_++ < kSaidEach) say(problems, line, true, why);
        return false;
    }
    if (read_.size() >= room_) {
        ok_ = false;
        if (refused_++ == 0)
            say(problems, line, true,
                "too many keys (at most 262144 a track, 16777216 in all): this key and those after it are left out");
        return false;
    }
    const Key key{uint32_t(row), float(value), uint8_t(interpolation)};
    // The row is compared only with the previously accepted key. The first key compares with
    // itself, so neither warning fires for it.
    const uint32_t last = read_.empty() ? key.row : read_.back().row;
    if (!read_.empty() && key.row == last && twice_++ == 0)
        say(problems, line, false, "two keys on row " + std::to_string(key.row) + ": the last is kept");
    else if (key.row < last && unordered_++ == 0)
        say(problems, line, false, "key on row " + std::to_string(key.row) + " comes after row " + std::to_string(last));
    read_.push_back(key);
    return true;
}

bool KeyList::finish(Track& track, int trackLine, std::vector<DocumentProblem>& problems) {
    const auto more = [&](size_t count, size_t shown, bool error, const char* what) {
        if (count > shown) say(problems, trackLine, error, std::to_string(count - shown) + " more " + what + " in this track");
    };
    more(errors_, kSaidEach, true, "refused keys");
    more(refused_, 1, true, "keys past the bound");
    more(twice_, 1, false, "rows with two keys (the last of each is kept)");
    more(unordered_, 1, false, "keys out of row order (they are sorted)");
    // read_ is cleared after the move so the list is empty whatever state the move left it in.
    track.setKeys(std::move(read_));
    read_.clear();
    return ok_;
}

}  // namespace tracks
