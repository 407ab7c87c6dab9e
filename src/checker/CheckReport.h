// The checker's output: one line per problem, "FILE:LINE: error: text" or "... warning: text",
// counted by kind.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace checker {

// One problem as found: its line (0: none), its kind and its text.
struct Problem {
    int line;
    bool isError;
    std::string text;
};

class CheckReport {
public:
    CheckReport(std::string file, std::FILE* out) : file_(std::move(file)), out_(out) {}
    // Every error and warning is also kept here, in the order found.
    void keepIn(std::vector<Problem>* problems) { kept_ = problems; }

    void error(int line, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void warning(int line, const char* format, ...) __attribute__((format(printf, 3, 4)));
    // Something worth knowing that is no problem ("FILE:LINE: note: text"), counted by neither.
    void note(int line, const char* format, ...) __attribute__((format(printf, 3, 4)));
    // A message already written out, of either kind.
    void add(int line, bool isError, const char* text);
    // Messages about another file (a shader's), complete "FILE:LINE: error: text" lines.
    void addLines(const std::string& lines, int errors, int warnings);
    // The same for a problem of another file the script names (a tracks document), counted here.
    void addIn(const std::string& file, int line, bool isError, const char* text);

    int errors() const { return errors_; }
    int warnings() const { return warnings_; }
    const std::string& file() const { return file_; }

private:
    void addFormatted(int line, bool isError, const char* format, va_list args);

    std::string file_;
    std::FILE* out_;
    std::vector<Problem>* kept_ = nullptr;
    int errors_ = 0;
    int warnings_ = 0;
};

}  // namespace checker
