// The staged program, its scene engine and its importer look for libraries beside themselves and
// in the system's folders only: a build folder in the run path would be searched first, so a
// copy moved elsewhere could load whatever a folder of that name holds on the user's machine.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/TestSupport.h"

namespace {

// The RUNPATH and RPATH entries of an ELF file, as `readelf -d` prints them.
std::string runPathsOf(const std::string& file) {
    std::string out;
    if (std::FILE* p = ::popen(("readelf -d '" + file + "' 2>&1").c_str(), "r")) {
        char line[1024];
        while (std::fgets(line, sizeof line, p)) {
            const std::string s(line);
            if (s.find("(RUNPATH)") != std::string::npos || s.find("(RPATH)") != std::string::npos) out += s;
        }
        ::pclose(p);
    }
    return out;
}

TEST(StagedProgram, CarriesNoBuildPathInItsRunPath) {
    for (const char* name : {"lumo", "libzylEngineFW.so", "zylimport"}) {
        SCOPED_TRACE(name);
        const std::string paths = runPathsOf(std::string(DEMO_STAGE_DIR) + "/" + name);
        EXPECT_EQ(paths.find(DEMO_BINARY_DIR), std::string::npos) << paths;
        EXPECT_EQ(paths.find(DEMO_SOURCE_DIR), std::string::npos) << paths;
        // Anything else than $ORIGIN is a folder outside the program's own.
        const size_t open = paths.find('[');
        if (open != std::string::npos) {
            EXPECT_EQ(paths.substr(open, paths.find(']') - open + 1), "[$ORIGIN]") << paths;
        }
    }
}

}  // namespace
