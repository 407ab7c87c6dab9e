// One way to tell the person running the show about a problem: a line on standard error that
// starts with the module's tag ("sound: no audio device ...").
#pragma once

namespace platform {

// Prints "tag: text" and a newline on standard error; printf-style.
void warn(const char* tag, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

}  // namespace platform
