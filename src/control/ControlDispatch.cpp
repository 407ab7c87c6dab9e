/*
 * Drains one pass's queue in order into the show. A track input finds its track again, sets the
 * live value and, when the recorder is armed, notes it with the frame's track row. An action input
 * runs its key action, and the transport kinds go to the Transport when one is given. An input the
 * show cannot take raises counts.refused, and the loop goes on to the next.
 */
#include "control/ControlDispatch.h"

#include <cstring>

#include "control/Recorder.h"
#include "engine/ZYL_DemoEngine.h"

namespace control {

namespace {

// The track a mapping names: its index while the set still has it there, else looked up again
// (the set may have been loaded again since the map was read).
tracks::Track* trackOf(DemoEngine& engine, const Mapping& m, size_t& index) {
    // The stored index is used only if it is in range and the track there still has the mapping's
    // name; for example m.track 3 in a set of 3 tracks fails here and falls to the lookup by name.
    const bool stillThere = m.track >= 0 && size_t(m.track) < engine.tracks.size();
    if (stillThere && engine.tracks.at(size_t(m.track)).name() == m.trackName) {
        index = size_t(m.track);
        return &engine.tracks.at(index);
    }
    // The set is asked to add the name, and the index comes from indexOf, so a track that cannot
    // be placed yields null and the input is refused.
    tracks::Track* track = engine.tracks.add(m.trackName);
    if (track) index = size_t(engine.tracks.indexOf(m.trackName));
    return track;
}

}  // namespace

void apply(const InputQueue& queue, DemoEngine& engine, Transport* transport, Recorder* recorder,
           DispatchCounts& counts) {
    for (int i = 0; i < queue.count; ++i) {
        const Input& in = queue.items[i];
        switch (in.kind) {
            case InputKind::Track: {
                size_t index = 0;
                tracks::Track* track = trackOf(engine, *in.mapping, index);
                // These comparisons are false for NaN, so NaN is refused along with magnitudes of
                // 1e9 and beyond.
                if (!track || !(in.value > -1e9 && in.value < 1e9)) {
                    ++counts.refused;
                    break;
                }
                track->setLive(float(in.value));
                if (recorder && recorder->armed())
                    recorder->note(engine.tracks, index, float(in.value), in.mapping->feel,
                                   engine.frameTime().trackRow);
                break;
            }
            case InputKind::Action: {
                const ScriptKey& key = in.mapping->key;
                kKeyActions[key.action].act(engine, key);
                break;
            }
            case InputKind::Seek:
                if (transport && in.value >= 0) transport->seekSeconds(in.value);
                else ++counts.refused;
                break;
            case InputKind::Pause:
                if (transport) transport->pause(in.value != 0);
                else ++counts.refused;
                break;
            case InputKind::Speed:
                // Zero, negative and NaN speeds are refused before the transport sees them, and so
                // is a factor the transport declines.
                if (!transport || !(in.value > 0) || !transport->speed(float(in.value))) ++counts.refused;
                break;
            case InputKind::Row:
                if (transport && in.value >= 0 && in.value <= double(tracks::kMaxRow))
                    transport->seekSeconds(engine.secondsAtTrackRow(in.value));
                else
                    ++counts.refused;
                break;
        }
    }
}

}  // namespace control
