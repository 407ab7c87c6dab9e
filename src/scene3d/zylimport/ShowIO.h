// The importer's files, through the show's folder: every file a model names (glTF buffers and
// pictures, an OBJ's mtllib, the parts of other formats) is taken relative to the show's folder
// (the importer's current directory), must stay inside it after `..` and links, and is read whole
// only when it is a regular file within its kind's bound (a FIFO never blocks). A named file
// refused for any of these reasons is remembered: the model is then refused with that line.
#pragma once

#include <assimp/IOStream.hpp>
#include <assimp/IOSystem.hpp>

#include <map>
#include <memory>
#include <string>

namespace zyl {

class ShowIO : public Assimp::IOSystem {
public:
    // The model file itself, read already, is handed out from memory.
    ShowIO(const std::string& modelPath, std::shared_ptr<const std::string> modelBytes);

    bool Exists(const char* file) const override;
    char getOsSeparator() const override { return '/'; }
    Assimp::IOStream* Open(const char* file, const char* mode = "rb") override;
    void Close(Assimp::IOStream* stream) override;

    // The first file refused as hostile (outside, not a regular file, beyond its bound); empty if none.
    const std::string& refused() const { return refused_; }

    // Checks a name as Open would; false when it cannot be read (`refused` then says so when it
    // is hostile rather than missing). `path` is what to read.
    bool usable(const std::string& name, std::string& path) const;

private:
    std::map<std::string, std::shared_ptr<const std::string>> read_;
    mutable std::string refused_;
};

}  // namespace zyl
