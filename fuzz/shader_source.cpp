// A shader layer's file as `lumo --check` reads it: the input is the file a script's shader
// object names, checked by the script checker (read through the show's folder, bounded, compiled
// by glslang) in a show's folder of the harness's own. A macro chain that expands without end
// must cost a line, not the machine.
#include "FuzzSupport.h"
#include "checker/ScriptCheck.h"

namespace {

const char kScript[] =
    "<demoproject>\n"
    "  <engineDEMO name=\"Shader\" loadactions=\"1\"/>\n"
    "  <engine2D>\n"
    "    <object name=\"fx\" class=\"shader\" file=\"layer.frag\" z=\"20\" channel0=\"audio\"/>\n"
    "  </engine2D>\n"
    "</demoproject>\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::InShowFolder inFolder;
    fuzz::writeShowInput(data, size, "layer.frag");
    const std::string script =
        fuzz::writeShowInput(reinterpret_cast<const uint8_t*>(kScript), sizeof kScript - 1, "demotest.xml");
    std::vector<checker::Problem> problems;
    const checker::CheckCounts counts = checker::checkScriptProblems(script.c_str(), problems);
    if (counts.errors < 0 || counts.warnings < 0) __builtin_trap();
    for (const checker::Problem& p : problems)
        if (p.text.empty()) __builtin_trap();   // every problem says what it is
    fuzz::checkNothingOutsideChanged();
    return 0;
}
