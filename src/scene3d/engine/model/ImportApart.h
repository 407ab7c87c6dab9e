// A model file read by the importer in a process of its own (zylimport, beside the library), under
// the limits of ModelLimits.h: whatever the file does to the importer (an abort, a crash, an
// endless loop, all the memory it can get), the show loses that model and nothing else.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/Model.h"

namespace zyl {

class ModelCache;

// What one import cost, for the benchmarks.
struct ImportCost {
    double seconds = 0;            // from the spawn to the model decoded
    double childCpuSeconds = 0;
    long childPeakKb = 0;          // the importer's largest resident size
    size_t answerBytes = 0;
};

// `name` is relative to `folder` (the show's folder; empty: the current one) and already known to
// lie inside it. Null with a one-line `error` when the file cannot be used; `notes` lists what is
// read but not shown as the file has it.
std::shared_ptr<Model> importApart(const std::string& folder, const std::string& name, ModelCache& cache,
                                   std::string& error, std::vector<std::string>& notes, ImportCost* cost = nullptr);

// The importer program: $LUMO_IMPORTER when set (tests, fuzzing), else zylimport beside this
// library, else beside the program.
std::string importerPath();

}  // namespace zyl
