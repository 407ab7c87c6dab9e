// OSC packets (a message, or a bundle of them) read into the pass's inputs: an address of the
// map, or a built-in one. liblo decodes each message; the bundles' framing is walked here, within
// the packet and a few levels deep. A packet with anything malformed in it is dropped whole.
#pragma once

#include <cstddef>
#include <cstdint>

#include "control/ControlInput.h"

namespace control {

constexpr size_t kMaxPacketBytes = 8192;   // a datagram larger than this is dropped unread
constexpr int kMaxBundleDepth = 8;
// The most inputs one packet can make (its smallest message takes 12 bytes with its size): the
// port reads a packet only while the queue has this much room.
constexpr int kMaxInputsInPacket = int(kMaxPacketBytes / 12);
static_assert(InputQueue::kCapacity >= 2 * kMaxInputsInPacket, "the queue holds a packet's inputs, twice");

// The built-in addresses, one row each: the address, the input it makes, what it takes.
struct BuiltInAddress {
    const char* path;
    InputKind kind;
    const char* takes;                     // for --help-like lists and the README
    bool onlyZeroOrOne = false;            // a switch: any other number is a malformed message
};
extern const BuiltInAddress kBuiltInAddresses[];
extern const int kBuiltInAddressCount;

struct OscCounts {
    long packets = 0;       // read
    long dropped = 0;       // malformed, truncated or oversized
    long unmapped = 0;      // well-formed messages to addresses nobody maps
};

// Reads one packet; its inputs are appended to `queue` (none when it is dropped). False when it is
// malformed (counted in counts.dropped). `data` is not changed.
bool readOscPacket(const uint8_t* data, size_t size, const ControlMap& map, InputQueue& queue, OscCounts& counts);

}  // namespace control
