// Builds a GL program from a layer file's text. The file is first checked against a bound on macro
// expansion, then the fixed vertex source and the assembled fragment source are compiled, the
// driver's log is turned into "FILE:LINE:" messages, and the two shaders are linked. On success
// the Program holds the program object and the location of each convention uniform; on any failure
// it stays empty (name 0, so ok() is false) and `messages` says why. releaseProgram deletes the
// object and resets every field.
#define GL_GLEXT_PROTOTYPES 1
#include "shaders/ShaderProgram.h"

#include <GL/glext.h>

#include "shaders/MacroBudget.h"
#include "shaders/ShaderSource.h"

namespace shaders {

namespace {

// Returning c_str() cuts the string at the first NUL, so the terminator that the driver writes
// into the last byte of the `length`-sized buffer does not end up in the message text.
std::string shaderLog(GLuint shader) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::string log(size_t(length > 0 ? length : 0), '\0');
    if (length > 0) glGetShaderInfoLog(shader, length, nullptr, &log[0]);
    return log.c_str();
}

std::string programLog(GLuint program) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::string log(size_t(length > 0 ? length : 0), '\0');
    if (length > 0) glGetProgramInfoLog(program, length, nullptr, &log[0]);
    return log.c_str();
}

// Returns 0 and deletes the shader when it does not compile. `log` is replaced, not appended to,
// with this shader's info log in either case.
GLuint compile(GLenum kind, const std::string& source, std::string& log) {
    const GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    log = shaderLog(shader);
    if (ok != GL_TRUE) {
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

Program buildProgram(const std::string& fileText, const std::string& file, std::string& messages) {
    Program p;
    const std::string refused = expansionMessage(fileText, file);
    if (!refused.empty()) {   // the driver expands macros in full, with no bound of its own
        messages += refused;
        return p;
    }
    int errors = 0, warnings = 0;
    std::string log;
    const GLuint vertex = compile(GL_VERTEX_SHADER, kVertexSource, log);
    const GLuint fragment = compile(GL_FRAGMENT_SHADER, assembleFragment(fileText), log);
    fileMessages(log, file, messages, errors, warnings);
    if (!vertex || !fragment) {
        // `errors` counts only the lines that fileMessages recognised, so if the driver's log gave
        // no error line, this generic line still marks the file as failed.
        if (errors == 0) messages += file + ": error: the shader does not compile (the driver said no more)\n";
        if (vertex) glDeleteShader(vertex);
        if (fragment) glDeleteShader(fragment);
        return p;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // The shaders are still attached to the program here, so GL only flags them for deletion and
    // frees them with the program.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        // The count before the link log is read lets the generic "does not link" line appear only
        // when that log produced no error line of its own.
        const int before = errors;
        fileMessages(programLog(program), file, messages, errors, warnings);
        if (errors == before) messages += file + ": error: the shader does not link\n";
        glDeleteProgram(program);
        return p;
    }
    p.name = program;
    // A name that is not an active uniform, including one the compiler removed as unused, gets -1,
    // which leaves that field at its default.
    const auto at = [program](const char* name) { return glGetUniformLocation(program, name); };
    p.resolution = at("iResolution");
    p.time = at("iTime");
    p.timeDelta = at("iTimeDelta");
    p.frameRate = at("iFrameRate");
    p.frame = at("iFrame");
    p.channelTime = at("iChannelTime");
    p.channelResolution = at("iChannelResolution");
    p.mouse = at("iMouse");
    p.date = at("iDate");
    p.sampleRate = at("iSampleRate");
    const char* const channels[4] = {"iChannel0", "iChannel1", "iChannel2", "iChannel3"};
    for (int i = 0; i < 4; ++i) p.channel[i] = at(channels[i]);
    return p;
}

void releaseProgram(Program& program) {
    if (program.name) glDeleteProgram(program.name);
    program = Program{};
}

}  // namespace shaders
