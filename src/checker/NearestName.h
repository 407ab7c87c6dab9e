// "Did you mean ...?": the known name closest to a misspelt one.
#pragma once

#include <cstddef>
#include <string>

namespace checker {

// The name among names[0 .. count-1] that the fewest single-letter edits (case ignored) turn
// `word` into, when that is close enough to be a likely slip; else null.
const char* nearestName(const char* word, const char* const* names, size_t count);

// ": did you mean 'name'?" for the nearest name, or "" when none is near.
std::string didYouMean(const char* word, const char* const* names, size_t count);

}  // namespace checker
