/*
 * Folder keeps one open descriptor of a folder, and every later step names files relative to it,
 * so the folder cannot be swapped under them once opened. NewFile writes into a temporary file
 * created exclusively beside the target under a random name. It then either renames that file over
 * the target (commit) or places it only under a free name (commitNew). The order is create or
 * createAs, then write, then one commit. discard, which the destructor also runs, closes the file
 * and removes the temporary while it is still pending. writeNewFile does the whole sequence with
 * an fsync before the rename.
 */
#include "files/NewFile.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace files {

namespace {

constexpr size_t kLeafMax = 255;          // NAME_MAX of the usual file systems
// 200 bytes of stem, 5 of ".new-" and 12 hexadecimal digits make 217, within the 255 a leaf may
// take.
constexpr size_t kTemporaryStemMax = 200; // room left for the random part
constexpr int kTries = 16;

std::string errnoText(int code) { return std::strerror(code); }

// 48 random bits as 12 hexadecimal digits; the clock and a counter where the kernel gives none.
std::string randomHex() {
    unsigned long long bits = 0;
    // GRND_NONBLOCK makes the call fail rather than wait when the kernel has no randomness ready;
    // the fallback mixes the clock, the process id and a counter.
    if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) != ssize_t(sizeof bits)) {
        static unsigned long long counter = 0;
        bits = (unsigned long long)std::chrono::steady_clock::now().time_since_epoch().count() ^
               ((unsigned long long)::getpid() << 32) ^ (++counter * 0x9E3779B97F4A7C15ull);
    }
    char text[16];
    // Masked to 48 bits and padded to 12 digits: 0x1f gives "00000000001f", which with its
    // terminator fits the 16 bytes.
    std::snprintf(text, sizeof text, "%012llx", bits & 0xFFFFFFFFFFFFull);
    return text;
}

const char* kindOf(mode_t mode) {
    if (S_ISLNK(mode)) return "is a symbolic link";
    if (S_ISDIR(mode)) return "is a folder";
    if (S_ISFIFO(mode)) return "is a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device";
    if (S_ISSOCK(mode)) return "is a socket";
    return "is not a regular file";
}

// Whether `leaf` can name a file in a folder.
std::string leafProblem(const std::string& leaf) {
    if (leaf.empty() || leaf == "." || leaf == "..") return "names no file";
    // A std::string can hold a zero byte that the system call would take as the end of the name.
    if (leaf.find('\0') != std::string::npos) return "has a zero byte in its name";
    if (leaf.size() > kLeafMax) return "has a name longer than " + std::to_string(kLeafMax) + " bytes";
    return {};
}

}  // namespace

Folder::~Folder() {
    if (fd_ >= 0) ::close(fd_);
}

std::string Folder::folderOf(const std::string& path) {
    // The folder keeps its slash so path plus leaf gives the full name: "keys/a.xml" splits into
    // "keys/" and "a.xml", and a bare "a.xml" into "" and "a.xml", the empty folder opening as the
    // current one.
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string Folder::leafOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool Folder::open(const std::string& path, std::string& error) {
    if (fd_ >= 0) ::close(fd_);
    path_ = path;
    fd_ = ::open(path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) {
        error = (path.empty() ? std::string(".") : path) + ": the folder cannot be opened (" + errnoText(errno) + ")";
        return false;
    }
    return true;
}

int Folder::createNew(const std::string& leaf) const {
    // O_EXCL fails with EEXIST when the name is taken, a symbolic link included, so nothing is
    // written through an existing entry.
    return ::openat(fd_, leaf.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}

std::string Folder::refusalAt(const std::string& leaf) const {
    struct stat st {};
    // A missing entry or a regular file raises no refusal; the entry itself is examined, not what
    // a link points to.
    if (::fstatat(fd_, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISREG(st.st_mode)) return {};
    return kindOf(st.st_mode);
}

bool Folder::replace(const std::string& from, const std::string& to, std::string& error) const {
    const std::string refusal = refusalAt(to);
    if (!refusal.empty()) {
        error = path_ + to + ": " + refusal + ", not a file: nothing is written over it";
        return false;
    }
    if (::renameat(fd_, from.c_str(), fd_, to.c_str()) != 0) {
        error = path_ + to + ": cannot be written (" + errnoText(errno) + ")";
        return false;
    }
    return true;
}

bool Folder::placeNew(const std::string& from, const std::string& to, bool& taken, std::string& error) const {
    taken = false;
    // Fails with EEXIST instead of replacing a file that already has the name.
    if (::renameat2(fd_, from.c_str(), fd_, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno == EINVAL || errno == ENOSYS) {
        // A file system without it: a hard link refuses a taken name as well.
        if (::linkat(fd_, from.c_str(), fd_, to.c_str(), 0) == 0) {
            ::unlinkat(fd_, from.c_str(), 0);
            return true;
        }
    }
    // A taken name leaves error unset, so the caller can tell it from a real failure and try
    // another.
    if (errno == EEXIST) {
        taken = true;
        return false;
    }
    error = path_ + to + ": cannot be written (" + errnoText(errno) + ")";
    return false;
}

void Folder::remove(const std::string& leaf) const { ::unlinkat(fd_, leaf.c_str(), 0); }

long Folder::readStart(const std::string& leaf, char* out, size_t size) const {
    // O_NONBLOCK keeps the open of a FIFO from waiting; fstat then refuses anything not regular
    // with -1.
    const int fd = ::openat(fd_, leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    long got = -1;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        got = 0;
        // Reads until size bytes or the end of the file, so the count returned may be below size.
        while (size_t(got) < size) {
            const ssize_t n = ::read(fd, out + got, size - size_t(got));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += long(n);
        }
    }
    ::close(fd);
    return got;
}

bool Folder::identity(const std::string& leaf, unsigned long long& device, unsigned long long& inode) const {
    struct stat st {};
    if (::fstatat(fd_, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    device = st.st_dev;
    inode = st.st_ino;
    return true;
}

NewFile::~NewFile() { discard(); }

bool NewFile::begin(const std::string& target, Target mode, std::string& error) {
    discard();
    target_ = target;
    leaf_ = Folder::leafOf(target);
    const std::string problem = leafProblem(leaf_);
    if (!problem.empty()) {
        error = target + ": " + problem;
        return false;
    }
    if (!folder_.open(Folder::folderOf(target), error)) {
        error = target + ": cannot create it: " + error;
        return false;
    }
    const std::string refusal = mode == Target::Replaced ? folder_.refusalAt(leaf_) : std::string();
    if (!refusal.empty()) {
        error = target + ": " + refusal + ", not a file: nothing is written over it";
        return false;
    }
    return true;
}

bool NewFile::createAs(const std::string& target, const std::string& temporaryLeaf, bool& taken,
                       std::string& error, Target mode) {
    taken = false;
    if (!begin(target, mode, error)) return false;
    const std::string problem = leafProblem(temporaryLeaf);
    if (!problem.empty()) {
        error = folder_.path() + temporaryLeaf + ": " + problem;
        return false;
    }
    fd_ = folder_.createNew(temporaryLeaf);
    if (fd_ < 0) {
        // Only EEXIST counts as taken, so create retries collisions and gives up at once on any
        // other failure.
        taken = errno == EEXIST;
        error = folder_.path() + temporaryLeaf + ": cannot be created (" + errnoText(errno) + ")";
        return false;
    }
    temporaryLeaf_ = temporaryLeaf;
    temporary_ = folder_.path() + temporaryLeaf;
    pending_ = true;
    return true;
}

bool NewFile::create(const std::string& target, std::string& error, Target mode) {
    const std::string stem = Folder::leafOf(target).substr(0, kTemporaryStemMax);
    bool taken = true;
    for (int i = 0; i < kTries && taken; ++i)
        if (createAs(target, stem + ".new-" + randomHex(), taken, error, mode)) return true;
    return false;
}

bool NewFile::write(const void* data, size_t size, std::string& error) {
    const char* at = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd_, at, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of zero bytes is reported as no space left.
            error = target_ + ": cannot be written (" + errnoText(n < 0 ? errno : ENOSPC) + ")";
            return false;
        }
        at += n;
        size -= size_t(n);
    }
    return true;
}

bool NewFile::closeFile(std::string& error) {
    if (!pending_) {
        error = target_ + ": no file being written";
        return false;
    }
    // Already closed by an earlier call while still pending, so there is nothing more to close.
    if (fd_ < 0) return true;
    const int closed = ::close(fd_);
    fd_ = -1;
    if (closed != 0) {
        error = target_ + ": cannot be written (" + errnoText(errno) + ")";
        discard();
        return false;
    }
    return true;
}

bool NewFile::commit(std::string& error) {
    if (!closeFile(error)) return false;
    if (!folder_.replace(temporaryLeaf_, leaf_, error)) {
        discard();
        return false;
    }
    // Cleared only after the rename, so discard never removes a temporary name that no longer
    // holds this file.
    pending_ = false;
    return true;
}

bool NewFile::commitNew(const std::string& leaf, bool& taken, std::string& error) {
    taken = false;
    if (!closeFile(error)) return false;
    const std::string problem = leafProblem(leaf);
    // The file stays pending here and on a taken name, so commitNew can be called again with
    // another leaf; the temporary goes at discard.
    if (!problem.empty()) {
        error = folder_.path() + leaf + ": " + problem;
        return false;
    }
    if (!folder_.placeNew(temporaryLeaf_, leaf, taken, error)) return false;
    pending_ = false;
    return true;
}

void NewFile::discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    // Only a pending temporary is removed; after a commit it is the target and is left alone.
    if (pending_) folder_.remove(temporaryLeaf_);
    pending_ = false;
}

bool writeNewFile(const std::string& target, const void* bytes, size_t size, std::string& error) {
    NewFile file;
    if (!file.create(target, error) || !file.write(bytes, size, error)) return false;
    // On the disk before it takes the target's place: a crash leaves the old file or the new.
    if (::fsync(file.fd()) != 0) {
        // Returning drops file, whose destructor removes the temporary, so the target keeps its
        // old content.
        error = target + ": cannot be written (" + errnoText(errno) + ")";
        return false;
    }
    return file.commit(error);
}

bool writeNewFile(const std::string& target, const std::string& bytes, std::string& error) {
    return writeNewFile(target, bytes.data(), bytes.size(), error);
}

}  // namespace files
