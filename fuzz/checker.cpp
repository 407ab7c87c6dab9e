// The script checker (`lumo --check`) over a whole project script, the scene engine's section
// included; files it names are looked for beside it, in a show's folder of the harness's own
// (a FIFO and /dev/zero among them: the checker never hangs on one), and nothing outside the
// folder changes.
#include "FuzzSupport.h"
#include "checker/ScriptCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::InShowFolder inFolder;
    const std::string path = fuzz::writeShowInput(data, size, "demotest.xml");
    const checker::CheckCounts counts = checker::checkScriptFile(path.c_str(), nullptr);
    if (counts.errors < 0 || counts.warnings < 0) __builtin_trap();
    fuzz::checkNothingOutsideChanged();
    return 0;
}
