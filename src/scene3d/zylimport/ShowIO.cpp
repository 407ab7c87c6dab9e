/*
 * Serves every file the importer asks for from memory. The constructor stores the model file,
 * already read, under its tidied name. Open hands out a MemoryStream over cached bytes, and reads
 * any other name from disk only after usable has resolved it in the show's folder and checked it
 * as a regular file within its kind's bound. Exists and Open tidy names the same way, so a name
 * read once is found again. Only the first refusal from any check is kept in refused_.
 */
#include "ShowIO.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "PreChecks.h"
#include "files/ShowFolder.h"

namespace zyl {

namespace {

// Pictures a model names are bounded as pictures, everything else as model files.
files::Kind kindOf(const std::string& name) {
    // Only these extensions count as pictures. extensionOf lower-cases, so "A.PNG" gets the
    // picture bound, while an unknown or missing extension gets the model bound.
    static const char* const pictures[] = {"png", "jpg", "jpeg", "bmp", "tga", "gif", "psd", "hdr", "dds", "ktx", "ktx2", "webp"};
    const std::string ext = extensionOf(name);
    for (const char* p : pictures)
        if (ext == p) return files::Kind::Picture;
    return files::Kind::Model;
}

// Names as importers make them: backslashes of other systems, "./" in front.
std::string tidy(const char* file) {
    std::string name = file ? file : "";
    // Backslashes are turned first, so ".\a.png" also loses its leading "./" below.
    std::replace(name.begin(), name.end(), '\\', '/');
    while (name.rfind("./", 0) == 0) name.erase(0, 2);
    return name;
}

// A file read whole, handed to the importer from memory.
class MemoryStream : public Assimp::IOStream {
public:
    explicit MemoryStream(std::shared_ptr<const std::string> bytes) : bytes_(std::move(bytes)) {}
    size_t Read(void* out, size_t size, size_t count) override {
        if (size == 0 || count == 0) return 0;
        // Seek keeps at_ within the bytes and Read moves it by whole items only, so this never
        // wraps.
        const size_t left = bytes_->size() - at_;
        // Only whole items are copied: with 10 bytes left and size 4, it returns 2 and at_ moves
        // by 8.
        const size_t whole = std::min(count, left / size);
        std::memcpy(out, bytes_->data() + at_, whole * size);
        at_ += whole * size;
        return whole;
    }
    size_t Write(const void*, size_t, size_t) override { return 0; }
    aiReturn Seek(size_t offset, aiOrigin origin) override {
        const size_t base = origin == aiOrigin_SET ? 0 : origin == aiOrigin_CUR ? at_ : bytes_->size();
        // Written as a subtraction so that base + offset cannot overflow. A seek past the end
        // fails and leaves at_ unchanged, and from the end only offset 0 passes.
        if (offset > bytes_->size() - base) return aiReturn_FAILURE;
        at_ = base + offset;
        return aiReturn_SUCCESS;
    }
    size_t Tell() const override { return at_; }
    size_t FileSize() const override { return bytes_->size(); }
    void Flush() override {}

private:
    std::shared_ptr<const std::string> bytes_;
    size_t at_ = 0;
};

}  // namespace

ShowIO::ShowIO(const std::string& modelPath, std::shared_ptr<const std::string> modelBytes) {
    // Stored tidied, so that Exists and Open find the model file without touching the disk.
    read_[tidy(modelPath.c_str())] = std::move(modelBytes);
}

bool ShowIO::usable(const std::string& name, std::string& path) const {
    const files::Resolved r = files::inShowFolder(name);
    if (!r.ok()) {
        // Only the first refusal is kept; later ones leave it as it is.
        if (refused_.empty()) refused_ = "names " + r.error;
        return false;
    }
    struct stat st {};
    if (::stat(r.path.c_str(), &st) != 0) return false;   // missing: the importer says what it misses
    uint64_t size = 0;
    std::string error;
    const files::KindLimit& limit = files::limitOf(kindOf(name));
    if (!files::checkRegularFile(r.path, limit.maxBytes, size, error)) {
        if (refused_.empty())
            refused_ = "names " + name + ", which " + error + (error.rfind("is larger", 0) == 0 ? std::string(", the limit for a ") + limit.name : "");
        return false;
    }
    path = r.path;
    return true;
}

bool ShowIO::Exists(const char* file) const {
    const std::string name = tidy(file);
    std::string path;
    // A name already read answers at once. Any other name is checked as Open would check it, so a
    // hostile name asked about here is recorded as refused too.
    return read_.count(name) > 0 || usable(name, path);
}

Assimp::IOStream* ShowIO::Open(const char* file, const char* mode) {
    // A null mode or any mode with w, a or + is refused; "rb" and "rt" pass.
    if (!mode || std::strpbrk(mode, "wa+")) return nullptr;   // the importer writes nothing
    const std::string name = tidy(file);
    auto it = read_.find(name);
    if (it == read_.end()) {
        std::string path, error;
        if (!usable(name, path)) return nullptr;
        auto bytes = std::make_shared<std::string>();
        // The read itself gets the same bound as the check.
        if (!files::readRegularFile(path, files::limitOf(kindOf(name)).maxBytes, *bytes, error)) {
            if (refused_.empty()) refused_ = "names " + name + ", which " + error;
            return nullptr;
        }
        // Cached, so a second Open of the same name reads nothing more.
        it = read_.emplace(name, std::move(bytes)).first;
    }
    // The stream shares the cached bytes. Close deletes only the stream, and the bytes stay in
    // read_.
    return new MemoryStream(it->second);
}

void ShowIO::Close(Assimp::IOStream* stream) { delete stream; }

}  // namespace zyl
