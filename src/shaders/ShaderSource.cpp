#include "shaders/ShaderSource.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "shaders/GlslVersion.h"

namespace shaders {

namespace {

// The common convention's inputs. Declared before the file, so a file that declares one of them
// again is told so at its own line.
const char* const kDeclarations =
    "uniform vec3 iResolution;\n"
    "uniform float iTime;\n"
    "uniform float iTimeDelta;\n"
    "uniform float iFrameRate;\n"
    "uniform int iFrame;\n"
    "uniform float iChannelTime[4];\n"
    "uniform vec3 iChannelResolution[4];\n"
    "uniform vec4 iMouse;\n"
    "uniform vec4 iDate;\n"
    "uniform float iSampleRate;\n"
    "uniform sampler2D iChannel0;\n"
    "uniform sampler2D iChannel1;\n"
    "uniform sampler2D iChannel2;\n"
    "uniform sampler2D iChannel3;\n";

// Source string 1: the program's own main, so its messages are never taken for the file's.
const char* const kMainImageCaller =
    "\n#line 1 1\n"
    "void main() {\n"
    "    vec4 lumoColour = vec4(0.0, 0.0, 0.0, 1.0);\n"
    "    mainImage(lumoColour, gl_FragCoord.xy);\n"
    "    gl_FragColor = lumoColour;\n"
    "}\n";

bool identifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Reads digits at `at`; false when there are none.
bool number(const std::string& s, size_t& at, long& value) {
    // No more than nine digits are read, so the value stays below 10^9. In "12345678901:" it reads
    // 123456789 and stops at '0', so a caller that expects ':' next fails.
    const size_t from = at;
    value = 0;
    while (at < s.size() && std::isdigit(static_cast<unsigned char>(s[at])) && at - from < 9)
        value = value * 10 + (s[at++] - '0');
    return at > from;
}

void skipSpaces(const std::string& s, size_t& at) {
    while (at < s.size() && (s[at] == ' ' || s[at] == '\t')) ++at;
}

bool startsWith(const std::string& s, size_t at, const char* word) {
    return s.compare(at, std::strlen(word), word) == 0;
}

// "0:12(5):", "0:12:" (Mesa, glslang, AMD) or "0(12) :" (NVIDIA): the source string and line.
bool location(const std::string& s, size_t& at, long& source, long& line) {
    size_t p = at;
    long column = 0;
    if (!number(s, p, source)) return false;
    if (p < s.size() && s[p] == ':') {
        ++p;
        if (!number(s, p, line)) return false;
        if (p < s.size() && s[p] == '(') {
            ++p;
            if (!number(s, p, column) || p >= s.size() || s[p] != ')') return false;
            ++p;
        }
    } else if (p < s.size() && s[p] == '(') {
        ++p;
        if (!number(s, p, line) || p >= s.size() || s[p] != ')') return false;
        ++p;
    } else {
        return false;
    }
    skipSpaces(s, p);
    if (p >= s.size() || s[p] != ':') return false;
    at = p + 1;
    return true;
}

// "error: ", "error C1008: ", "warning: " at the start of a message: its kind, skipped.
int kindWord(const std::string& s, size_t& at) {
    // Kind 1 is error and 2 is warning; 0 means the text at `at` begins with neither word.
    for (int kind = 1; kind <= 2; ++kind) {
        const char* word = kind == 1 ? "error" : "warning";
        if (!startsWith(s, at, word)) continue;
        size_t p = at + std::strlen(word);
        const size_t colon = s.find(':', p);
        // A colon within 16 characters closes the kind, as in "error C1008: ". A colon farther
        // away is left as part of the message text.
        if (colon != std::string::npos && colon - p < 16) p = colon + 1;
        skipSpaces(s, p);
        at = p;
        return kind;
    }
    return 0;
}

void oneMessage(const std::string& s, const std::string& file, std::string& out, int& errors, int& warnings) {
    size_t at = 0;
    skipSpaces(s, at);
    if (at >= s.size()) return;
    int kind = 0;
    // glslang's uppercase prefix sets the kind, but a lowercase kind word found after the place
    // replaces it.
    if (startsWith(s, at, "ERROR: ")) kind = 1, at += 7;
    else if (startsWith(s, at, "WARNING: ")) kind = 2, at += 9;
    // glslang's closing count repeats what the messages said.
    if (s.find("compilation errors", at) != std::string::npos || s.find("No code generated", at) != std::string::npos ||
        s.find("compilation terminated", at) != std::string::npos)
        return;
    long source = 0, line = 0;
    const bool located = location(s, at, source, line);
    skipSpaces(s, at);
    const int said = kindWord(s, at);
    if (said) kind = said;
    if (!kind) {
        // A line with a place but no kind word is kept as a warning.
        if (!located) return;   // a note without a place
        kind = 2;
    }
    std::string text = s.substr(at);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\r')) text.pop_back();
    out += file;
    // Only source 0 is the file's own text, so only its lines are shown. Lines of source 1 refer
    // to the added main and are labelled as such a few lines below.
    if (located && source == 0 && line > 0) {
        out += ':';
        out += std::to_string(line);
    }
    out += kind == 1 ? ": error: " : ": warning: ";
    if (located && source == 1) out += "in the main the program adds to call mainImage: ";
    out += text;
    out += '\n';
    if (kind == 1) ++errors;
    else ++warnings;
}

}  // namespace

const char* const kVertexSource =
    "#version 450 compatibility\n"
    "void main() { gl_Position = gl_Vertex; }\n";

// Comments are skipped, so a main inside a comment does not count. Identifiers are read whole, so
// "mainImage" or "domain" never match. Only "main" followed, after any whitespace, by '(' is taken
// as the file's own main.
bool hasOwnMain(const std::string& t) {
    for (size_t i = 0; i < t.size();) {
        if (t.compare(i, 2, "//") == 0) {
            const size_t end = t.find('\n', i);
            i = end == std::string::npos ? t.size() : end;
        } else if (t.compare(i, 2, "/*") == 0) {
            const size_t end = t.find("*/", i + 2);
            i = end == std::string::npos ? t.size() : end + 2;
        } else if (identifierChar(t[i])) {
            size_t j = i;
            while (j < t.size() && identifierChar(t[j])) ++j;
            if (t.compare(i, j - i, "main") == 0) {
                size_t k = j;
                while (k < t.size() && std::isspace(static_cast<unsigned char>(t[k]))) ++k;
                if (k < t.size() && t[k] == '(') return true;
            }
            i = j;
        } else {
            ++i;
        }
    }
    return false;
}

std::string assembleFragment(const std::string& fileText) {
    std::string s = kVersionLine;
    s += kDeclarations;
    s += "#line 1 0\n";
    s += fileText;
    // Without its own main, the file must define mainImage, which the added caller runs with the
    // fragment's position.
    if (!hasOwnMain(fileText)) s += kMainImageCaller;
    return s;
}

// Each '\n'-separated line becomes at most one message. A last line without a newline is still
// read, and carriage returns are trimmed in oneMessage.
void fileMessages(const std::string& log, const std::string& file, std::string& out, int& errors, int& warnings) {
    size_t from = 0;
    while (from < log.size()) {
        size_t end = log.find('\n', from);
        if (end == std::string::npos) end = log.size();
        oneMessage(log.substr(from, end - from), file, out, errors, warnings);
        from = end + 1;
    }
}

}  // namespace shaders
