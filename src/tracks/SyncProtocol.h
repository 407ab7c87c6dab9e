// The sync-tracker editor's wire messages, read from and written to byte buffers: no sockets
// here, so the reader can be fed anything (tests, the fuzz harness). A message is one opcode
// byte and big-endian fields; the editor's messages are outside input and are checked here
// against the bounds of Track.h before anything acts on them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tracks/Track.h"

namespace tracks::sync {

// The greetings: the show (a client) speaks first; the editor (the server) answers.
constexpr std::string_view kShowGreeting = "hello, synctracker!";   // 19 bytes
constexpr std::string_view kEditorGreeting = "hello, demo!";        // 12 bytes

enum class Op : uint8_t { SetKey = 0, DeleteKey = 1, GetTrack = 2, SetRow = 3, Pause = 4, SaveTracks = 5 };

// One message from the editor, its fields as they apply (only those of its kind are set).
struct Message {
    Op op = Op::SetRow;
    uint32_t track = 0;
    Key key;          // SetKey: row, value, interpolation; DeleteKey: row
    uint32_t row = 0; // SetRow
    bool pause = false;
};

// The longest message the editor may send (SetKey: 1 + 4 + 4 + 4 + 1 bytes).
constexpr size_t kLongestMessage = 14;

enum class Read { Message, NeedMore, Bad };

// Reads the message at the front of `data`. Message: `out` holds it and `used` its length;
// NeedMore: the bytes so far are the start of a good message; Bad: `why` says what is wrong
// (an opcode the editor does not send, a track index not below `trackCount`, a row past 2^31-1,
// a value not finite, an interpolation or a pause flag out of range).
Read readMessage(const uint8_t* data, size_t size, size_t trackCount, Message& out, size_t& used, const char*& why);

// The show's messages, written into `out` (room for `capacity` bytes); each returns the bytes
// written, 0 when they do not fit (or the name is refused by nameProblem).
size_t writeGetTrack(std::string_view name, uint8_t* out, size_t capacity);
size_t writeSetRow(uint32_t row, uint8_t* out, size_t capacity);

}  // namespace tracks::sync
