// Every file the program writes is made here: in its folder, opened once, a new file is created
// under a name no file has (O_CREAT|O_EXCL|O_NOFOLLOW: never an existing file, never through a
// link, never a FIFO opened), written, then renamed over its target. A link, a folder, a FIFO,
// a device or a socket where the target is is refused, never written through nor replaced. A
// failure removes what was begun and leaves the old target as it was.
#pragma once

#include <cstddef>
#include <string>

namespace files {

// A folder opened once: files are made, renamed and removed relative to it, so a link swapped
// into its path meanwhile leads nowhere else.
class Folder {
public:
    Folder() = default;
    ~Folder();
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    // The folder of `path` ("" or a name without '/': the current one). False, with `error`.
    bool open(const std::string& path, std::string& error);
    bool isOpen() const { return fd_ >= 0; }
    const std::string& path() const { return path_; }

    // A new, empty file of that name, made only where no file of the name is: its descriptor
    // (open for writing), or -1 with errno set (EEXIST when the name is taken, even by a link).
    int createNew(const std::string& leaf) const;
    // Why what stands at `leaf` must not be replaced ("is a symbolic link" ...); empty when
    // nothing is there or a regular file is.
    std::string refusalAt(const std::string& leaf) const;
    // `from` renamed over `to`: refused, with `error` naming `to`, when `to` is no regular file.
    bool replace(const std::string& from, const std::string& to, std::string& error) const;
    // `from` given the name `to` only where no file has it; false with `taken` when one has.
    bool placeNew(const std::string& from, const std::string& to, bool& taken, std::string& error) const;
    // Removes the file `leaf` (a temporary of ours).
    void remove(const std::string& leaf) const;
    // Up to `size` bytes from the start of the regular file `leaf` (never a link, never a
    // FIFO waited on): how many, or -1 when there is none to read.
    long readStart(const std::string& leaf, char* out, size_t size) const;
    // The device and inode of `leaf` (following no link); false when there is none.
    bool identity(const std::string& leaf, unsigned long long& device, unsigned long long& inode) const;

    // `path` as folder (with its '/', or "") and last part.
    static std::string folderOf(const std::string& path);
    static std::string leafOf(const std::string& path);

private:
    int fd_ = -1;
    std::string path_;
};

// One file being written: a temporary beside its target, renamed over it by commit().
// Dropped uncommitted, the temporary is removed.
class NewFile {
public:
    enum class Target { Replaced, Kept };   // Kept: the target's name is only where it goes (commitNew)

    NewFile() = default;
    ~NewFile();
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    // Opens the target's folder and creates a temporary of a random name there. Refuses a
    // target to replace that is a link or no regular file. False, with `error` naming it.
    bool create(const std::string& target, std::string& error, Target mode = Target::Replaced);
    // The same with the temporary named `temporaryLeaf`; false with `taken` when a file has it.
    bool createAs(const std::string& target, const std::string& temporaryLeaf, bool& taken, std::string& error,
                  Target mode = Target::Replaced);

    int fd() const { return fd_; }
    const std::string& target() const { return target_; }
    const std::string& temporary() const { return temporary_; }   // as a path

    // Writes all of `size` bytes at the current position; false with `error` naming the target.
    bool write(const void* data, size_t size, std::string& error);
    // Closes the file and renames it over the target. False, with `error`, when it cannot; the
    // temporary is then removed and the target stays as it was.
    bool commit(std::string& error);
    // Closes the file and gives it the name `leaf` in the target's folder only where no file has
    // it (false with `taken`, the temporary kept for another name).
    bool commitNew(const std::string& leaf, bool& taken, std::string& error);
    // Closes and removes the temporary.
    void discard();

private:
    bool begin(const std::string& target, Target mode, std::string& error);
    bool closeFile(std::string& error);

    Folder folder_;
    int fd_ = -1;
    std::string target_, leaf_, temporaryLeaf_, temporary_;
    bool pending_ = false;   // a temporary of ours stands under temporaryLeaf_
};

// The whole of `bytes` as the file `target`, by a NewFile.
bool writeNewFile(const std::string& target, const void* bytes, size_t size, std::string& error);
bool writeNewFile(const std::string& target, const std::string& bytes, std::string& error);

}  // namespace files
