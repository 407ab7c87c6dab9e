/*
 * Checks keys and names against the bounds, keeps each track's keys sorted by row with one key per
 * row, and evaluates a track at a fractional row. Edits report how many keys they shifted, which
 * the sync client uses to bound its work. They also reset m_hint, the remembered index that
 * keyAtOrBefore starts from during playback. TrackSet holds tracks in insertion order and finds
 * them by a linear scan of names.
 */
#include "tracks/Track.h"

#include <algorithm>
#include <cmath>

namespace tracks {

// row arrives as a double so that values from a document can be checked for wholeness, and !(row
// >= 0) also refuses NaN. Example: 2.5 passes the range test and fails the floor test.
const char* keyProblem(double row, double value, int interpolation) {
    if (!(row >= 0) || row > kMaxRow) return "a key's row must be a whole number from 0 to 2147483647";
    if (row != std::floor(row)) return "a key's row must be a whole number";
    if (!std::isfinite(value) || std::fabs(value) > 3.0e38) return "a key's value must be a finite number";
    if (interpolation < 0 || interpolation >= kInterpolationCount)
        return "interpolation must be 0 (step), 1 (linear), 2 (smooth) or 3 (ramp)";
    return nullptr;
}

namespace {

// Whether `text` is well-formed UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF):
// a name is saved in a document that says utf-8, and must read back as it was.
bool isUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        size_t more = 0;
        unsigned char low = 0x80, high = 0xBF;   // the bounds of the byte after the lead
        // Lead bytes 0x80 to 0xC1 and 0xF5 to 0xFF are refused; C0 and C1 could only start
        // overlong forms.
        if (c < 0x80) more = 0;
        else if (c >= 0xC2 && c <= 0xDF) more = 1;
        else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            // After E0 the second byte must be at least A0, against overlong forms; after ED it
            // must be at most 9F, against surrogates. F0 (from 90) and F4 (up to 8F) work the same
            // way.
            if (c == 0xE0) low = 0xA0;
            if (c == 0xED) high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            if (c == 0xF0) low = 0x90;
            if (c == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        // The lead byte and all its continuation bytes must lie within the text: 'é', as C3 A9,
        // needs two bytes.
        if (text.size() - i <= more) return false;
        for (size_t k = 1; k <= more; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) return false;
        }
        i += more + 1;
    }
    return true;
}

}  // namespace

const char* nameProblem(std::string_view name) {
    if (name.empty()) return "a track needs a name";
    if (name.size() > kMaxNameBytes) return "a track's name is longer than 255 bytes";
    // Bytes 0x80 and above pass this loop and are judged by isUtf8.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f) return "a track's name has a control character";
    if (!isUtf8(name)) return "a track's name is not UTF-8 text";
    return nullptr;
}

// lower_bound finds the first key at or after the row, and a key on an equal row is overwritten in
// place. Otherwise the returned count is the keys shifted right: adding a key at 5 to rows 0, 10,
// 20 gives 2.
size_t Track::setKey(const Key& key) {
    auto at = std::lower_bound(m_keys.begin(), m_keys.end(), key.row,
                               [](const Key& k, uint32_t row) { return k.row < row; });
    if (at != m_keys.end() && at->row == key.row) {
        *at = key;
        return 0;
    }
    const size_t moved = size_t(m_keys.end() - at);
    m_keys.insert(at, key);
    // Indexes after the insert point change, so the remembered index is reset.
    m_hint = 0;
    return moved;
}

void Track::setKeys(std::vector<Key> keys) {
    // stable_sort keeps the read order within a row: rows read as 4, 2, 4' sort to 2, 4, 4' and
    // keep 2, 4'.
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.row < b.row; });
    // Of a run on one row the last read stays.
    size_t kept = 0;
    for (size_t i = 0; i < keys.size(); ++i) {
        if (kept > 0 && keys[kept - 1].row == keys[i].row) keys[kept - 1] = keys[i];
        else keys[kept++] = keys[i];
    }
    keys.resize(kept);
    m_hint = 0;
    if (m_keys.empty()) {
        m_keys = std::move(keys);
        return;
    }
    std::vector<Key> joined;
    joined.reserve(m_keys.size() + keys.size());
    size_t a = 0, b = 0;
    // A two-way merge of two sorted lists; on an equal row the existing key is skipped and the new
    // one taken.
    while (a < m_keys.size() || b < keys.size()) {
        if (b == keys.size() || (a < m_keys.size() && m_keys[a].row < keys[b].row)) {
            joined.push_back(m_keys[a++]);
        } else {
            if (a < m_keys.size() && m_keys[a].row == keys[b].row) ++a;   // the new key replaces it
            joined.push_back(keys[b++]);
        }
    }
    m_keys = std::move(joined);
}

bool Track::deleteKey(uint32_t row, size_t* moved) {
    auto at = std::lower_bound(m_keys.begin(), m_keys.end(), row,
                               [](const Key& k, uint32_t r) { return k.row < r; });
    if (moved) *moved = 0;
    if (at == m_keys.end() || at->row != row) return false;
    // Every key after the erased one moves left: deleting row 10 from 0, 10, 20 gives 1.
    if (moved) *moved = size_t(m_keys.end() - at) - 1;
    m_keys.erase(at);
    m_hint = 0;
    return true;
}

bool Track::hasKeyOn(uint32_t row) const {
    auto at = std::lower_bound(m_keys.begin(), m_keys.end(), row,
                               [](const Key& k, uint32_t r) { return k.row < r; });
    return at != m_keys.end() && at->row == row;
}

// The index of the last key at or before the row (the caller has checked there is one).
size_t Track::keyAtOrBefore(double row) const {
    // Precondition: row lies after the first key, so at least one key is at or before it and
    // upper_bound never returns begin.
    size_t i = m_hint < m_keys.size() ? m_hint : 0;
    // Play moves forward a row or so a frame: look a step or two around the last answer first.
    if (m_keys[i].row <= row && (i + 1 == m_keys.size() || m_keys[i + 1].row > row)) return i;
    if (i + 1 < m_keys.size() && m_keys[i + 1].row <= row &&
        (i + 2 == m_keys.size() || m_keys[i + 2].row > row)) {
        m_hint = i + 1;
        return m_hint;
    }
    // The first key past the row, minus one, is the last key at or before it.
    auto after = std::upper_bound(m_keys.begin(), m_keys.end(), row,
                                  [](double r, const Key& k) { return r < k.row; });
    m_hint = size_t(after - m_keys.begin()) - 1;
    return m_hint;
}

float Track::valueAt(double row) const {
    if (m_keys.empty()) return 0;
    // A row at or before the first key takes the first value, and a row at or after the last key
    // takes the last value. A NaN row takes the first value.
    if (!(row > m_keys.front().row)) return m_keys.front().value;
    if (row >= m_keys.back().row) return m_keys.back().value;
    const size_t i = keyAtOrBefore(row);
    const Key& a = m_keys[i];
    const Key& b = m_keys[i + 1];
    // The curve comes from the earlier key. Example: keys (10, 0) and (20, 4) at row 15 give t =
    // 0.5, so linear gives 2, smooth 2, ramp 1 and step 0.
    double t = (row - a.row) / double(b.row - a.row);
    switch (Interpolation(a.interpolation)) {
        case Interpolation::Step: return a.value;
        case Interpolation::Linear: break;
        case Interpolation::Smooth: t = t * t * (3 - 2 * t); break;
        case Interpolation::Ramp: t = t * t; break;
    }
    return float(a.value + (double(b.value) - a.value) * t);
}

// An existing name returns its track. A new track is made only for a valid name while the set
// holds fewer than kMaxTracks tracks; otherwise the result is null.
Track* TrackSet::add(std::string_view name) {
    if (Track* found = find(name)) return found;
    if (nameProblem(name) || m_tracks.size() >= kMaxTracks) return nullptr;
    m_tracks.emplace_back(std::string(name));
    return &m_tracks.back();
}

Track* TrackSet::find(std::string_view name) {
    const int i = indexOf(name);
    return i < 0 ? nullptr : &m_tracks[size_t(i)];
}

const Track* TrackSet::find(std::string_view name) const {
    const int i = indexOf(name);
    return i < 0 ? nullptr : &m_tracks[size_t(i)];
}

int TrackSet::indexOf(std::string_view name) const {
    for (size_t i = 0; i < m_tracks.size(); ++i)
        if (m_tracks[i].name() == name) return int(i);
    return -1;
}

// Walks every track; the sync client computes it at most once a pass.
size_t TrackSet::keyCount() const {
    size_t n = 0;
    for (const Track& t : m_tracks) n += t.keys().size();
    return n;
}

}  // namespace tracks
