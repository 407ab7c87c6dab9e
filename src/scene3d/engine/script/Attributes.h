// Typed reading of one script element's attributes, with a message for every value that cannot
// be used (the default, or the nearest allowed value, is taken instead).
#pragma once

#include <tinyxml.h>

#include <cstddef>
#include <initializer_list>

#include "World.h"

namespace zyl {

class Attributes {
public:
    Attributes(const TiXmlElement* element, const char* fileName, int& warnings);

    const char* text(const char* key) const;   // null when absent
    bool has(const char* key) const { return text(key) != nullptr; }
    int line() const { return element_->Row(); }
    float number(const char* key, float fallback, float lo, float hi) const;
    int integer(const char* key, int fallback, int lo, int hi) const;
    bool flag(const char* key, bool fallback) const;            // "1" or "0"
    Vec3 vec(const char* key, Vec3 fallback) const;             // "x y z"
    Vec3 scale(const char* key, Vec3 fallback) const;           // "s" or "x y z"
    Color colour(const char* key, Color fallback) const;        // "r g b" or "r g b a"
    bool pair(const char* key, float& a, float& b) const;       // "a b"; false when absent or bad
    // Index of the attribute's word in `words`, or `fallback` (with a message for unknown words).
    int choice(const char* key, std::initializer_list<const char*> words, int fallback) const;
    // The same over `count` words, of which the null ones are no choice (a table's column).
    int choice(const char* key, const char* const* words, size_t count, int fallback) const;
    // The element's name attribute; false (with a message when `required`) if absent or empty.
    bool name(Name& out, bool required) const;
    // Reports every attribute not in `known` (usually a typing slip in the script).
    void checkKnown(std::initializer_list<const char*> known) const;
    void checkKnown(const char* const* known, size_t count) const;
    // The same against the element's row of the section's words (script/Words.h).
    void checkKnownWords() const;

    void warn(const char* format, ...) const __attribute__((format(printf, 2, 3)));

private:
    int numbers(const char* key, float* out, int most) const;   // -1: present but not numbers

    const TiXmlElement* element_;
    const char* fileName_;
    int& warnings_;
};

// Reports a problem that belongs to no single element.
void reportProblem(int& warnings, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Reports something worth knowing that is no fault (the script means what it says).
void reportNote(int& warnings, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Where every message of the reader goes: standard error, or while a check runs, the checker's
// function (line 0: no single line). One sink at a time; null restores standard error.
using ReportSink = void (*)(int line, bool isError, const char* text, void* user);
void setReportSink(ReportSink sink, void* user);

}  // namespace zyl
