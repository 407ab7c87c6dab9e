// Reads a 3D file through assimp into a Model (glTF, OBJ/MTL, 3DS, FBX, Collada, PLY, STL and
// the rest assimp reads), within fixed bounds on its size. Runs in the importer's process
// (zylimport), whose current directory is the show's folder: `path` and every file it names are
// read through that folder's rules (ShowIO).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/Model.h"

namespace zyl {

class ModelCache;

// Null with a one-line `error` when the file cannot be used; `notes` lists what is read but not
// shown as the file has it.
std::shared_ptr<Model> importModel(const std::string& path, ModelCache& cache, std::string& error,
                                   std::vector<std::string>& notes);

}  // namespace zyl
