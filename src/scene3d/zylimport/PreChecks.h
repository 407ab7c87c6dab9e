// Cheap looks at a model file before the importer sees it: what its text states (element counts,
// faces, the shape of a glTF node graph) that the importer would spend unbounded time, memory or
// stack on. The process's limits stay the guarantee; these turn the known ways into a clear line.
#pragma once

#include <string>

namespace zyl {

// False with `error` set when the file states more than a model may hold or than its bytes can.
bool fitsBeforeImport(const std::string& path, const std::string& bytes, std::string& error);

// The JSON text of a glTF file: a .gltf whole, the first chunk of a .glb; empty for others.
std::string gltfJson(const std::string& path, const std::string& bytes);

// The lower-case extension of a file name.
std::string extensionOf(const std::string& path);

}  // namespace zyl
