// The importer's answer: a model (or why there is none) as the bytes the importer process writes
// and the engine reads back. The engine's reading is the one part of a model's way in that sees
// outside input in the show's process: every count is checked against the bytes left and the
// bounds of ModelLimits.h, every index against what it points into, before anything is kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/Model.h"

namespace zyl {

class ModelCache;

// A model with its pictures (each texture once, however many materials share it).
std::string encodeModel(const Model& model, const std::vector<std::string>& notes);
// The importer's refusal of a file, in one line.
std::string encodeFailure(const std::string& error, const std::vector<std::string>& notes);

struct Answer {
    std::shared_ptr<Model> model;        // null when the importer refused the file
    std::string error;                   // its reason then
    std::vector<std::string> notes;
};

// False with `why` set when the bytes are not a whole, sound answer; nothing of them is kept
// then. Textures are shelved in `cache` under `keyPrefix` + the importer's key, only once the
// whole answer has been read.
bool decodeAnswer(const uint8_t* data, size_t size, const std::string& keyPrefix, ModelCache& cache, Answer& out,
                  std::string& why);

}  // namespace zyl
