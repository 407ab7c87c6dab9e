// The author's script checker: reads everything the show would read from a project script and
// reports every problem at once, one line each, "FILE:LINE: error: text" or "... warning: text".
// Opens no window and needs no display; files named by the script are looked up beside it.
#pragma once

#include <cstdio>
#include <vector>

#include "checker/CheckReport.h"

namespace checker {

struct CheckCounts {
    int errors = 0;
    int warnings = 0;
    int files = 0;   // the script and the files it names that are there to read
};

// Checks the script at `path`, writing each problem to `out` (null: counts only).
CheckCounts checkScriptFile(const char* path, std::FILE* out);
// The same, each problem kept in `problems` (emptied first) instead of written: author mode's panel.
CheckCounts checkScriptProblems(const char* path, std::vector<Problem>& problems);

}  // namespace checker

// The number of errors found in the script at `path` (warnings are written but not counted).
int checkScript(const char* path, std::FILE* out);
