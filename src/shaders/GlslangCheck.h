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

// What glslang's preprocessor makes of a text as it stands (macros expanded): what the tests
// hold the macro budget's count to (MacroBudget.h). False when the preprocessor fails.
bool preprocessOffline(const std::string& text, std::string& out);

}  // namespace shaders
