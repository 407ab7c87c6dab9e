// A shader layer's program as the driver builds it, and where its uniforms are.
#pragma once

#include <GL/gl.h>

#include <string>

namespace shaders {

struct Program {
    GLuint name = 0;
    GLint resolution = -1, time = -1, timeDelta = -1, frameRate = -1, frame = -1, channelTime = -1,
          channelResolution = -1, mouse = -1, date = -1, sampleRate = -1;
    GLint channel[4] = {-1, -1, -1, -1};
    bool ok() const { return name != 0; }
};

// Compiles and links the file's text (ShaderSource.h). On failure the program is empty and
// `messages` holds the driver's words as "FILE:LINE: error: ..." lines; warnings of a good
// program are kept there too.
Program buildProgram(const std::string& fileText, const std::string& file, std::string& messages);
void releaseProgram(Program& program);

}  // namespace shaders
