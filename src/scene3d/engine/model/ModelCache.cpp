/*
 * Keeps every imported model and decoded picture by key so each is read once. model() looks a file
 * up by path and disk stamp; on a miss or a changed stamp it runs importApart, which is handed
 * this cache, so the answer's textures come back through the three texture methods. It then
 * measures the bounds and stores the model or replaces the older entry. Each texture method first
 * checks shelved(), so an equal key returns the existing picture without decoding. upload, prune
 * and release call GL through the models and textures, so they need a current context.
 */
#include "model/ModelCache.h"

#include <stb_image.h>
#include <sys/stat.h>

#include "files/ShowFolder.h"
#include "model/ImportApart.h"
#include "model/ModelLimits.h"

namespace zyl {

namespace {

// The largest encoded picture accepted, taken from the show's file limits for pictures.
const long long PICTURE_BYTES_MAX = (long long)files::limitOf(files::Kind::Picture).maxBytes;

long long stampOf(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return -1;
    // Mixes the modification time in seconds with the size, so a change to either gives a new
    // stamp; a failed stat gives -1.
    return (long long)st.st_mtime * 1000003ll + (long long)st.st_size;
}

}  // namespace

std::shared_ptr<Model> ModelCache::model(const std::string& folder, const std::string& name, std::string& error,
                                         std::vector<std::string>& notes) {
    const std::string path = folder.empty() ? name : folder + "/" + name;
    const long long stamp = stampOf(path);
    for (Entry& e : models_)
        if (e.path == path && e.stamp == stamp && stamp >= 0) return e.model;
    std::shared_ptr<Model> m = importApart(folder, name, *this, error, notes);
    if (!m) return nullptr;
    // Bounds are measured once here, so every use of the cached model shares them.
    measureBounds(*m);
    for (Entry& e : models_)
        if (e.path == path) {   // changed on disk: the new reading replaces the old for new scenes
            e.stamp = stamp;
            e.model = m;
            return m;
        }
    models_.push_back({path, stamp, m});
    return m;
}

std::shared_ptr<ModelTexture> ModelCache::shelved(const std::string& key) const {
    for (const auto& t : textures_)
        if (t->key == key) return t;
    return nullptr;
}

std::shared_ptr<ModelTexture> ModelCache::encodedTexture(const std::string& key, const unsigned char* data, size_t size,
                                                         std::string& error) {
    if (auto t = shelved(key)) return t;
    int w = 0, h = 0, channels = 0;
    // stbi_info_from_memory reads only the header, so the size is checked before the whole picture
    // is decoded.
    if (size == 0 || size > size_t(PICTURE_BYTES_MAX) || !stbi_info_from_memory(data, int(size), &w, &h, &channels)) {
        error = "not a picture this engine reads (PNG, JPEG, BMP, TGA)";
        return nullptr;
    }
    if (w < 1 || h < 1 || w > TEXTURE_SIDE_MAX || h > TEXTURE_SIDE_MAX) {
        error = "picture of " + std::to_string(w) + " x " + std::to_string(h) + " pixels is beyond " +
                std::to_string(TEXTURE_SIDE_MAX) + " a side";
        return nullptr;
    }
    // Asking for 4 components makes stb convert any channel count to RGBA, so the copy below is
    // exactly w * h * 4 bytes.
    unsigned char* pixels = stbi_load_from_memory(data, int(size), &w, &h, &channels, 4);
    if (!pixels) {
        error = std::string("picture cannot be decoded: ") + stbi_failure_reason();
        return nullptr;
    }
    std::vector<unsigned char> rgba(pixels, pixels + size_t(w) * size_t(h) * 4);
    stbi_image_free(pixels);
    // rgbaTexture checks shelved again with the same key and finds nothing, so the new texture is
    // stored.
    return rgbaTexture(key, w, h, std::move(rgba));
}

std::shared_ptr<ModelTexture> ModelCache::fileTexture(const std::string& path, std::string& error) {
    if (auto t = shelved(path)) return t;
    std::string bytes;
    if (!files::readShowFile(path, files::Kind::Picture, bytes, error)) return nullptr;
    // A readable but empty file is refused here rather than in encodedTexture, where size 0 would
    // give the less exact message.
    if (bytes.empty()) {
        error = "is empty";
        return nullptr;
    }
    return encodedTexture(path, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), error);
}

std::shared_ptr<ModelTexture> ModelCache::rgbaTexture(const std::string& key, int width, int height,
                                                      std::vector<unsigned char>&& rgba) {
    if (auto t = shelved(key)) return t;
    auto t = std::make_shared<ModelTexture>();
    t->key = key;
    t->width = width;
    t->height = height;
    t->rgba = std::move(rgba);
    // Kept in the cache as well as returned, so a later request with the same key shares it.
    textures_.push_back(t);
    return t;
}

void ModelCache::upload() {
    for (Entry& e : models_) e.model->upload();
}

void ModelCache::prune() {
    // Walks backwards so erasing an element does not skip the next one; a use count of 1 means
    // only the cache still holds the model.
    for (size_t i = models_.size(); i-- > 0;)
        if (models_[i].model.use_count() == 1) {
            models_[i].model->release();
            models_.erase(models_.begin() + long(i));
        }
    // Models are pruned first: destroying a model drops its materials' texture pointers, which can
    // bring those textures down to a count of 1 in this same call.
    for (size_t i = textures_.size(); i-- > 0;)
        if (textures_[i].use_count() == 1) {
            textures_[i]->release();
            textures_.erase(textures_.begin() + long(i));
        }
}

void ModelCache::release() {
    for (Entry& e : models_) e.model->release();
    for (auto& t : textures_) t->release();
    models_.clear();
    textures_.clear();
}

}  // namespace zyl
