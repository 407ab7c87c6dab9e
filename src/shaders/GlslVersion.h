// The one GLSL version every shader layer is compiled at, by the driver and by the checker.
//
// The show runs in a compatibility context (the renderer draws with the fixed pipeline). Mesa's
// llvmpipe gives 4.5 compatibility there (GLSL 4.50, Mesa 22.3); NVIDIA's driver, radeonsi and
// iris give 4.6 compatibility. 4.50 is the highest both sides take, and its compatibility
// profile keeps gl_FragColor, texture2D and the fixed pipeline's vertex inputs.
#pragma once

namespace shaders {

constexpr int kGlslVersion = 450;
constexpr const char* kVersionLine = "#version 450 compatibility\n";

}  // namespace shaders
