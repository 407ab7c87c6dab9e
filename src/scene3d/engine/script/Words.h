// The words of the engine3D section: each element the reader knows and every attribute it reads.
// The reader reports any other attribute from these lists, and the show's script reference
// (docs/script.md) is held to them by a test through zylScriptWords.
#pragma once

#include <cstddef>

namespace zyl {

struct ElementWords {
    const char* element;
    const char* const* attributes;
    size_t count;
};

// Null when the reader knows no such element.
const ElementWords* wordsOf(const char* element);
// Every row: the section's elements in the order the reference lists them.
const ElementWords* allWords(size_t& count);

}  // namespace zyl
