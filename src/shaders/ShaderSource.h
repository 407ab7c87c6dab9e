// A shader file as the driver is given it, and the driver's messages as the file's own lines.
// The file holds either mainImage(out vec4, in vec2) in the common convention or a main() of its
// own writing gl_FragColor; the program adds the version line, the uniforms and, for mainImage,
// the main that calls it. `#line` keeps the file's line numbers in every message.
#pragma once

#include <string>

namespace shaders {

// Whether the text defines main() itself (comments skipped).
bool hasOwnMain(const std::string& text);

// The whole fragment shader for `fileText` (source string 0 is the file, 1 the program's own
// main that calls mainImage).
std::string assembleFragment(const std::string& fileText);

// The vertex shader every layer shares: the rectangle's corners as given.
extern const char* const kVertexSource;

// One compiler or linker log in the file's terms: each message as "FILE:LINE: error: text" (or
// warning), "FILE: error: text" where the message names no line of the file. Appends to `out`
// (lines ending in '\n'); counts the errors and warnings.
void fileMessages(const std::string& log, const std::string& file, std::string& out, int& errors, int& warnings);

}  // namespace shaders
