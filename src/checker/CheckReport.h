// The checker's output: one line per problem, "FILE:LINE: error: text" or "... warning: text",
// counted by kind.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>

namespace checker {

class CheckReport {
public:
    CheckReport(std::string file, std::FILE* out) : file_(std::move(file)), out_(out) {}

    void error(int line, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void warning(int line, const char* format, ...) __attribute__((format(printf, 3, 4)));
    // A message already written out, of either kind.
    void add(int line, bool isError, const char* text);
    // The same for a problem of another file the script names (a tracks document), counted here.
    void addIn(const std::string& file, int line, bool isError, const char* text);

    int errors() const { return errors_; }
    int warnings() const { return warnings_; }
    const std::string& file() const { return file_; }

private:
    void addFormatted(int line, bool isError, const char* format, va_list args);

    std::string file_;
    std::FILE* out_;
    int errors_ = 0;
    int warnings_ = 0;
};

}  // namespace checker
