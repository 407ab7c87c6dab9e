#include "FuzzSupport.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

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

}  // namespace

std::string writeInput(const uint8_t* data, size_t size, const char* name) {
    const std::string path = inputFolder() + "/" + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || (size && std::fwrite(data, 1, size, f) != size) || std::fclose(f) != 0) {
        std::perror(path.c_str());
        std::abort();
    }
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
