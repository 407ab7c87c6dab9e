/*
 * Counts every error and warning and passes each one on to an optional output file and an optional
 * list of kept problems. error and warning format their text into a fixed buffer and go through
 * add to addIn, so counting, keeping and writing happen in one place.
 */
#include "checker/CheckReport.h"

#include <cstdarg>

namespace checker {

void CheckReport::add(int line, bool isError, const char* text) { addIn(file_, line, isError, text); }

void CheckReport::addIn(const std::string& file, int line, bool isError, const char* text) {
    if (isError) ++errors_;
    else ++warnings_;
    // A kept problem holds no file name, even when addIn names another file.
    if (kept_) kept_->push_back({line, isError, text});
    if (out_)
        std::fprintf(out_, "%s:%d: %s: %s\n", file.c_str(), line > 0 ? line : 1, isError ? "error" : "warning",
                     text);
}

void CheckReport::addLines(const std::string& lines, int errors, int warnings) {
    // These lines are counted and written but are not added to the kept problems.
    errors_ += errors;
    warnings_ += warnings;
    if (out_) std::fputs(lines.c_str(), out_);
}

void CheckReport::addFormatted(int line, bool isError, const char* format, va_list args) {
    char text[512];
    // A text longer than 511 characters is cut to fit the buffer.
    std::vsnprintf(text, sizeof text, format, args);
    add(line, isError, text);
}

void CheckReport::error(int line, const char* format, ...) {
    va_list args;
    va_start(args, format);
    addFormatted(line, true, format, args);
    va_end(args);
}

void CheckReport::warning(int line, const char* format, ...) {
    va_list args;
    va_start(args, format);
    addFormatted(line, false, format, args);
    va_end(args);
}

void CheckReport::note(int line, const char* format, ...) {
    // Notes are neither counted nor kept, so with no output there is nothing to do.
    if (!out_) return;
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::fprintf(out_, "%s:%d: note: %s\n", file_.c_str(), line > 0 ? line : 1, text);
}

}  // namespace checker
