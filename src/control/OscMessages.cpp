#include "control/OscMessages.h"

#include <lo/lo.h>
#include <lo/lo_lowlevel.h>

#include <cmath>
#include <cstring>

namespace control {

const BuiltInAddress kBuiltInAddresses[] = {
    {"/lumo/seek", InputKind::Seek, "seconds of music (a number)"},
    {"/lumo/pause", InputKind::Pause, "1 pauses, 0 plays on", true},
    {"/lumo/speed", InputKind::Speed, "playback speed, author mode (0.25 to 2, the nearest step)"},
    {"/lumo/row", InputKind::Row, "a tracks' row to seek to"},
};
const int kBuiltInAddressCount = int(sizeof kBuiltInAddresses / sizeof kBuiltInAddresses[0]);

namespace {

uint32_t bigEndian32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

bool isBundle(const uint8_t* data, size_t size) { return size >= 8 && std::memcmp(data, "#bundle", 8) == 0; }

// A value of type T where liblo's argument starts (it lies in the packet, 4-byte aligned only,
// so it is copied out rather than read through the union).
template <class T>
double argumentAs(const lo_arg* arg) {
    T value;
    std::memcpy(&value, static_cast<const void*>(arg), sizeof value);
    return double(value);
}

// The first numeric argument of a message (int, float, double, 64-bit int, true, false).
bool firstNumber(lo_message message, double& out) {
    const char* types = lo_message_get_types(message);
    lo_arg** argv = lo_message_get_argv(message);
    const int argc = lo_message_get_argc(message);
    for (int i = 0; types && argv && i < argc && types[i]; ++i) {
        switch (types[i]) {
            case LO_INT32: out = argumentAs<int32_t>(argv[i]); return true;
            case LO_FLOAT: out = argumentAs<float>(argv[i]); return true;
            case LO_DOUBLE: out = argumentAs<double>(argv[i]); return true;
            case LO_INT64: out = argumentAs<int64_t>(argv[i]); return true;
            case LO_TRUE: out = 1; return true;
            case LO_FALSE: out = 0; return true;
            default: break;
        }
    }
    return false;
}

// One message: decoded by liblo, then looked up. False when it is malformed.
bool readMessage(const uint8_t* data, size_t size, const ControlMap& map, InputQueue& queue, OscCounts& counts) {
    // liblo reads through a pointer to non-const data; it is given a copy's worth of trust only.
    void* bytes = const_cast<uint8_t*>(data);
    int result = 0;
    lo_message message = lo_message_deserialise(bytes, size, &result);
    if (!message) return false;
    const char* path = lo_get_path(bytes, ssize_t(size));
    double value = 0;
    const bool numeric = firstNumber(message, value);
    lo_message_free(message);
    if (!path) return false;
    if (numeric && !std::isfinite(value)) return false;

    for (const BuiltInAddress& b : kBuiltInAddresses)
        if (std::strcmp(b.path, path) == 0) {
            if (!numeric || (b.onlyZeroOrOne && value != 0 && value != 1)) return false;
            return queue.push({b.kind, nullptr, value}), true;
        }
    const OscControl* control = map.findOsc(path);
    if (!control) {
        ++counts.unmapped;
        return true;
    }
    if (control->to.action >= 0) {
        // A button's release sends 0: only its press acts (a message without a number presses too).
        if (!numeric || value != 0) queue.push({InputKind::Action, &control->to, 1.0});
        return true;
    }
    if (!numeric) return false;   // a track's message carries its value
    return queue.push({InputKind::Track, &control->to, value}), true;
}

// A bundle: "#bundle", a time tag, then elements of a 32-bit size and a message or bundle each.
bool readBundle(const uint8_t* data, size_t size, int depth, const ControlMap& map, InputQueue& queue,
                OscCounts& counts) {
    if (depth > kMaxBundleDepth || size < 16) return false;
    size_t at = 16;
    while (at < size) {
        if (size - at < 4) return false;
        const uint32_t length = bigEndian32(data + at);
        at += 4;
        if (length == 0 || length % 4 != 0 || length > size - at) return false;
        const uint8_t* element = data + at;
        const bool good = isBundle(element, length) ? readBundle(element, length, depth + 1, map, queue, counts)
                                                    : readMessage(element, length, map, queue, counts);
        if (!good) return false;
        at += length;
    }
    return true;
}

}  // namespace

bool readOscPacket(const uint8_t* data, size_t size, const ControlMap& map, InputQueue& queue, OscCounts& counts) {
    ++counts.packets;
    const int before = queue.count;
    const long unmappedBefore = counts.unmapped;
    bool good = data && size >= 4 && size % 4 == 0 && size <= kMaxPacketBytes;
    if (good) good = isBundle(data, size) ? readBundle(data, size, 1, map, queue, counts)
                                          : readMessage(data, size, map, queue, counts);
    if (good) return true;
    queue.count = before;   // nothing of a malformed packet is used
    counts.unmapped = unmappedBefore;
    ++counts.dropped;
    return false;
}

}  // namespace control
