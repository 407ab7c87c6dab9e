/*
 * Reads one TinyXML element's attributes as typed values. Each reader falls back to a default or a
 * clamped value when the text cannot be used. `numbers` is the one parser under `number`, `vec`,
 * `scale`, `colour` and `pair`. `warn` tags each message with the element's tag, name, file and
 * line, and raises the caller's warning counter. `emit` sends each message either to the sink set
 * by `setReportSink` or to standard error. `checkKnown` flags attribute names outside a list and
 * suggests the closest one by edit distance.
 */
#include "script/Attributes.h"

#include "script/Words.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zyl {

namespace {

// Shared by every Attributes object and by both report functions; `setReportSink` replaces it for
// all of them at once.
ReportSink sink = nullptr;
void* sinkUser = nullptr;

// One message: to the sink when a check runs, else one line on standard error ("where" is the
// file and line prefix of that line, or empty).
void emit(int line, bool isError, const char* where, const char* text) {
    // The sink gets the line number separately and never the "where" prefix; only the standard
    // error line carries file and line text.
    if (sink) sink(line, isError, text, sinkUser);
    else std::fprintf(stderr, "zylEngineFW: %s%s\n", where, text);
}

void emitProblem(bool isError, const char* format, va_list args) {
    char what[400];
    std::vsnprintf(what, sizeof what, format, args);
    emit(0, isError, "", what);
}

}  // namespace

void setReportSink(ReportSink function, void* user) {
    sink = function;
    // A null function also clears `user`, so the next sink cannot start with an old pointer.
    sinkUser = function ? user : nullptr;
}

Attributes::Attributes(const TiXmlElement* element, const char* fileName, int& warnings)
    : element_(element), fileName_(fileName ? fileName : "?"), warnings_(warnings) {}

void Attributes::warn(const char* format, ...) const {
    char what[400];
    va_list args;
    va_start(args, format);
    std::vsnprintf(what, sizeof what, format, args);
    va_end(args);
    const char* name = element_->Attribute("name");
    char text[600], where[300];
    std::snprintf(text, sizeof text, "<%s%s%s%s>: %s", element_->Value(), name ? " name=\"" : "",
                  name ? name : "", name ? "\"" : "", what);
    std::snprintf(where, sizeof where, "%s line %d: ", fileName_, element_->Row());
    emit(element_->Row(), true, where, text);
    ++warnings_;
}

void reportProblem(int& warnings, const char* format, ...) {
    va_list args;
    va_start(args, format);
    emitProblem(true, format, args);
    va_end(args);
    // Problems and notes both raise the same counter; only the error flag passed to the sink
    // differs.
    ++warnings;
}

void reportNote(int& warnings, const char* format, ...) {
    va_list args;
    va_start(args, format);
    emitProblem(false, format, args);
    va_end(args);
    ++warnings;
}

const char* Attributes::text(const char* key) const { return element_->Attribute(key); }

// Returns 0 when the attribute is absent or holds only separators. Returns -1 when a token is not
// a finite float or there are more than `most`. For example, "1, 2 3" with most 3 gives 3, while
// "1 2 3 4" gives -1.
int Attributes::numbers(const char* key, float* out, int most) const {
    const char* s = text(key);
    if (!s) return 0;
    int n = 0;
    for (;;) {
        while (*s == ' ' || *s == '\t' || *s == ',' || *s == '\n' || *s == '\r') ++s;
        if (*s == '\0') break;
        char* end = nullptr;
        const float v = std::strtof(s, &end);
        // `isfinite` rejects "inf", "nan" and values too large for a float.
        if (end == s || !std::isfinite(v) || n == most) return -1;
        out[n++] = v;
        s = end;
    }
    return n;
}

float Attributes::number(const char* key, float fallback, float lo, float hi) const {
    float v[1];
    const int n = numbers(key, v, 1);
    // A present but empty attribute also lands here, so `number` takes the fallback silently. The
    // vector readers instead warn in that case.
    if (n == 0) return fallback;
    if (n < 0) {
        warn("%s=\"%s\" is not a number; using %g", key, text(key), double(fallback));
        return fallback;
    }
    if (v[0] < lo || v[0] > hi) {
        // With lo 0 and hi 10, "12" gives 10 and a warning.
        const float c = clampf(v[0], lo, hi);
        warn("%s=\"%s\" is outside %g..%g; using %g", key, text(key), double(lo), double(hi), double(c));
        return c;
    }
    return v[0];
}

int Attributes::integer(const char* key, int fallback, int lo, int hi) const {
    // The value is read and clamped as a float and then rounded half away from zero, so "2.5"
    // gives 3.
    const float v = number(key, float(fallback), float(lo), float(hi));
    return int(std::lround(v));
}

bool Attributes::flag(const char* key, bool fallback) const {
    const char* s = text(key);
    if (!s) return fallback;
    if (std::strcmp(s, "1") == 0) return true;
    if (std::strcmp(s, "0") == 0) return false;
    warn("%s=\"%s\" should be 1 or 0; using %d", key, s, fallback ? 1 : 0);
    return fallback;
}

Vec3 Attributes::vec(const char* key, Vec3 fallback) const {
    float v[3];
    const int n = numbers(key, v, 3);
    // `has` separates absent (silent fallback) from present but empty, which falls through to the
    // warning.
    if (n == 0 && !has(key)) return fallback;
    if (n != 3) {
        warn("%s=\"%s\" wants three numbers \"x y z\"", key, text(key));
        return fallback;
    }
    return {v[0], v[1], v[2]};
}

Vec3 Attributes::scale(const char* key, Vec3 fallback) const {
    float v[3];
    const int n = numbers(key, v, 3);
    if (n == 0 && !has(key)) return fallback;
    // One number is a uniform scale: "2" gives (2, 2, 2).
    if (n == 1) return {v[0], v[0], v[0]};
    if (n == 3) return {v[0], v[1], v[2]};
    warn("%s=\"%s\" wants one number or three", key, text(key));
    return fallback;
}

Color Attributes::colour(const char* key, Color fallback) const {
    float v[4];
    const int n = numbers(key, v, 4);
    if (n == 0 && !has(key)) return fallback;
    if (n != 3 && n != 4) {
        warn("%s=\"%s\" wants a colour \"r g b\" or \"r g b a\" (0 to 1)", key, text(key));
        return fallback;
    }
    // r, g and b may go up to 4 and alpha only to 1; a missing alpha is 1. For example, "2 0.5 -1"
    // gives (2, 0.5, 0, 1).
    Color c = {clampf(v[0], 0, 4), clampf(v[1], 0, 4), clampf(v[2], 0, 4), n == 4 ? clampf(v[3], 0, 1) : 1.0f};
    return c;
}

bool Attributes::pair(const char* key, float& a, float& b) const {
    float v[2];
    const int n = numbers(key, v, 2);
    if (n == 0 && !has(key)) return false;
    if (n != 2) {
        warn("%s=\"%s\" wants two numbers", key, text(key));
        return false;
    }
    a = v[0];
    b = v[1];
    return true;
}

int Attributes::choice(const char* key, std::initializer_list<const char*> words, int fallback) const {
    return choice(key, words.begin(), words.size(), fallback);
}

// The returned index counts the null entries too, so it matches the table's column.
int Attributes::choice(const char* key, const char* const* words, size_t count, int fallback) const {
    const char* s = text(key);
    if (!s) return fallback;
    for (size_t i = 0; i < count; ++i)
        if (words[i] && std::strcmp(s, words[i]) == 0) return int(i);
    char list[200] = {};
    for (size_t i = 0; i < count; ++i) {
        const char* w = words[i];
        if (!w) continue;
        // Stops before the 200-byte list would overflow; the 2 is for the space and the
        // terminator.
        if (std::strlen(list) + std::strlen(w) + 2 >= sizeof list) break;
        std::strcat(list, " ");
        std::strcat(list, w);
    }
    warn("%s=\"%s\" is none of:%s", key, s, list);
    return fallback;
}

bool Attributes::name(Name& out, bool required) const {
    const char* s = text("name");
    if (!s || !*s) {
        if (required) warn("has no name; skipped");
        return false;
    }
    // An overlong name still yields true after the warning.
    if (std::strlen(s) > size_t(NAME_CHARS)) warn("name is longer than %d characters; cut", NAME_CHARS);
    out.set(s);
    return true;
}

namespace {

// Single-letter edits between two short words (longer words count as far apart).
size_t editDistance(const char* a, const char* b) {
    // Returns LONGEST for any word over 32 letters, so such a word is never suggested.
    constexpr size_t LONGEST = 32;
    const size_t n = std::strlen(a), m = std::strlen(b);
    if (n > LONGEST || m > LONGEST) return LONGEST;
    size_t row[LONGEST + 1];
    for (size_t j = 0; j <= m; ++j) row[j] = j;
    for (size_t i = 1; i <= n; ++i) {
        // `diagonal` keeps the previous row's value at j-1 before row[j-1] is overwritten.
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= m; ++j) {
            const size_t above = row[j];
            const size_t change = diagonal + (a[i - 1] == b[j - 1] ? 0 : 1);
            row[j] = std::min(std::min(row[j] + 1, row[j - 1] + 1), change);
            diagonal = above;
        }
    }
    return row[m];
}

}  // namespace

void Attributes::checkKnown(std::initializer_list<const char*> known) const {
    checkKnown(known.begin(), known.size());
}

void Attributes::checkKnownWords() const {
    // Elements with no row in the section's words go unchecked.
    const ElementWords* words = wordsOf(element_->Value());
    if (words) checkKnown(words->attributes, words->count);
}

void Attributes::checkKnown(const char* const* known, size_t count) const {
    for (const TiXmlAttribute* a = element_->FirstAttribute(); a; a = a->Next()) {
        bool found = false;
        const char* nearest = nullptr;
        // Only distances below max(2, len/3)+1 count as slips. "colr" allows up to 2 edits; a
        // 12-letter name allows up to 4.
        size_t best = std::max<size_t>(2, std::strlen(a->Name()) / 3) + 1;   // a slip, not another word
        for (size_t i = 0; i < count; ++i) {
            const char* k = known[i];
            found = found || std::strcmp(a->Name(), k) == 0;
            const size_t d = editDistance(a->Name(), k);
            if (d < best) {
                best = d;
                nearest = k;
            }
        }
        if (found) continue;
        if (nearest) warn("unknown attribute \"%s\" ignored (did you mean \"%s\"?)", a->Name(), nearest);
        else warn("unknown attribute \"%s\" ignored", a->Name());
    }
}

}  // namespace zyl
