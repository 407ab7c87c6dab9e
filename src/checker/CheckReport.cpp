#include "checker/CheckReport.h"

#include <cstdarg>

namespace checker {

void CheckReport::add(int line, bool isError, const char* text) { addIn(file_, line, isError, text); }

void CheckReport::addIn(const std::string& file, int line, bool isError, const char* text) {
    if (isError) ++errors_;
    else ++warnings_;
    if (out_)
        std::fprintf(out_, "%s:%d: %s: %s\n", file.c_str(), line > 0 ? line : 1, isError ? "error" : "warning",
                     text);
}

void CheckReport::addFormatted(int line, bool isError, const char* format, va_list args) {
    char text[512];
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

}  // namespace checker
