// lumo --check: the script checked without opening a window.
#include <cstdio>

#include "app/Startup.h"
#include "checker/ScriptCheck.h"

// Returns 1 only when errors were found. Warnings alone are reported on standard error but still
// give status 0.
int checkScriptFile(const char* path) {
    const checker::CheckCounts counts = checker::checkScriptFile(path, stdout);
    if (!counts.errors && !counts.warnings)
        std::printf("%s: no problems, %d file%s checked\n", path, counts.files, counts.files == 1 ? "" : "s");
    // Flushed first so that the totals on standard error come after what was written to standard
    // output when both streams share a terminal.
    std::fflush(stdout);
    if (counts.errors || counts.warnings)
        std::fprintf(stderr, "%s: %d error%s, %d warning%s\n", path, counts.errors, counts.errors == 1 ? "" : "s",
                     counts.warnings, counts.warnings == 1 ? "" : "s");
    return counts.errors ? 1 : 0;
}
