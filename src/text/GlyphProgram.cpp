// Builds and selects the shader program that draws a whole string in one pass. make checks for
// dual-source blending (GL 3.3, or the GL_ARB_blend_func_extended extension) and for GLSL 1.30,
// then compiles both shaders. It binds the fragment outputs colour and mask to indices 0 and 1 of
// draw buffer 0, links, and ties the samplers to texture units 0 and 1. use reads unit 0's texture
// environment on each call and passes it in as the mode and envColour uniforms, so the shader
// gives what the fixed pipeline would. Any failure in make yields a Program whose name is 0.
#define GL_GLEXT_PROTOTYPES 1
#include "text/GlyphProgram.h"

#include <GL/glext.h>

#include <cstdio>
#include <cstring>

namespace glyph_program {

namespace {

// ftransform and the texture matrix keep the fixed pipeline's positions and coordinates.
const char* const VERTEX = R"(#version 130
out vec4 cell;
void main() {
    gl_Position = ftransform();
    cell = gl_TextureMatrix[0] * gl_MultiTexCoord0;
}
)";

// The texture environment on a white fragment: MODULATE, REPLACE and DECAL give the texel;
// BLEND gives white (1 - texel) plus the environment colour times the texel; ADD gives white.
const char* const FRAGMENT = R"(#version 130
uniform sampler2D colourImage;
uniform sampler2D maskImage;
uniform int mode;
uniform vec4 envColour;
in vec4 cell;
out vec4 colour;
out vec4 mask;
vec4 environment(vec4 t) {
    if (mode == 1) return vec4(vec3(1.0) * (vec3(1.0) - t.rgb) + envColour.rgb * t.rgb, t.a);
    if (mode == 2) return vec4(1.0);
    return t;
}
void main() {
    colour = environment(textureProj(colourImage, cell));
    mask = environment(textureProj(maskImage, cell));
}
)";

// Reads the leading "major.minor" as two integers, so "1.30" against (1, 30) passes while "1.2"
// reads minor 2 and fails. Null or unparsable text counts as too old.
bool versionAtLeast(const GLubyte* text, int major, int minor) {
    int a = 0, b = 0;
    if (!text || std::sscanf(reinterpret_cast<const char*>(text), "%d.%d", &a, &b) != 2) return false;
    return a > major || (a == major && b >= minor);
}

// A failed compile deletes the shader and returns 0, so the caller only has to test for 0.
GLuint compile(GLenum kind, const char* source) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

Program make() {
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // From version 3.3, dual-source blending is core, so the extension string is searched only for
    // older versions, and only when it is non-null.
    const bool dualSource = versionAtLeast(glGetString(GL_VERSION), 3, 3) ||
                            (extensions && std::strstr(extensions, "GL_ARB_blend_func_extended"));
    // An empty Program (name 0) sends the font to two draws a glyph.
    if (!dualSource || !versionAtLeast(glGetString(GL_SHADING_LANGUAGE_VERSION), 1, 30)) return {};
    const GLuint vertex = compile(GL_VERTEX_SHADER, VERTEX);
    const GLuint fragment = compile(GL_FRAGMENT_SHADER, FRAGMENT);
    GLuint program = 0;
    if (vertex && fragment) {
        program = glCreateProgram();
        glAttachShader(program, vertex);
        glAttachShader(program, fragment);
        // Index 0 is the blend's first source colour and index 1 its second; these bindings take
        // effect at the link below, so they must come before it.
        glBindFragDataLocationIndexed(program, 0, 0, "colour");
        glBindFragDataLocationIndexed(program, 0, 1, "mask");
        glLinkProgram(program);
        GLint linked = GL_FALSE;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        if (linked != GL_TRUE) {
            glDeleteProgram(program);
            program = 0;
        }
    }
    // Deleting attached shaders after linking is allowed; they go when the program does.
    if (vertex) glDeleteShader(vertex);
    if (fragment) glDeleteShader(fragment);
    Program made;
    if (program) {
        // Setting a sampler uniform needs the program current, so the caller's program is saved
        // here and restored straight after.
        GLint current = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &current);
        glUseProgram(program);
        glUniform1i(glGetUniformLocation(program, "colourImage"), 0);
        glUniform1i(glGetUniformLocation(program, "maskImage"), 1);
        glUseProgram(GLuint(current));
        made = {program, glGetUniformLocation(program, "mode"), glGetUniformLocation(program, "envColour")};
    }
    // Drains the error queue so errors raised while probing do not surface in another caller's
    // later glGetError.
    while (glGetError() != GL_NO_ERROR) {
    }
    return made;
}

// Maps the environment mode to the shader's mode: 0 for the texel, 1 for BLEND, 2 for ADD. Any
// other mode returns before glUseProgram, so the current program is left as it was.
bool use(const Program& program) {
    GLint mode = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
    int which = 0;
    switch (mode) {
        case GL_MODULATE: case GL_REPLACE: case GL_DECAL: which = 0; break;
        case GL_BLEND: which = 1; break;
        case GL_ADD: which = 2; break;
        default: return false;
    }
    GLfloat colour[4] = {0, 0, 0, 0};
    // The environment colour is passed every time, though only mode 1 reads it.
    glGetTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, colour);
    glUseProgram(program.name);
    glUniform1i(program.mode, which);
    glUniform4fv(program.envColour, 1, colour);
    return true;
}

}  // namespace glyph_program
