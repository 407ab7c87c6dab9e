// A 3D file through the model import as the show reads it: the importer (zylimport) in a process
// of its own, its answer read back with every count checked. Whatever the importer does with the
// file (abort, crash, run out of its limits) ends as a refusal here, never as a finding; what the
// fuzzer hunts is the show's side. The first byte chooses the kind of file the rest is named as;
// a first byte 'w' hands the rest straight to the answer's reader, as a broken importer might send.
#include <cstdlib>

#include "FuzzSupport.h"
#include "model/ImportApart.h"
#include "model/ModelCache.h"
#include "model/ModelWire.h"

namespace {

// The formats a show is likely to carry; assimp picks its reader by the name and the content.
const char* const kNames[] = {"model.gltf", "model.glb", "model.obj", "model.ply", "model.off", "model.stl"};

// The importer of this build (the harness links the engine's code, not the library beside it),
// stopped well within libFuzzer's timeout: a slow importer is a refusal, not a finding.
const bool kImporterSet = setenv("LUMO_IMPORTER", ZYLIMPORT_PATH, 0) == 0 && setenv("LUMO_IMPORT_SECONDS", "5", 0) == 0;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || !kImporterSet) return 0;
    zyl::ModelCache cache;
    if (data[0] == 'w') {
        zyl::Answer answer;
        std::string why;
        zyl::decodeAnswer(data + 1, size - 1, "", cache, answer, why);
        return 0;
    }
    const char* name = kNames[data[0] % (sizeof kNames / sizeof kNames[0])];
    const std::string path = fuzz::writeInput(data + 1, size - 1, name);
    std::string error;
    std::vector<std::string> notes;
    zyl::importApart(path.substr(0, path.find_last_of('/')), name, cache, error, notes);
    return 0;
}
