// Copying a text into a fixed character field.
#pragma once

#include <cstddef>
#include <cstring>

namespace platform {

// Copies as much of `text` as fits in a field of `size` bytes and always terminates it; a null
// text gives an empty field. Longer texts are cut, never written past the field.
inline void copyCut(char* field, std::size_t size, const char* text) {
    if (size == 0) return;
    std::size_t n = 0;
    if (text)
        while (n + 1 < size && text[n] != '\0') ++n;
    std::memcpy(field, text ? text : "", n);
    field[n] = '\0';
}

}  // namespace platform
