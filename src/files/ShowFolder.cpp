/*
 * Confines every file a show names to the show's folder, and reads only regular files within a
 * bound set per kind. inFolder first judges a name by its text alone: no leading '/', and no `..`
 * that climbs above the start. It then resolves the name on disk with realpath, falling back to
 * the deepest existing folder for a name not made yet, and accepts it only under the folder's own
 * real path. The readers open without blocking, judge what fstat says of the opened file rather
 * than the name, and give up once the bytes pass the bound. readShowFile and checkShowFile chain
 * both steps and reword a size refusal with the kind's name.
 */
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

// One row per Kind. limitOf searches this table in order and falls back to the first row (the
// script's 16 MB) for a kind with no row.
const KindLimit kLimits[] = {
    {Kind::Script, "script", 16 * MB},
    {Kind::Module, "module", 128 * MB},
    {Kind::Stream, "sound stream", 4096 * MB},
    {Kind::Picture, "picture", 64 * MB},
    {Kind::Z2D, "Z2D file", 256 * MB},
    {Kind::Model, "model", 256 * MB},
    {Kind::Font, "font picture", 16 * MB},
    {Kind::Text, "text file", 1 * MB},
    {Kind::Tracks, "tracks file", 64 * MB},
};

std::string realPath(const std::string& path) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved) return {};
    std::string out(resolved);
    std::free(resolved);
    return out;
}

// Compares text only, so "/ab" is not inside "/a": the character after the root must be '/'. Both
// paths are taken as realpath gives them, with no trailing slash; the root "/" is handled apart,
// since every absolute path begins with it.
bool isInside(const std::string& root, const std::string& path) {
    if (root == "/") return !path.empty() && path[0] == '/';
    return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                            path[root.size()] == '/');
}

// The name taken apart by '/' without touching the disk: false when `..` climbs above the start.
bool staysInsideByName(const std::string& name) {
    // depth counts the folders entered so far, and empty parts and "." leave it as it is. Example:
    // "a/../../x" goes to 1, then 0, then -1, and is refused at the second `..`.
    int depth = 0;
    size_t start = 0;
    // The test is <= so that a name ending in '/' still yields its last, empty part; the loop ends
    // once start passes the end.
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
    // Cuts one part off the end on each turn and stops at the first prefix that realpath resolves.
    // For "a/b/c" where only "a" exists, "a/b" fails and the real path of "a" is returned. A
    // relative name runs out at "." and an absolute one at "/"; if even that does not resolve, the
    // result is empty.
    while (true) {
        const size_t slash = prefix.find_last_of('/');
        prefix = slash == std::string::npos ? std::string(".") : prefix.substr(0, slash);
        if (prefix.empty()) prefix = "/";
        const std::string real = realPath(prefix);
        if (!real.empty() || prefix == "." || prefix == "/") return real;
    }
}

std::string megabytes(uint64_t bytes) {
    // Only whole megabytes are printed as such: a bound of 64 MB prints as "64 MB", and any other
    // bound prints as a byte count.
    return bytes % MB == 0 ? std::to_string(bytes / MB) + " MB" : std::to_string(bytes) + " bytes";
}

// Why an opened file is not read: not a regular file, or over the bound; empty when it is fine.
std::string refusalOf(const struct stat& st, uint64_t maxBytes) {
    // A folder is tested before the regular-file test, so that it gets its own wording.
    if (S_ISDIR(st.st_mode)) return "is a folder, not a file";
    if (!S_ISREG(st.st_mode)) return "is not a regular file (a device, FIFO or socket)";
    if (uint64_t(st.st_size) > maxBytes) return "is larger than " + megabytes(maxBytes);
    return {};
}

// Opens without blocking (opening a FIFO for reading would wait for a writer) and checks what
// was opened, not the name: -1 with `error` set when it is no regular file within the bound.
int openChecked(const std::string& path, uint64_t maxBytes, uint64_t& size, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = std::strerror(errno);
        ::close(fd);
        return -1;
    }
    error = refusalOf(st, maxBytes);
    if (!error.empty()) {
        ::close(fd);
        return -1;
    }
    // The size is the one fstat reports for the opened file, not for whatever the name may lead to
    // later.
    size = uint64_t(st.st_size);
    return fd;
}

}  // namespace

const char* const kOutsideText = "outside the show's folder";

const KindLimit& limitOf(Kind kind) {
    for (const KindLimit& row : kLimits)
        if (row.kind == kind) return row;
    return kLimits[0];
}

// The cheap text checks come first. An empty name is refused, and so is one holding a zero byte,
// which c_str() would cut short.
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
    // The folder's real path is the bound. When it cannot be resolved, it is empty and every name
    // is refused as outside.
    const std::string root = realPath(folder.empty() ? "." : folder);
    // joined is what is handed back as path: the name unchanged for the current folder, otherwise
    // the folder with exactly one '/' before the name.
    const std::string joined = folder.empty() || folder == "." ? name
                               : folder.back() == '/'          ? folder + name
                                                               : folder + "/" + name;
    if (name[0] == '/' || !staysInsideByName(name) || root.empty()) {
        r.error = std::string(name) + " lies " + kOutsideText;
        return r;
    }
    const std::string real = realPath(joined);
    // A name that exists is judged by its fully resolved path, with links followed. A name that
    // does not exist is judged by the deepest folder on its way that does, so a missing file under
    // a link that leads outside is still refused.
    const std::string reached = real.empty() ? deepestExisting(joined) : real;
    if (reached.empty() || !isInside(root, reached)) {
        r.error = std::string(name) + " lies " + kOutsideText;
        return r;
    }
    r.path = joined;
    return r;
}

Resolved inShowFolder(const std::string& name) { return inFolder(".", name); }

Resolved writableInShowFolder(const std::string& name) {
    // `name` is checked below rather than r.path; with "." as the folder, inFolder returns the
    // name unchanged, so the two are the same.
    Resolved r = inShowFolder(name);
    if (!r.ok()) return r;
    struct stat st {};
    // lstat is used, not stat, so that a link standing at the name is seen as a link and refused
    // rather than followed.
    if (::lstat(name.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            r.error = name + " exists and is not a regular file";
            r.path.clear();
        }
        return r;
    }
    const size_t slash = name.find_last_of('/');
    // Takes the folder part of the name: "." for a bare name; an empty part is taken as "/".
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
    // stat follows links; the size returned is the one at the moment of this call.
    if (::stat(path.c_str(), &st) != 0) {
        error = std::strerror(errno);
        return false;
    }
    error = refusalOf(st, maxBytes);
    if (!error.empty()) return false;
    size = uint64_t(st.st_size);
    return true;
}

bool readRegularFile(const std::string& path, uint64_t maxBytes, std::string& bytes, std::string& error) {
    bytes.clear();
    uint64_t size = 0;
    const int fd = openChecked(path, maxBytes, size, error);
    if (fd < 0) return false;
    // The reserve uses the size fstat gave, but reading goes on to end of file rather than to that
    // size, so a file that grew is still caught below.
    bytes.reserve(size_t(size));
    char chunk[65536];
    while (true) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        // A read cut short by a signal is simply retried.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            error = std::strerror(errno);
            ::close(fd);
            bytes.clear();
            return false;
        }
        if (got == 0) break;
        // A chunk that would take the total past maxBytes ends the read with the same wording
        // fstat's check gives, and nothing read is kept.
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

std::FILE* openRegularFile(const std::string& path, uint64_t maxBytes, std::string& error) {
    uint64_t size = 0;
    const int fd = openChecked(path, maxBytes, size, error);
    if (fd < 0) return nullptr;
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // On success the FILE owns the descriptor, and fclose closes it. On failure the descriptor is
    // closed here.
    std::FILE* file = ::fdopen(fd, "rb");
    if (!file) {
        error = std::strerror(errno);
        ::close(fd);
    }
    return file;
}

std::string overLimitText(Kind kind) {
    const KindLimit& limit = limitOf(kind);
    return "is larger than " + megabytes(limit.maxBytes) + ", the limit for a " + limit.name;
}

bool readShowFile(const std::string& name, Kind kind, std::string& bytes, std::string& error) {
    const Resolved r = inShowFolder(name);
    if (!r.ok()) {
        error = r.error;
        return false;
    }
    if (readRegularFile(r.path, limitOf(kind).maxBytes, bytes, error)) return true;
    // Size refusals begin with "is larger" and are reworded with the kind's name. Example: a 70 MB
    // picture gives "x.png: is larger than 64 MB, the limit for a picture". Folder refusals return
    // earlier and already carry the name.
    if (error.rfind("is larger", 0) == 0) error = overLimitText(kind);
    error = name + ": " + error;
    return false;
}

bool checkShowFile(const std::string& name, Kind kind, std::string& path, uint64_t& size, std::string& error) {
    const Resolved r = inShowFolder(name);
    if (!r.ok()) {
        error = r.error;
        return false;
    }
    if (!checkRegularFile(r.path, limitOf(kind).maxBytes, size, error)) {
        if (error.rfind("is larger", 0) == 0) error = overLimitText(kind);
        error = name + ": " + error;
        return false;
    }
    path = r.path;
    return true;
}

Stamp stampOf(const std::string& path) {
    Stamp stamp;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return stamp;
    stamp.device = uint64_t(st.st_dev);
    stamp.inode = uint64_t(st.st_ino);
    stamp.size = int64_t(st.st_size);
    // Nanoseconds since the epoch: 10 s plus 5 ns gives 10000000005.
    stamp.mtimeNs = int64_t(st.st_mtim.tv_sec) * 1000000000LL + int64_t(st.st_mtim.tv_nsec);
    return stamp;
}

bool readUnchangedFile(const std::string& path, uint64_t maxBytes, std::string& bytes, Stamp& stamp,
                       std::string& error) {
    stamp = stampOf(path);
    if (!readRegularFile(path, maxBytes, bytes, error)) return false;
    // The stamp taken after the read must equal the one taken before, and the bytes read must
    // match that size. A rename over the path changes the device or inode; a write in place
    // changes the size or mtime.
    if (stampOf(path) == stamp && int64_t(bytes.size()) == stamp.size) return true;
    bytes.clear();
    error = "changed while it was read (a save in progress?)";
    return false;
}

std::string programFolder() {
    std::vector<char> buffer(PATH_MAX + 1, '\0');
    // readlink writes no terminating zero, so its returned length builds the string. A failure
    // falls back to the current folder.
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), PATH_MAX);
    if (n <= 0) return "./";
    std::string exe(buffer.data(), size_t(n));
    const size_t slash = exe.find_last_of('/');
    // Keeps the trailing '/': "/opt/show/player" gives "/opt/show/".
    return slash == std::string::npos ? std::string("./") : exe.substr(0, slash + 1);
}

std::string programDataFile(const std::string& name) {
    struct stat st {};
    // The show's copy is used only when it is a regular file and stays inside the show's folder.
    // Otherwise the program folder's copy is named, without checking that it exists.
    if (::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode) && inShowFolder(name).ok()) return name;
    return programFolder() + name;
}

}  // namespace files
