// Parameter tracks: named values keyed on the music's rows, evaluated every frame from one row.
// A track holds its keys sorted by row (one key a row) and, while a performer's control sets
// it, a live value that overrides the keys until it is cleared. Everything is bounded: the
// number of tracks, a name's length, the keys of a track and of the whole set, the row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tracks {

// How the value moves from a key to the next (the sync-tracker's numbering).
enum class Interpolation : uint8_t { Step = 0, Linear = 1, Smooth = 2, Ramp = 3 };
constexpr int kInterpolationCount = 4;

struct Key {
    uint32_t row = 0;
    float value = 0;
    uint8_t interpolation = 0;   // an Interpolation
};

// The bounds every reader of keys (script, document, editor, controls) is held to.
constexpr size_t kMaxTracks = 4096;
constexpr size_t kMaxNameBytes = 255;
// A key on every row of 3 hours at 24 rows a second; a key added before the others moves them
// all, so the bound also bounds that work (3 MB).
constexpr size_t kMaxKeysPerTrack = size_t(1) << 18;
constexpr size_t kMaxKeysInAll = size_t(1) << 24;
constexpr uint32_t kMaxRow = 0x7fffffffu;

// Why a key or a track is refused, in words that follow "error: "; nullptr when it is fine.
const char* keyProblem(double row, double value, int interpolation);
const char* nameProblem(std::string_view name);

class Track {
public:
    explicit Track(std::string name) : m_name(std::move(name)) {}

    const std::string& name() const { return m_name; }
    const std::vector<Key>& keys() const { return m_keys; }

    // Puts a key at its row, replacing one on the same row. The key must pass keyProblem.
    // Returns the keys it moved to make room (0 when it replaced one or added the last): the
    // work it did, which a reader of many keys may bound.
    size_t setKey(const Key& key);
    // Puts many keys at once, in n log n whatever their order (a file's keys): `keys` in the order
    // read, sorted here; of keys on one row the last wins, over the track's own too, as setKey
    // would have it one by one. The caller holds the bounds.
    void setKeys(std::vector<Key> keys);
    // Removes the key on that row; false when there is none. `moved` gets the keys it moved.
    bool deleteKey(uint32_t row, size_t* moved = nullptr);
    bool hasKeyOn(uint32_t row) const;
    void clearKeys() { m_keys.clear(); m_hint = 0; }

    // The keys' value at a (fractional) row: the first key's value before it, the last's after
    // it, 0 without keys. Sequential rows cost O(1): the last key found is remembered.
    float valueAt(double row) const;

    // The performer's live value: what the track gives while it is set, keys or not.
    void setLive(float value) { m_live = value; m_hasLive = true; }
    void clearLive() { m_hasLive = false; }
    bool hasLive() const { return m_hasLive; }

    // Whether the track drives its target at all (keys or a live value).
    bool drives() const { return m_hasLive || !m_keys.empty(); }
    // What the track gives at that row: the live value, else the keys' value.
    float value(double row) const { return m_hasLive ? m_live : valueAt(row); }

private:
    size_t keyAtOrBefore(double row) const;

    std::string m_name;
    std::vector<Key> m_keys;
    mutable size_t m_hint = 0;
    float m_live = 0;
    bool m_hasLive = false;
};

// The show's tracks, in the order they were declared (the editor's track indexes follow it).
class TrackSet {
public:
    // The track of that name, added when missing; nullptr when the name is refused or the set
    // is full (kMaxTracks).
    Track* add(std::string_view name);
    Track* find(std::string_view name);
    const Track* find(std::string_view name) const;
    int indexOf(std::string_view name) const;   // -1 when missing

    size_t size() const { return m_tracks.size(); }
    Track& at(size_t i) { return m_tracks[i]; }
    const Track& at(size_t i) const { return m_tracks[i]; }

    // Keys in all tracks, and whether one more may be added (kMaxKeysInAll).
    size_t keyCount() const;
    bool roomForKey() const { return keyCount() < kMaxKeysInAll; }

    void clear() { m_tracks.clear(); }

private:
    std::vector<Track> m_tracks;
};

// A stream show's row at a time: seconds × bpm / 60 × rowsPerBeat.
inline double rowAtSeconds(double seconds, double bpm, double rowsPerBeat) {
    return seconds * bpm / 60.0 * rowsPerBeat;
}

}  // namespace tracks
