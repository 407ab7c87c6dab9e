/*
 * Decodes the editor's messages through a table of kinds; each kind gives its opcode, its payload
 * length and a reader that fills a Message and names the first problem. readMessage picks the kind
 * by the first byte, waits for the whole payload, and consumes nothing unless the message is good.
 * The two writers encode the show's messages into caller buffers, where 0 means nothing was
 * written.
 */
#include "tracks/SyncProtocol.h"

#include <cmath>
#include <cstring>

namespace tracks::sync {
namespace {

// Big-endian: the bytes 00 00 05 3A read as 1338.
uint32_t u32At(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

void putU32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

const char* checkTrack(uint32_t track, size_t trackCount) {
    return track < trackCount ? nullptr : "a track index the show never asked for";
}

const char* checkRow(uint32_t row) { return row <= kMaxRow ? nullptr : "a row past 2147483647"; }

// Each reader gets the payload (after the opcode), of its kind's length.
const char* readSetKey(const uint8_t* p, size_t trackCount, Message& m) {
    m.track = u32At(p);
    m.key.row = u32At(p + 4);
    const uint32_t bits = u32At(p + 8);
    std::memcpy(&m.key.value, &bits, sizeof bits);
    m.key.interpolation = p[12];
    if (const char* why = checkTrack(m.track, trackCount)) return why;
    if (const char* why = checkRow(m.key.row)) return why;
    if (!std::isfinite(m.key.value)) return "a key's value that is not a finite number";
    return keyProblem(m.key.row, m.key.value, m.key.interpolation);
}

const char* readDeleteKey(const uint8_t* p, size_t trackCount, Message& m) {
    m.track = u32At(p);
    m.key.row = u32At(p + 4);
    if (const char* why = checkTrack(m.track, trackCount)) return why;
    return checkRow(m.key.row);
}

const char* readSetRow(const uint8_t* p, size_t, Message& m) {
    m.row = u32At(p);
    return checkRow(m.row);
}

const char* readPause(const uint8_t* p, size_t, Message& m) {
    // Any byte above 1 is refused rather than read as true.
    if (p[0] > 1) return "a pause flag other than 0 or 1";
    m.pause = p[0] == 1;
    return nullptr;
}

const char* readSave(const uint8_t*, size_t, Message&) { return nullptr; }

// The editor's messages: a new kind is a row and its reader.
struct Kind {
    Op op;
    size_t payload;   // bytes after the opcode
    const char* (*read)(const uint8_t* payload, size_t trackCount, Message& out);
};
// Payload lengths: SetKey 4+4+4+1, DeleteKey 4+4, SetRow 4, Pause 1, SaveTracks none.
constexpr Kind kEditorMessages[] = {
    {Op::SetKey, 13, readSetKey},   {Op::DeleteKey, 8, readDeleteKey}, {Op::SetRow, 4, readSetRow},
    {Op::Pause, 1, readPause},      {Op::SaveTracks, 0, readSave},
};

}  // namespace

Read readMessage(const uint8_t* data, size_t size, size_t trackCount, Message& out, size_t& used,
                 const char*& why) {
    used = 0;
    why = nullptr;
    // An empty buffer, or a payload still short, gives NeedMore, so a partial message waits for
    // more bytes.
    if (size == 0) return Read::NeedMore;
    for (const Kind& kind : kEditorMessages) {
        if (data[0] != uint8_t(kind.op)) continue;
        static_assert(kLongestMessage == 14, "the longest message is a key's");
        if (size < 1 + kind.payload) return Read::NeedMore;
        // out is reset for each message, so fields of another kind never carry over.
        out = Message{};
        out.op = kind.op;
        why = kind.read(data + 1, trackCount, out);
        if (why) return Read::Bad;
        used = 1 + kind.payload;
        return Read::Message;
    }
    why = data[0] == uint8_t(Op::GetTrack) ? "a track request, which only the show sends" : "an unknown message";
    return Read::Bad;
}

// The layout is the opcode, a 4-byte big-endian length, then the name bytes: 'cam' takes 8 bytes.
size_t writeGetTrack(std::string_view name, uint8_t* out, size_t capacity) {
    const size_t length = 5 + name.size();
    if (nameProblem(name) || length > capacity) return 0;
    out[0] = uint8_t(Op::GetTrack);
    putU32(out + 1, uint32_t(name.size()));
    std::memcpy(out + 5, name.data(), name.size());
    return length;
}

size_t writeSetRow(uint32_t row, uint8_t* out, size_t capacity) {
    // A SetRow is always 5 bytes: the opcode and the row.
    if (capacity < 5) return 0;
    out[0] = uint8_t(Op::SetRow);
    putU32(out + 1, row);
    return 5;
}

}  // namespace tracks::sync
