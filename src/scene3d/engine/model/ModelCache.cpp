#include "model/ModelCache.h"

#include <stb_image.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "model/ModelImport.h"

namespace zyl {

namespace {

constexpr int TEXTURE_SIDE_MAX = 8192;
constexpr long long PICTURE_BYTES_MAX = 64ll << 20;

long long stampOf(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return -1;
    return (long long)st.st_mtime * 1000003ll + (long long)st.st_size;
}

}  // namespace

std::shared_ptr<Model> ModelCache::model(const std::string& path, std::string& error, std::vector<std::string>& notes) {
    const long long stamp = stampOf(path);
    for (Entry& e : models_)
        if (e.path == path && e.stamp == stamp && stamp >= 0) return e.model;
    std::shared_ptr<Model> m = importModel(path, *this, error, notes);
    if (!m) return nullptr;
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
    if (size == 0 || size > size_t(PICTURE_BYTES_MAX) || !stbi_info_from_memory(data, int(size), &w, &h, &channels)) {
        error = "not a picture this engine reads (PNG, JPEG, BMP, TGA)";
        return nullptr;
    }
    if (w < 1 || h < 1 || w > TEXTURE_SIDE_MAX || h > TEXTURE_SIDE_MAX) {
        error = "picture of " + std::to_string(w) + " x " + std::to_string(h) + " pixels is beyond " +
                std::to_string(TEXTURE_SIDE_MAX) + " a side";
        return nullptr;
    }
    unsigned char* pixels = stbi_load_from_memory(data, int(size), &w, &h, &channels, 4);
    if (!pixels) {
        error = std::string("picture cannot be decoded: ") + stbi_failure_reason();
        return nullptr;
    }
    std::vector<unsigned char> rgba(pixels, pixels + size_t(w) * size_t(h) * 4);
    stbi_image_free(pixels);
    return rgbaTexture(key, w, h, std::move(rgba));
}

std::shared_ptr<ModelTexture> ModelCache::fileTexture(const std::string& path, std::string& error) {
    if (auto t = shelved(path)) return t;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "not found";
        return nullptr;
    }
    in.seekg(0, std::ios::end);
    const long long size = (long long)in.tellg();
    if (size <= 0 || size > PICTURE_BYTES_MAX) {
        error = size <= 0 ? "empty or unreadable" : "bigger than 64 MB";
        return nullptr;
    }
    in.seekg(0);
    std::vector<unsigned char> bytes(static_cast<size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), size);
    if (!in) {
        error = "unreadable";
        return nullptr;
    }
    return encodedTexture(path, bytes.data(), bytes.size(), error);
}

std::shared_ptr<ModelTexture> ModelCache::rgbaTexture(const std::string& key, int width, int height,
                                                      std::vector<unsigned char>&& rgba) {
    if (auto t = shelved(key)) return t;
    auto t = std::make_shared<ModelTexture>();
    t->key = key;
    t->width = width;
    t->height = height;
    t->rgba = std::move(rgba);
    textures_.push_back(t);
    return t;
}

void ModelCache::upload() {
    for (Entry& e : models_) e.model->upload();
}

void ModelCache::prune() {
    for (size_t i = models_.size(); i-- > 0;)
        if (models_[i].model.use_count() == 1) {
            models_[i].model->release();
            models_.erase(models_.begin() + long(i));
        }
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
