// How much text a shader's preprocessor would make, found before any compiler sees the shader.
// Forty doubling macros in 1.5 KB expand to 2^40 tokens: glslang and the driver expand them in
// full, with no bound and no way to stop half-way (gigabytes, minutes, the OOM killer). So the
// expansion is simulated here with a budget: every macro use is expanded as the preprocessor
// would (arguments, self-reference), only counting tokens; past the budget the shader is refused.
// Where the real expansion depends on what this does not follow, it counts more, never less:
// every definition a name ever has counts (whatever #if, #else or #undef choose), a call counts
// its own tokens too, a name made by ## counts as the largest macro, and what this does not
// follow counts as the whole budget: a function-like macro a substitution could call with
// anything (named without its arguments in a body, made by ## before a '('), an argument that
// leaves a name unexpanded (glslang expands it again in the body). A test holds the count to
// glslang's own preprocessor.
#pragma once

#include <cstddef>
#include <string>

namespace shaders {

constexpr size_t kMaxExpandedTokens = 250000;   // some fifty times the largest shader we know

struct ExpansionCheck {
    bool ok = true;
    int line = 0;   // the file's line of the use that went past the budget
};

// Simulates the preprocessing of `text` (a shader file, with what follows it in `after`, e.g. the
// program's call of mainImage) within `budget` tokens.
ExpansionCheck checkExpansion(const std::string& text, const std::string& after = std::string(),
                              size_t budget = kMaxExpandedTokens);

// "FILE:LINE: error: ..." for a refused shader; empty when it is within the budget.
std::string expansionMessage(const std::string& fileText, const std::string& file);

}  // namespace shaders
