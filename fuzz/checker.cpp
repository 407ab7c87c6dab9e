// The script checker (`lumo --check`) over a whole project script, the scene engine's section
// included; files it names are looked for beside it, in the harness's own folder.
#include "FuzzSupport.h"
#include "author/ScriptCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::writeInput(data, size, "demotest.xml");
    const author::CheckCounts counts = author::checkScriptFile(path.c_str(), nullptr);
    if (counts.errors < 0 || counts.warnings < 0) __builtin_trap();
    return 0;
}
