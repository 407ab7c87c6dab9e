// The starter show is copied, not made afresh: its pictures, tune and model are made by the
// project's tools at build time and staged beside the program (cmake/stage.cmake), and its script
// is show/starter/demotest.xml, checked by the tests like any show. Copying needs no tool at run
// time and gives every author the same, tested starter.
#include "app/NewShow.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "files/NewFile.h"
#include "files/ShowFolder.h"

namespace {

// One row a file: where it is staged beside the program, where it goes in the new show.
struct StarterFile {
    const char* staged;
    const char* inShow;
    files::Kind kind;
};

const StarterFile kStarterFiles[] = {
    {"starter/demotest.xml", "demotest.xml", files::Kind::Script},
    {"starter/title.z2d", "skins/title.z2d", files::Kind::Z2D},
    {"music/lumo.ogg", "music/lumo.ogg", files::Kind::Stream},
    {"models/vuelo.gltf", "models/vuelo.gltf", files::Kind::Model},
    {"models/vuelo_suelo.jpg", "models/vuelo_suelo.jpg", files::Kind::Picture},
};
// The loading picture and the font are not copied: a show folder without its own uses the
// program's.

// 1 for a folder that is not there, 0 for an empty folder, -1 for anything else (`why` says
// what, when the name cannot be looked at).
int emptiness(const std::string& path, std::string& why) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return 1;
        why = errno == ENAMETOOLONG ? "the path is too long" : std::strerror(errno);
        return -1;
    }
    if (!S_ISDIR(st.st_mode)) return -1;
    DIR* dir = opendir(path.c_str());
    if (!dir) return -1;
    int entries = 0;
    while (const dirent* e = readdir(dir))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) ++entries;
    closedir(dir);
    return entries == 0 ? 0 : -1;
}

// mkdir -p of every folder above `path` (the last part is not made).
bool makeParents(const std::string& path) {
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    return true;
}

// The program's own file into the new show, by the one writer of files (files/NewFile.h).
bool copyFile(const std::string& from, const std::string& to, uint64_t maxBytes, std::string& error) {
    std::string bytes;
    if (!files::readRegularFile(from, maxBytes, bytes, error)) {
        error = from + ": " + error;
        return false;
    }
    return files::writeNewFile(to, bytes, error);
}

void removeTree(const std::string& path) {
    if (DIR* dir = opendir(path.c_str())) {
        while (const dirent* e = readdir(dir)) {
            if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
            const std::string child = path + "/" + e->d_name;
            struct stat st {};
            if (lstat(child.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) removeTree(child);
            else unlink(child.c_str());
        }
        closedir(dir);
    }
    rmdir(path.c_str());
}

// Copies every starter file into `work`; says what failed.
bool fillStarter(const std::string& work) {
    const std::string program = files::programFolder();
    for (const StarterFile& f : kStarterFiles) {
        const std::string from = program + f.staged;
        std::string error;
        uint64_t size = 0;
        if (!files::checkRegularFile(from, files::limitOf(f.kind).maxBytes, size, error)) {
            std::fprintf(stderr, "lumo: --new: the program's folder has no starter file %s: %s\n", from.c_str(),
                         error.c_str());
            return false;
        }
        const std::string to = work + "/" + f.inShow;
        if (!makeParents(to)) {
            std::fprintf(stderr, "lumo: --new: cannot write %s: %s\n", to.c_str(), std::strerror(errno));
            return false;
        }
        if (!copyFile(from, to, size, error)) {
            std::fprintf(stderr, "lumo: --new: %s\n", error.c_str());
            return false;
        }
    }
    return true;
}

}  // namespace

int makeNewShow(const char* folder) {
    std::string dir = folder ? folder : "";
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    if (dir.empty()) {
        std::fprintf(stderr, "lumo: --new needs the name of a folder for the show (see lumo --help)\n");
        return 2;
    }
    std::string why;
    const int state = emptiness(dir, why);
    if (state < 0 && !why.empty()) {
        std::fprintf(stderr, "lumo: --new: %s: %s: give another (see lumo --help)\n", dir.c_str(), why.c_str());
        return 2;
    }
    if (state < 0) {
        std::fprintf(stderr, "lumo: --new: %s is there and is not an empty folder: give a new one (see lumo --help)\n",
                     dir.c_str());
        return 2;
    }
    // Made beside the folder and moved into its place at the end: a failure leaves nothing.
    std::string work = dir + ".new-XXXXXX";
    if (!makeParents(work) || !mkdtemp(&work[0])) {
        std::fprintf(stderr, "lumo: --new: cannot make a folder beside %s: %s\n", dir.c_str(), std::strerror(errno));
        return 1;
    }
    chmod(work.c_str(), 0755);
    if (!fillStarter(work)) {
        removeTree(work);
        return 1;
    }
    if ((state == 0 && rmdir(dir.c_str()) != 0) || rename(work.c_str(), dir.c_str()) != 0) {
        std::fprintf(stderr, "lumo: --new: cannot make %s: %s\n", dir.c_str(), std::strerror(errno));
        removeTree(work);
        return 1;
    }
    std::printf("lumo: a new show in %s: play it with: lumo --script %s/demotest.xml --author\n", dir.c_str(),
                dir.c_str());
    return 0;
}
