#include "FuzzSupport.h"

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

std::string folder;

void removeFolder() {
    if (folder.empty()) return;
    const std::string command = "rm -rf '" + folder + "'";
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "fuzz: could not remove %s\n", folder.c_str());
}

const std::string& inputFolder() {
    if (folder.empty()) {
        // Memory-backed where there is one: thousands of writes a second.
        const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
        std::string pattern = std::string(base) + "/lumo-fuzz-XXXXXX";
        if (!mkdtemp(pattern.data())) {
            std::perror("fuzz: mkdtemp");
            std::abort();
        }
        folder = pattern;
        std::atexit(removeFolder);
    }
    return folder;
}

platform::Answer answerAtOnce(const char*, const char*, platform::Buttons, platform::Icon) {
    return platform::Answer::Ok;
}

[[noreturn]] void throwEnded(int status) { throw ProgramEnded{status}; }

void writeBytes(const std::string& path, const void* data, size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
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

}  // namespace

const std::string& enterShowFolder() {
    static std::string show;
    if (show.empty()) {
        const std::string root = inputFolder();
        show = root + "/show";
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
        if (mkfifo((show + "/pipe").c_str(), 0600) != 0 || symlink("/dev/zero", (show + "/zero").c_str()) != 0 ||
            symlink("..", (show + "/out").c_str()) != 0 || symlink(".", (show + "/here").c_str()) != 0) {
            std::perror("fuzz: the show's folder");
            std::abort();
        }
    }
    if (chdir(show.c_str()) != 0) std::abort();
    return show;
}

std::string writeShowInput(const uint8_t* data, size_t size, const char* name) {
    writeBytes(enterShowFolder() + "/" + name, data, size);
    return name;
}

void checkNothingOutsideChanged() {
    const std::string& root = inputFolder();
    // What a run made inside (packed skins) goes, so that the folder stays small.
    static const std::vector<std::string> kShow = {"base.jpg", "here", "out", "pipe", "skin.z2d", "zero"};
    for (const std::string& name : namesIn(root + "/show"))
        if (!std::binary_search(kShow.begin(), kShow.end(), name)) std::remove((root + "/show/" + name).c_str());
    static const std::vector<std::string> kRoot = {"show", "victim"}, kVictimFolder = {"x"};
    if (namesIn(root) != kRoot || namesIn(root + "/victim") != kVictimFolder) __builtin_trap();
    std::FILE* f = std::fopen((root + "/victim/x").c_str(), "rb");
    char bytes[sizeof kVictim] = {};
    const size_t n = f ? std::fread(bytes, 1, sizeof bytes, f) : 0;
    if (f) std::fclose(f);
    if (n != sizeof kVictim - 1 || std::memcmp(bytes, kVictim, n) != 0) __builtin_trap();
}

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

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::setDialogHook(fuzz::answerAtOnce);
    platform::setExitHook(fuzz::throwEnded);
    return 0;
}
