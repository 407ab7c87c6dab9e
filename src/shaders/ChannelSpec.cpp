/*
 * Holds the table of channel words and matches an attribute against it: parseChannel resets the
 * spec, then takes the first row whose word equals the text, or whose word ends in ':' and is
 * followed by a name.
 */
#include "shaders/ChannelSpec.h"

#include <cstring>
#include <iterator>

namespace shaders {

const ChannelRow kChannelKinds[] = {
    {"audio", ChannelKind::Audio, "the music: row 0 its spectrum, row 1 its waveform (512 x 2)"},
    {"scene", ChannelKind::Scene, "the frame as drawn so far"},
    {"previous", ChannelKind::Previous, "this layer's own last output"},
    {"noise", ChannelKind::Noise, "a fixed 256 x 256 RGBA noise"},
    {"layer:", ChannelKind::Layer, "a render-to-texture layer's picture, or another shader layer's output"},
    {"picture:", ChannelKind::Picture, "a JPEG or PNG of the show's folder, mipmapped"},
};
const int kChannelKindCount = int(std::size(kChannelKinds));

bool parseChannel(const char* text, ChannelSpec& spec, std::string& error) {
    spec = ChannelSpec{};
    // A null or empty text succeeds as None.
    if (!text || !*text) return true;
    for (const ChannelRow& row : kChannelKinds) {
        const size_t n = std::strlen(row.word);
        const bool prefix = row.word[n - 1] == ':';
        // A prefix needs a name after it: "layer:sky" gives Layer with name "sky", but "layer:"
        // alone is an error. A plain word must match whole, so "audio2" fails.
        if (prefix ? std::strncmp(text, row.word, n) == 0 && text[n] : std::strcmp(text, row.word) == 0) {
            spec.kind = row.kind;
            if (prefix) spec.name = text + n;
            return true;
        }
    }
    error = std::string("unknown channel '") + text + "': audio, scene, previous, noise, layer:NAME or picture:FILE";
    return false;
}

}  // namespace shaders
