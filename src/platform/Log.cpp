/*
 * Formats the message into a 1024-byte line, cut if longer, and prints it after the tag, or "lumo"
 * without one.
 */
#include "platform/Log.h"

#include <cstdarg>
#include <cstdio>

namespace platform {

void warn(const char* tag, const char* format, ...) {
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    std::fprintf(stderr, "%s: %s\n", tag ? tag : "lumo", line);
}

}  // namespace platform
