// The sync-tracker editor's messages, as the show's client reads them off its connection: the
// input is the byte stream after the greeting; the first byte says how many tracks the show
// asked for. Every message read is applied to a set of tracks, as the client applies it.
#include "FuzzSupport.h"
#include "tracks/SyncProtocol.h"
#include "tracks/Track.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t trackCount = data[0] % 5;
    tracks::TrackSet set;
    for (const char* name : {"a", "b", "c", "d"}) set.add(name);
    size_t at = 1;
    for (;;) {
        tracks::sync::Message m;
        size_t used = 0;
        const char* why = nullptr;
        const tracks::sync::Read r = tracks::sync::readMessage(data + at, size - at, trackCount, m, used, why);
        if (r == tracks::sync::Read::NeedMore) {
            if (size - at >= tracks::sync::kLongestMessage) __builtin_trap();   // a whole message was there
            break;
        }
        if (r == tracks::sync::Read::Bad) {
            if (!why || !*why) __builtin_trap();   // a refusal always says why
            break;
        }
        if (used == 0 || used > size - at || used > tracks::sync::kLongestMessage) __builtin_trap();
        at += used;
        using tracks::sync::Op;
        if ((m.op == Op::SetKey || m.op == Op::DeleteKey) && m.track >= trackCount) __builtin_trap();
        if (m.op == Op::SetKey) {
            if (tracks::keyProblem(m.key.row, m.key.value, m.key.interpolation)) __builtin_trap();
            set.at(m.track).setKey(m.key);
        }
        if (m.op == Op::DeleteKey) set.at(m.track).deleteKey(m.key.row);
        if (m.op == Op::SetRow && m.row > tracks::kMaxRow) __builtin_trap();
        for (size_t i = 0; i < set.size(); ++i) (void)set.at(i).value(double(m.key.row) + 0.5);
    }
    return 0;
}
