// The show's folder is its sandbox. A show is shared as a downloaded folder and is untrusted
// input: every file its script names (music, pictures, packed skins, models and what a model
// file names) is taken relative to the show's folder and must stay inside it once `..` and
// symbolic links are resolved, and is read only when it is a regular file of a bounded size.
// The show's folder is the current directory: start-up enters the script's folder.
//
// Used by the program and by the scene engine's library alike (a static library of its own,
// with no state: the folder is asked of the system at each call, which loading can afford).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace files {

// What is read, each with the largest file the show takes for it. One row a kind: a new kind of
// file is a row here and a line in the README's "Running shows from others".
enum class Kind {
    Script,     // the project script (XML)
    Module,     // tracker music, read whole
    Stream,     // sampled music, read through a window
    Picture,    // JPEG, PNG
    Z2D,        // packed skins and loading pictures
    Model,      // a 3D model file and every file it names
    Font,       // the greetings' font pictures
    Text,       // shaders and other small text
    Tracks,     // a sync-tracker document of parameter tracks' keys
};

struct KindLimit {
    Kind kind;
    const char* name;     // in messages: "music", "picture" ...
    uint64_t maxBytes;
};

// The row of a kind.
const KindLimit& limitOf(Kind kind);

// A name resolved against the show's folder. `path` is the name to open (relative to the
// current directory, as given when it was inside); `error` says why it cannot be used, in words
// that follow "FILE:LINE: error: " or the name itself.
struct Resolved {
    std::string path;
    std::string error;
    bool ok() const { return error.empty(); }
};

// The message every refusal of a path outside the folder carries.
extern const char* const kOutsideText;   // "outside the show's folder"

// A file the show reads: relative, inside the folder after resolving `..` and links. A file that
// does not exist is not an error here (reading it says so); one that escapes is, exists or not.
Resolved inShowFolder(const std::string& name);

// inShowFolder for a show whose folder is `folder` rather than the current directory (the checker
// reads a script from anywhere): `path` is the name joined to the folder.
Resolved inFolder(const std::string& folder, const std::string& name);

// A file the show writes (a packed skin): as above, and its folder must exist inside the show's
// folder; an existing file of that name must be a regular file (never a link, a device, a folder).
Resolved writableInShowFolder(const std::string& name);

// Reads a whole regular file of at most `maxBytes` into `bytes`. Refuses, with `error` set,
// what cannot be opened, a FIFO, a device, a folder or a socket (opened without blocking, so a
// FIFO never hangs), and a file larger than the bound (never reading more than it plus one byte,
// so an endless file costs nothing). Does not check the show's folder: see readShowFile.
bool readRegularFile(const std::string& path, uint64_t maxBytes, std::string& bytes, std::string& error);

// Checks that `path` is a regular file of at most `maxBytes` without reading it (for libraries
// that open files by name, or read through a window); `size` is its size.
bool checkRegularFile(const std::string& path, uint64_t maxBytes, uint64_t& size, std::string& error);

// Opens a regular file of at most `maxBytes` for reading, checked as readRegularFile checks it,
// for the readers that seek through a file (Z2D files, JPEGs, sound streams); null, with
// `error` set, otherwise. The file is positioned at its start; the caller closes it.
std::FILE* openRegularFile(const std::string& path, uint64_t maxBytes, std::string& error);

// The words of a refusal for being over a kind's bound: "is larger than 64 MB, the limit for a
// picture".
std::string overLimitText(Kind kind);

// inShowFolder, then readRegularFile with the kind's bound: the one way a script-named file is
// read. `error` is complete ("outside the show's folder", "is not a regular file", "is larger
// than 64 MB, the limit for a picture" ...).
bool readShowFile(const std::string& name, Kind kind, std::string& bytes, std::string& error);

// inShowFolder, then checkRegularFile with the kind's bound; `path` is what to open.
bool checkShowFile(const std::string& name, Kind kind, std::string& path, uint64_t& size, std::string& error);

// What tells one state of a file from another: the file it is (device, inode), its size and
// its modification time. A save, in place or by a new file renamed over it, changes one of them.
struct Stamp {
    uint64_t device = 0, inode = 0;
    int64_t size = -1, mtimeNs = -1;   // -1: no such file
    bool operator==(const Stamp& o) const {
        return device == o.device && inode == o.inode && size == o.size && mtimeNs == o.mtimeNs;
    }
    bool operator!=(const Stamp& o) const { return !(*this == o); }
};

// The stamp of `path` as it is now (following links); the default stamp when it does not exist.
Stamp stampOf(const std::string& path);

// readRegularFile, taken only when the file is the same before and after the read and as long
// as its stamp says: a file being saved while it is read is refused ("changed while it was
// read"). `stamp` is the file as it was before the read (the default one when it was missing).
bool readUnchangedFile(const std::string& path, uint64_t maxBytes, std::string& bytes, Stamp& stamp,
                       std::string& error);

// The folder the program itself lives in (with a trailing '/'), where its own data is staged:
// the loading picture and the font, used when the show's folder has no copies of its own.
std::string programFolder();

// The show's own copy of a program data file when it has one, else the program's.
std::string programDataFile(const std::string& name);

}  // namespace files
