// What a shader layer's channel0..3 may name: one row a kind of input (the loader, the checker
// and the README's table read it).
#pragma once

#include <cstdint>
#include <string>

namespace shaders {

enum class ChannelKind : uint8_t { None, Audio, Scene, Previous, Noise, Layer, Picture };

struct ChannelRow {
    const char* word;     // "audio", or a prefix ending in ':' that a name follows
    ChannelKind kind;
    const char* what;     // for messages and --help
};
extern const ChannelRow kChannelKinds[];
extern const int kChannelKindCount;

struct ChannelSpec {
    ChannelKind kind = ChannelKind::None;
    std::string name;     // Layer: the object's name; Picture: the file
};

// Reads a channel attribute; an empty or absent one is None. False, with `error` set ("unknown
// channel 'x': audio, scene, previous, noise, layer:NAME or picture:FILE"), for anything else.
bool parseChannel(const char* text, ChannelSpec& spec, std::string& error);

// The four channels a layer has.
constexpr int kChannels = 4;

}  // namespace shaders
