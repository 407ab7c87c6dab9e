// Every model file and texture the engine has read, kept across script reloads: a file is read
// once for all the <model> elements that name it (again only when it changed on disk), a picture
// once for all the materials that use it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/Model.h"

namespace zyl {

class ModelCache {
public:
    ModelCache() = default;
    ModelCache(const ModelCache&) = delete;
    ModelCache& operator=(const ModelCache&) = delete;

    // The model of file `name` of the show's folder `folder` (empty: the current one), read by the
    // importer's process; null with `error` set when it cannot be used. `notes` receives what
    // is read but not shown as the file has it (missing textures, skins, long names).
    std::shared_ptr<Model> model(const std::string& folder, const std::string& name, std::string& error,
                                 std::vector<std::string>& notes);
    // A picture file of the show's folder (the importer's), or encoded bytes (PNG, JPEG, ...)
    // under a key; null with `error` set.
    std::shared_ptr<ModelTexture> fileTexture(const std::string& path, std::string& error);
    std::shared_ptr<ModelTexture> encodedTexture(const std::string& key, const unsigned char* data, size_t size,
                                                 std::string& error);
    std::shared_ptr<ModelTexture> rgbaTexture(const std::string& key, int width, int height, std::vector<unsigned char>&& rgba);

    void upload();    // needs the context: buffers and textures of every model
    void prune();     // frees what no scene uses any more (the context should be current)
    void release();   // frees everything

private:
    std::shared_ptr<ModelTexture> shelved(const std::string& key) const;

    struct Entry {
        std::string path;
        long long stamp = 0;   // modification time and size: a changed file is read again
        std::shared_ptr<Model> model;
    };
    std::vector<Entry> models_;
    std::vector<std::shared_ptr<ModelTexture>> textures_;
};

}  // namespace zyl
