// The scene engine's engine3D section, read into a World as a parse or an F9 reload does, with
// every object's meshes built (CPU only; the GL lists are made later by the pre-cache).
#include "FuzzSupport.h"
#include "script/ScriptReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::writeInput(data, size, "demotest.xml");
    zyl::World world;
    zyl::readScript(path.c_str(), world, nullptr);   // <model> elements need files: skipped here
    return 0;
}
