#include "files/ShowFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace files {

namespace {

constexpr uint64_t MB = 1024ull * 1024ull;

const KindLimit kLimits[] = {
    {Kind::Script, "script", 16 * MB},
    {Kind::Module, "module", 128 * MB},
    {Kind::Stream, "sound stream", 4096 * MB},
    {Kind::Picture, "picture", 64 * MB},
    {Kind::Z2D, "Z2D file", 256 * MB},
    {Kind::Model, "model", 256 * MB},
    {Kind::Font, "font picture", 16 * MB},
    {Kind::Text, "text file", 1 * MB},
};

std::string realPath(const std::string& path) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved) return {};
    std::string out(resolved);
    std::free(resolved);
    return out;
}

bool isInside(const std::string& root, const std::string& path) {
    if (root == "/") return !path.empty() && path[0] == '/';
    return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                            path[root.size()] == '/');
}

// The name taken apart by '/' without touching the disk: false when `..` climbs above the start.
bool staysInsideByName(const std::string& name) {
    int depth = 0;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        const std::string part = name.substr(start, end - start);
        if (part == "..") {
            if (--depth < 0) return false;
        } else if (!part.empty() && part != ".") {
            ++depth;
        }
        start = end + 1;
    }
    return true;
}

// The deepest existing folder on the way to `name` (its real path), to check a name that does
// not exist yet: links on the way are what could lead out.
std::string deepestExisting(const std::string& name) {
    std::string prefix = name;
    while (true) {
        const size_t slash = prefix.find_last_of('/');
        prefix = slash == std::string::npos ? std::string(".") : prefix.substr(0, slash);
        if (prefix.empty()) prefix = "/";
        const std::string real = realPath(prefix);
        if (!real.empty() || prefix == "." || prefix == "/") return real;
    }
}

std::string megabytes(uint64_t bytes) {
    return bytes % MB == 0 ? std::to_string(bytes / MB) + " MB" : std::to_string(bytes) + " bytes";
}

}  // namespace

const char* const kOutsideText = "outside the show's folder";

const KindLimit& limitOf(Kind kind) {
    for (const KindLimit& row : kLimits)
        if (row.kind == kind) return row;
    return kLimits[0];
}

Resolved inShowFolder(const std::string& name) { return inFolder(std::string(), name); }

Resolved inFolder(const std::string& folder, const std::string& name) {
    Resolved r;
    if (name.empty()) {
        r.error = "no file named";
        return r;
    }
    if (name.find('\0') != std::string::npos) {
        r.error = "a file name with a zero byte";
        return r;
    }
    const std::string root = realPath(folder.empty() ? std::string(".") : folder);
    if (name[0] == '/' || !staysInsideByName(name) || root.empty()) {
        r.error = std::string(name) + " lies " + kOutsideText;
        return r;
    }
    const std::string path = folder.empty() ? name : folder + "/" + name;
    const std::string real = realPath(path);
    const std::string reached = real.empty() ? deepestExisting(path) : real;
    if (reached.empty() || !isInside(root, reached)) {
        r.error = std::string(name) + " lies " + kOutsideText;
        return r;
    }
    r.path = path;
    return r;
}

Resolved writableInShowFolder(const std::string& name) {
    Resolved r = inShowFolder(name);
    if (!r.ok()) return r;
    struct stat st {};
    if (::lstat(name.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            r.error = name + " exists and is not a regular file";
            r.path.clear();
        }
        return r;
    }
    const size_t slash = name.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : name.substr(0, slash);
    struct stat fs {};
    if (::stat(folder.empty() ? "/" : folder.c_str(), &fs) != 0 || !S_ISDIR(fs.st_mode)) {
        r.error = "the folder of " + name + " does not exist";
        r.path.clear();
    }
    return r;
}

bool checkRegularFile(const std::string& path, uint64_t maxBytes, uint64_t& size, std::string& error) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        error = std::strerror(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = S_ISDIR(st.st_mode) ? "is a folder, not a file" : "is not a regular file (a device, FIFO or socket)";
        return false;
    }
    size = uint64_t(st.st_size);
    if (size > maxBytes) {
        error = "is larger than " + megabytes(maxBytes);
        return false;
    }
    return true;
}

bool readRegularFile(const std::string& path, uint64_t maxBytes, std::string& bytes, std::string& error) {
    bytes.clear();
    // Without blocking: opening a FIFO for reading would wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = S_ISDIR(st.st_mode) ? "is a folder, not a file" : "is not a regular file (a device, FIFO or socket)";
        ::close(fd);
        return false;
    }
    if (uint64_t(st.st_size) > maxBytes) {
        error = "is larger than " + megabytes(maxBytes);
        ::close(fd);
        return false;
    }
    bytes.reserve(size_t(st.st_size));
    char chunk[65536];
    while (true) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            error = std::strerror(errno);
            ::close(fd);
            bytes.clear();
            return false;
        }
        if (got == 0) break;
        if (bytes.size() + size_t(got) > maxBytes) {   // it grew while read
            error = "is larger than " + megabytes(maxBytes);
            ::close(fd);
            bytes.clear();
            return false;
        }
        bytes.append(chunk, size_t(got));
    }
    ::close(fd);
    return true;
}

bool readShowFile(const std::string& name, Kind kind, std::string& bytes, std::string& error) {
    const Resolved r = inShowFolder(name);
    if (!r.ok()) {
        error = r.error;
        return false;
    }
    const KindLimit& limit = limitOf(kind);
    if (readRegularFile(r.path, limit.maxBytes, bytes, error)) return true;
    if (error.rfind("is larger", 0) == 0) error += std::string(", the limit for a ") + limit.name;
    error = name + ": " + error;
    return false;
}

bool checkShowFile(const std::string& name, Kind kind, std::string& path, uint64_t& size, std::string& error) {
    const Resolved r = inShowFolder(name);
    if (!r.ok()) {
        error = r.error;
        return false;
    }
    const KindLimit& limit = limitOf(kind);
    if (!checkRegularFile(r.path, limit.maxBytes, size, error)) {
        if (error.rfind("is larger", 0) == 0) error += std::string(", the limit for a ") + limit.name;
        error = name + ": " + error;
        return false;
    }
    path = r.path;
    return true;
}

std::string programFolder() {
    std::vector<char> buffer(PATH_MAX + 1, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), PATH_MAX);
    if (n <= 0) return "./";
    std::string exe(buffer.data(), size_t(n));
    const size_t slash = exe.find_last_of('/');
    return slash == std::string::npos ? std::string("./") : exe.substr(0, slash + 1);
}

std::string programDataFile(const std::string& name) {
    struct stat st {};
    if (::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode) && inShowFolder(name).ok()) return name;
    return programFolder() + name;
}

}  // namespace files
