// zylimport FOLDER FILE: reads one model file of a show in a process of its own and writes what
// the scene engine keeps of it (ModelWire) to standard output. The scene engine starts it for every
// model file; whatever the file does to the importer costs this process, never the show's.
//
// Before it reads anything it limits itself (ModelLimits.h: memory, processor time, no core dump,
// no file written), lets go of every descriptor but its pipes and turns its standard output over
// to the answer alone (anything a library prints goes to standard error).
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "ModelImport.h"
#include "model/ModelCache.h"
#include "model/ModelLimits.h"
#include "model/ModelWire.h"

#if defined(__SANITIZE_ADDRESS__)
#define ZYL_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZYL_ADDRESS_SANITIZER 1
#endif
#endif

#ifdef ZYL_ADDRESS_SANITIZER
// The sanitizer reserves terabytes of address space: its own bound on resident memory stands in
// for the address-space limit in the sanitizer build.
extern "C" const char* __asan_default_options() { return "hard_rss_limit_mb=2048:allocator_may_return_null=1"; }
#endif

namespace {

void limitSelf() {
    for (const zyl::ChildLimit& l : zyl::kImporterLimits) {
#ifdef ZYL_ADDRESS_SANITIZER
        if (l.resource == RLIMIT_AS) continue;
#endif
        // The hard limit a second above the soft one: SIGXCPU first, then SIGKILL.
        const rlimit r = {l.value, l.resource == RLIMIT_CPU ? l.value + 1 : l.value};
        if (setrlimit(l.resource, &r) != 0) std::fprintf(stderr, "zylimport: cannot limit %s: %s\n", l.what, std::strerror(errno));
    }
}

bool writeAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

std::string memoryText() {
    for (const zyl::ChildLimit& l : zyl::kImporterLimits)
        if (l.resource == RLIMIT_AS) return l.what;
    return "its memory";
}

}  // namespace

int main(int argc, char** argv) {
    const int first = argc > 1 && std::strcmp(argv[1], "--") == 0 ? 2 : 1;
    if (argc - first != 2 || argv[first][0] == '-') {
        std::fprintf(stderr,
                     "usage: zylimport [--] FOLDER FILE\n"
                     "Reads FILE (relative to FOLDER, the show's folder) as the scene engine keeps a model and\n"
                     "writes it to standard output. Started by the scene engine for every model file.\n");
        return argc > 1 && std::strcmp(argv[1], "--help") == 0 ? 0 : 2;
    }
    limitSelf();
    close_range(3, ~0u, 0);
    const int answer = dup(1);
    dup2(2, 1);
    if (answer < 0 || chdir(argv[first]) != 0) {
        std::fprintf(stderr, "zylimport: cannot enter %s: %s\n", argv[first], std::strerror(errno));
        return 1;
    }
    const std::string path = argv[first + 1];
    std::string bytes;
    std::vector<std::string> notes;
    try {
        zyl::ModelCache pictures;
        std::string error;
        const std::shared_ptr<zyl::Model> model = zyl::importModel(path, pictures, error, notes);
        bytes = model ? zyl::encodeModel(*model, notes) : zyl::encodeFailure(error, notes);
    } catch (const std::bad_alloc&) {
        bytes = zyl::encodeFailure("needs more than the importer's " + memoryText() + " to read", notes);
    } catch (const std::exception& e) {
        bytes = zyl::encodeFailure(std::string("cannot be read: ") + e.what(), notes);
    }
    const bool written = writeAll(answer, bytes);
    std::fflush(stderr);
    _exit(written ? 0 : 1);   // the model's memory goes with the process: no time spent freeing it
}
