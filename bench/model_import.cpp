// What reading a model file in the importer's own process costs against reading it in this
// process: the shipped model, the largest files of assimp-testmodels, and the hostile files of
// the tests (those only apart: in this process some end it). For each: the median of a few
// reads, the answer's size, the importer's peak memory and processor time, and how much this
// process grew.
//
//     build/release/bench_model_import [REPEATS]
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ModelImport.h"
#include "ProcStatus.h"
#include "model/ImportApart.h"
#include "model/ModelCache.h"
#include "scene3d/HostileModels.h"

namespace fs = std::filesystem;

namespace {

struct Case {
    std::string folder, name;
    bool inProcess;
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Each repeat gets a fresh ModelCache, so no read is served from an earlier one; the time covers
// importModel alone and the median of the repeats is returned.
double inProcessMs(const Case& c, int repeats) {
    const fs::path back = fs::current_path();
    // The working directory is switched to the model's folder so the bare name resolves there, and
    // is put back after the loop.
    fs::current_path(c.folder);
    std::vector<double> times;
    for (int i = 0; i < repeats; ++i) {
        zyl::ModelCache cache;
        std::string error;
        std::vector<std::string> notes;
        const auto start = std::chrono::steady_clock::now();
        const bool read = zyl::importModel(c.name, cache, error, notes) != nullptr;
        // Only the first failing read prints its error, so a failing model logs once, not once per
        // repeat.
        if (i == 0 && !read) std::fprintf(stderr, "in this process, %s: %s\n", c.name.c_str(), error.c_str());
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    fs::current_path(back);
    return median(times);
}

struct Row {
    Case c;
    double apartMs = 0;
    zyl::ImportCost worst;
    long grewKb = 0;
    std::string result;
};

// The importer's peak is what the kernel reports for it, which counts this process's resident size
// when it was started: every import apart is measured before any import in this process.
Row apart(const Case& c, int repeats) {
    // Mirrors inProcessMs, but reads through importApart, which gets the folder and name directly
    // instead of changing the working directory.
    std::vector<double> times;
    zyl::ImportCost worst;
    std::string error;
    long grew = 0;
    for (int i = 0; i < repeats; ++i) {
        zyl::ModelCache cache;
        std::vector<std::string> notes;
        zyl::ImportCost cost;
        // Growth is the change in this process's resident size across one import, in kB; the
        // largest over all repeats is kept.
        const long before = statusKb("VmRSS:");
        const auto start = std::chrono::steady_clock::now();
        error.clear();
        auto model = zyl::importApart(c.folder, c.name, cache, error, notes, &cost);
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        grew = std::max(grew, statusKb("VmRSS:") - before);
        worst.childPeakKb = std::max(worst.childPeakKb, cost.childPeakKb);
        worst.childCpuSeconds = std::max(worst.childCpuSeconds, cost.childCpuSeconds);
        // Peak memory and processor time keep the largest value over the repeats, but the answer's
        // size is taken from the last read.
        worst.answerBytes = cost.answerBytes;
    }
    // The result comes from the last repeat's error, cut to 70 characters; an empty error is
    // reported as "read".
    return {c, median(times), worst, grew, error.empty() ? "read" : error.substr(0, 70)};
}

void print(const Row& r, int repeats) {
    const Case& c = r.c;
    char inHere[32] = "-";
    // The in-process timing runs here, at print time, and only for cases marked inProcess; any
    // other case prints "-".
    if (c.inProcess) std::snprintf(inHere, sizeof inHere, "%.1f", inProcessMs(c, repeats));
    // The byte count is 0 when the path is not a regular file, as with missing.gltf. Answer size
    // is divided by 1e6 and peak kB by 1024; processor seconds are printed as milliseconds.
    std::printf("%-34.34s %10lld %9s %9.1f %9.2f %9.1f %9.0f %7.1f  %s\n", c.name.c_str(),
                (long long)(fs::is_regular_file(c.folder + "/" + c.name) ? fs::file_size(c.folder + "/" + c.name) : 0),
                inHere, r.apartMs, double(r.worst.answerBytes) / 1e6, r.worst.childPeakKb / 1024.0,
                r.worst.childCpuSeconds * 1000, r.grewKb / 1024.0, r.result.c_str());
}

// The largest files of assimp-testmodels in formats that hold meshes.
std::vector<Case> largestTestModels(size_t count) {
    const std::vector<std::string> kinds = {"ply", "cob", "wrl", "mdl", "ifc", "obj", "fbx", "dae", "3ds", "gltf", "glb",
                                            "x", "lwo", "ms3d", "stl", "off", "ase", "md5mesh", "smd", "ac", "xgl", "3mf", "blend"};
    std::vector<std::pair<uintmax_t, fs::path>> files;
    std::error_code ec;
    // With the error_code, a missing models folder gives no cases instead of throwing when the
    // iterator is built.
    for (const auto& e : fs::recursive_directory_iterator("/usr/share/assimp/models", ec)) {
        if (!e.is_regular_file()) continue;
        std::string ext = e.path().extension().string();
        if (ext.empty()) continue;
        // extension() keeps the leading dot, so ".PLY" becomes "ply" after the cut and
        // lowercasing, and matches the list.
        ext = ext.substr(1);
        std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
        if (std::find(kinds.begin(), kinds.end(), ext) != kinds.end()) files.push_back({e.file_size(), e.path()});
    }
    // Sorting through reverse iterators puts the (size, path) pairs largest first; equal sizes
    // fall in descending path order.
    std::sort(files.rbegin(), files.rend());
    std::vector<Case> out;
    for (size_t i = 0; i < files.size() && i < count; ++i)
        out.push_back({files[i].second.parent_path().string(), files[i].second.filename().string(), true});
    return out;
}

std::vector<Case> hostileFiles(const std::string& dir) {
    auto write = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
    };
    std::ifstream ply(DEMO_SOURCE_DIR "/fuzz/corpus/model/ply_triangulate_assert_aborts.ply", std::ios::binary);
    // The copy written drops the first byte of the corpus file.
    write("abort.ply", std::string((std::istreambuf_iterator<char>(ply)), std::istreambuf_iterator<char>()).substr(1));
    write("chain.gltf", hostile::nodeChain(20000));
    write("chain.bin", hostile::triangleBytes());
    write("shared20.gltf", hostile::sharedNodes(20));
    write("shared40.gltf", hostile::sharedNodes(40));
    // A model with 10,000,000 faces is written straight to disk instead of through write.
    hostile::manyFaces(dir + "/faces10M.obj", 10000000);
    write("buffer.bin", hostile::triangleBytes());
    hostile::fifo(dir + "/fifo.bin");
    hostile::fifo(dir + "/fifo.png");
    hostile::fifo(dir + "/fifo.mtl");
    write("fifobuffer.gltf", hostile::texturedTriangle("fifo.bin", "none.png"));
    write("fifoimage.gltf", hostile::texturedTriangle("buffer.bin", "fifo.png"));
    write("fifomtl.obj", "mtllib fifo.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    std::vector<Case> out;
    // chain.bin and buffer.bin are only side files for the glTF cases. missing.gltf is never
    // written, so that case reads a file that does not exist.
    for (const char* name : {"abort.ply", "chain.gltf", "shared20.gltf", "shared40.gltf", "faces10M.obj", "fifobuffer.gltf",
                             "fifoimage.gltf", "fifomtl.obj", "missing.gltf"})
        out.push_back({dir, name, false});
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    // A non-numeric or non-positive argument gives atoi 0 or less, which is raised to 1 repeat.
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::printf("importer: %s; median of %d reads\n\n", zyl::importerPath().c_str(), repeats);
    std::printf("%-34s %10s %9s %9s %9s %9s %9s %7s  %s\n", "file", "bytes", "here ms", "apart ms", "answer MB",
                "peak MB", "cpu ms", "grew MB", "result");
    std::vector<Case> cases = {{DEMO_STAGE_DIR "/models", "vuelo.gltf", true}};
    for (const Case& c : largestTestModels(8)) cases.push_back(c);
    char pattern[] = "/tmp/lumo-hostile-XXXXXX";
    // mkdtemp replaces the X's in place, so pattern then names the folder that is used here and
    // removed at the end.
    if (!mkdtemp(pattern)) return 1;
    const std::vector<Case> hostiles = hostileFiles(pattern);
    std::vector<Row> rows, hostileRows;
    for (const Case& c : cases) rows.push_back(apart(c, repeats));
    for (const Case& c : hostiles) hostileRows.push_back(apart(c, repeats));
    // Printing starts only after every apart measurement has finished. In-process reads happen
    // while printing, so they cannot swell the resident size that each importer's peak counts
    // from.
    for (const Row& r : rows) print(r, repeats);
    std::printf("\nhostile files (only apart)\n");
    for (const Row& r : hostileRows) print(r, repeats);
    // The folder is removed after printing, because print still reads the hostile files' sizes.
    fs::remove_all(pattern);
    return 0;
}
