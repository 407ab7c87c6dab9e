/*
 * Counts and prints the checker's findings. error and warning format their text into 512 bytes,
 * cut short if longer, and hand it to add. add counts it and, when there is a stream, prints
 * "file:line: error|warning: text".
 */
#include "author/CheckReport.h"

#include <cstdarg>

namespace author {

void CheckReport::add(int line, bool isError, const char* text) {
    if (isError) ++errors_;
    else ++warnings_;
    // A line of 0 or below is printed as 1.
    if (out_)
        std::fprintf(out_, "%s:%d: %s: %s\n", file_.c_str(), line > 0 ? line : 1, isError ? "error" : "warning",
                     text);
}

void CheckReport::error(int line, const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    add(line, true, text);
}

void CheckReport::warning(int line, const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    add(line, false, text);
}

}  // namespace author
