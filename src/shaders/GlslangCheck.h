// Compiles a shader layer's file without a display or a GL driver (glslang, linked from Debian's
// glslang-dev), at the show's GLSL version in the compatibility profile, as the driver is given
// it: what `lumo --check` reports.
#pragma once

#include <string>

namespace shaders {

struct OfflineResult {
    int errors = 0, warnings = 0;
    std::string messages;   // "FILE:LINE: error|warning: text" lines
};

// `file` names the shader in the messages.
OfflineResult compileOffline(const std::string& fileText, const std::string& file);

}  // namespace shaders
