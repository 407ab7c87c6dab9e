// The checker run on a script file as `lumo --check` runs it: everything it wrote, and its counts.
#pragma once

#include <cstdio>
#include <string>

#include "checker/ScriptCheck.h"

struct Checked {
    checker::CheckCounts counts;
    std::string text;
};

inline Checked runChecker(const std::string& path) {
    std::FILE* out = std::tmpfile();
    Checked result;
    result.counts = checker::checkScriptFile(path.c_str(), out);
    std::rewind(out);
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, out)) > 0) result.text.append(buffer, n);
    std::fclose(out);
    return result;
}
