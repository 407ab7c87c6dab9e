/*
 * Finds the known name closest to a misspelt one by case-blind edit distance and words it as a
 * hint. The word and each candidate are limited to 64 characters, so the distance fits in one
 * fixed row of cells.
 */
#include "checker/NearestName.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace checker {

namespace {

constexpr size_t LONGEST = 64;   // longer words are no slip of a known name

size_t editDistance(const char* a, const char* b) {
    const size_t n = std::strlen(a), m = std::strlen(b);
    // Callers keep both lengths at most LONGEST, so one row of LONGEST + 1 cells is enough.
    size_t row[LONGEST + 1];
    for (size_t j = 0; j <= m; ++j) row[j] = j;
    for (size_t i = 1; i <= n; ++i) {
        // diagonal holds the previous row's value at j - 1, from which a substitution is costed.
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= m; ++j) {
            const size_t above = row[j];
            const bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                              std::tolower(static_cast<unsigned char>(b[j - 1]));
            // The cheapest of deleting, inserting or substituting; "Colr" to "color" costs 1,
            // since case is ignored and one letter is inserted.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[m];
}

}  // namespace

const char* nearestName(const char* word, const char* const* names, size_t count) {
    if (!word || std::strlen(word) > LONGEST) return nullptr;
    const char* best = nullptr;
    size_t bestDistance = 0;
    for (size_t i = 0; i < count; ++i) {
        if (!names[i] || std::strlen(names[i]) > LONGEST) continue;
        const size_t d = editDistance(word, names[i]);
        // Strict less-than keeps the first of equally near names.
        if (!best || d < bestDistance) {
            best = names[i];
            bestDistance = d;
        }
    }
    // A slip changes a few letters; a third of the word is as far as a guess still helps.
    const size_t allowed = std::max<size_t>(2, std::strlen(word) / 3);
    // A 4-letter word allows 2 edits and a 12-letter word 4; an empty list or a word over 64
    // characters gives null.
    return best && bestDistance <= allowed ? best : nullptr;
}

std::string didYouMean(const char* word, const char* const* names, size_t count) {
    const char* near = nearestName(word, names, count);
    // The empty string lets callers append the result to a message unchanged.
    return near ? std::string(": did you mean '") + near + "'?" : std::string();
}

}  // namespace checker
