/*
 * Holds, for each element of the engine3D section, the fixed list of attribute words the reader
 * accepts, and answers lookups into that table. Each kWords row pairs an element name with its
 * word list and that list's length. wordsOf searches the rows by exact, case-sensitive name, and
 * allWords hands out the whole table with its row count. engine3D is a row with no attributes, so
 * it is known as an element while accepting no attribute words.
 */
#include "script/Words.h"

#include <cstring>
#include <iterator>

namespace zyl {

namespace {

const char* const kScene[] = {"name", "background", "horizon", "fog", "fogstart", "fogend", "light", "lightcolor",
                              "ambient", "center", "radius", "near", "far", "mirror", "fps", "framespeed", "hoop"};
const char* const kObject[] = {"kind", "name", "pos", "rot", "spin", "scale", "bob", "bobspeed", "sway", "swayspeed",
                               "hidden", "face", "color", "color2", "edges", "alpha", "glow", "fog", "specular",
                               "shininess", "blend", "lit", "texture", "tile", "scroll", "fps", "framespeed", "hoop",
                               "radius", "tube", "inner", "length", "size", "height", "amp", "spacing", "speed",
                               "angle", "wave", "shrink", "taper", "snow", "p", "q", "segments", "sides", "count",
                               "depth", "seed", "axiom", "rule"};
const char* const kModel[] = {"name", "file", "pos", "rot", "spin", "scale", "fit", "hidden", "color", "alpha",
                              "glow", "fog", "specular", "shininess", "blend", "lit", "fps", "framespeed", "hoop"};
const char* const kEmitter[] = {"name", "shape", "on", "pos", "box", "dir", "spread", "speed", "jitter",
                                "gravity", "drag", "life", "rate", "size", "sizeend", "radius", "count", "rainbow",
                                "color", "color2", "glow", "blend", "fps", "framespeed", "hoop"};
const char* const kCamera[] = {"name", "path", "pos", "target", "from", "to", "amp", "freq", "radius", "height",
                               "speed", "phase", "bob", "bobspeed", "period", "lead", "fov", "roll", "rollspeed",
                               "fps", "framespeed", "hoop"};
const char* const kRegion[] = {"name", "from", "to", "show", "hide"};

// std::size takes each array's length at compile time, so adding a word to a list needs no count
// kept by hand.
#define WORDS(element, list) \
    { element, list, std::size(list) }
// The row order here is the order callers of allWords see.
const ElementWords kWords[] = {
    {"engine3D", nullptr, 0}, WORDS("scene", kScene),   WORDS("object", kObject), WORDS("model", kModel),
    WORDS("emitter", kEmitter), WORDS("camera", kCamera), WORDS("region", kRegion),
};
#undef WORDS

}  // namespace

// A linear scan over the seven rows; it returns null for an element not in the table.
const ElementWords* wordsOf(const char* element) {
    for (const ElementWords& w : kWords)
        if (std::strcmp(w.element, element) == 0) return &w;
    return nullptr;
}

const ElementWords* allWords(size_t& count) {
    count = std::size(kWords);
    return kWords;
}

}  // namespace zyl
