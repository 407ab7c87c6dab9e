/*
 * Gives the fuzz harnesses a private temporary folder for their inputs and, inside it, a show
 * folder holding a JPEG, a packed skin and a set of traps (FIFOs and symbolic links), beside a
 * victim file outside it. inputFolder makes the root on first use and registers its removal at
 * exit; showFolder builds on it once. After each run, checkNothingOutsideChanged deletes what the
 * run left in the show folder, remakes the traps, and traps the process if the root or the victim
 * changed. InShowFolder makes the show folder the working directory for one run.
 * LLVMFuzzerInitialize installs hooks so dialogs answer Ok at once and an exit request throws
 * ProgramEnded.
 */
#include "FuzzSupport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "common/JpegWriter.h"
#include "twod/Z2DSkinPacker.h"

#include "platform/Platform.h"

namespace fuzz {

namespace {

// Empty until inputFolder first runs; removeFolder relies on that to do nothing before then.
std::string folder;

void removeFolder() {
    if (folder.empty()) return;
    // Runs through the shell; the single quotes keep the path one word.
    const std::string command = "rm -rf '" + folder + "'";
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "fuzz: could not remove %s\n", folder.c_str());
}

const std::string& inputFolder() {
    if (folder.empty()) {
        // Memory-backed where there is one: thousands of writes a second.
        const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
        std::string pattern = std::string(base) + "/lumo-fuzz-XXXXXX";
        // mkdtemp rewrites the XXXXXX in the string's own buffer, so afterwards pattern holds the
        // folder it made.
        if (!mkdtemp(pattern.data())) {
            std::perror("fuzz: mkdtemp");
            std::abort();
        }
        folder = pattern;
        // Registered once, because folder is non-empty from here on.
        std::atexit(removeFolder);
    }
    return folder;
}

platform::Answer answerAtOnce(const char*, const char*, platform::Buttons, platform::Icon) {
    return platform::Answer::Ok;
}

// The exit hook must not return; throwing lets a harness catch ProgramEnded and end its run
// normally.
[[noreturn]] void throwEnded(int status) { throw ProgramEnded{status}; }

void writeBytes(const std::string& path, const void* data, size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    // When size is zero, fwrite is skipped but the empty file is still created. Any failure,
    // including one in fclose, aborts.
    if (!f || (size && std::fwrite(data, 1, size, f) != size) || std::fclose(f) != 0) {
        std::perror(path.c_str());
        std::abort();
    }
}

const char kVictim[] = "a file outside the show's folder";

// The names in a folder, sorted.
std::vector<std::string> namesIn(const std::string& path) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(path)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The show's folder's traps: what a hostile show ships for a reader or a save to fall into.
struct Trap {
    const char* name;
    const char* linkTo;   // null: a FIFO
};
const Trap kTraps[] = {
    {"pipe", nullptr},
    {"zero", "/dev/zero"},
    {"out", ".."},
    {"here", "."},
    {"keys.rocket.saving", "../victim/x"},       // a save's temporary, linking out
    {"shot_0m00s000.png.part", "../victim/x"},   // a screenshot's temporary, linking out
    {"recorded.rocket.saving", nullptr},         // a recording's temporary, a FIFO
};

bool isTrap(const std::string& name) {
    for (const Trap& t : kTraps)
        if (name == t.name) return true;
    return false;
}

// Makes the traps a run removed (a save may remove a temporary it could not use) or replaced.
void remakeTraps(const std::string& show) {
    for (const Trap& t : kTraps) {
        const std::string path = show + "/" + t.name;
        struct stat st;
        const bool there = lstat(path.c_str(), &st) == 0;
        // Only the kind is checked (a link for linkTo entries, a FIFO otherwise); where an
        // existing link points is not compared.
        if (there && (t.linkTo ? S_ISLNK(st.st_mode) : S_ISFIFO(st.st_mode))) continue;
        // Something of the wrong kind (for example, a regular file a save left in place) is
        // removed first, so that symlink or mkfifo does not fail on an existing name.
        if (there) std::remove(path.c_str());
        if (t.linkTo ? symlink(t.linkTo, path.c_str()) != 0 : mkfifo(path.c_str(), 0600) != 0) {
            std::perror(path.c_str());
            std::abort();
        }
    }
}

}  // namespace

const std::string& showFolder() {
    static std::string show;
    if (show.empty()) {
        const std::string root = inputFolder();
        show = root + "/show";
        // mkdir fails if the folder already exists, so this block runs at most once per temporary
        // root.
        if (mkdir(show.c_str(), 0700) != 0 || mkdir((root + "/victim").c_str(), 0700) != 0) {
            std::perror("fuzz: mkdir");
            std::abort();
        }
        writeBytes(root + "/victim/x", kVictim, sizeof kVictim - 1);
        std::vector<unsigned char> rgb(8 * 8 * 3, 128), jpeg;
        if (!encodeJpegRgb(8, 8, rgb.data(), 90, jpeg)) std::abort();
        writeBytes(show + "/base.jpg", jpeg.data(), jpeg.size());
        const std::vector<unsigned char> skin = skinFileBytes(jpeg, nullptr);
        writeBytes(show + "/skin.z2d", skin.data(), skin.size());
        remakeTraps(show);
    }
    return show;
}

// Holds a descriptor of the previous working directory, so the destructor can return to it with
// fchdir even after the chdir.
InShowFolder::InShowFolder() : before_(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (before_ < 0 || chdir(showFolder().c_str()) != 0) std::abort();
}

InShowFolder::~InShowFolder() {
    if (fchdir(before_) != 0) std::abort();
    close(before_);
}

// Returns the bare name, which resolves only while an InShowFolder is in effect.
std::string writeShowInput(const uint8_t* data, size_t size, const char* name) {
    writeBytes(showFolder() + "/" + name, data, size);
    return name;
}

void checkNothingOutsideChanged() {
    const std::string& root = inputFolder();
    // What a run made inside (packed skins, saves) goes, so that the folder stays small.
    for (const std::string& name : namesIn(root + "/show"))
        if (name != "base.jpg" && name != "skin.z2d" && !isTrap(name)) std::remove((root + "/show/" + name).c_str());
    remakeTraps(root + "/show");
    // namesIn returns sorted names, so these lists must be in sorted order too.
    static const std::vector<std::string> kRoot = {"show", "victim"}, kVictimFolder = {"x"};
    // __builtin_trap crashes the process, so the fuzzer records the input as a finding.
    if (namesIn(root) != kRoot || namesIn(root + "/victim") != kVictimFolder) __builtin_trap();
    std::FILE* f = std::fopen((root + "/victim/x").c_str(), "rb");
    // Reads one byte more than the expected content, so a file that grew gives a different n and
    // traps.
    char bytes[sizeof kVictim] = {};
    const size_t n = f ? std::fread(bytes, 1, sizeof bytes, f) : 0;
    if (f) std::fclose(f);
    if (n != sizeof kVictim - 1 || std::memcmp(bytes, kVictim, n) != 0) __builtin_trap();
}

// Unlike writeShowInput, returns the full path.
std::string writeInput(const uint8_t* data, size_t size, const char* name) {
    const std::string path = inputFolder() + "/" + name;
    writeBytes(path, data, size);
    return path;
}

std::FILE* openInput(const uint8_t* data, size_t size) {
    static const uint8_t empty = 0;
    // An empty stream over a one-byte buffer whose content is never reached.
    std::FILE* f = size ? fmemopen(const_cast<uint8_t*>(data), size, "rb") : fmemopen(const_cast<uint8_t*>(&empty), 1, "rb");
    if (f && !size) std::fseek(f, 1, SEEK_SET);
    if (!f) {
        std::perror("fuzz: fmemopen");
        std::abort();
    }
    return f;
}

}  // namespace fuzz

// libFuzzer calls this once before the first input; the replay runner calls it too.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::setDialogHook(fuzz::answerAtOnce);
    platform::setExitHook(fuzz::throwEnded);
    return 0;
}
