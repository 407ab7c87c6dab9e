// The bounds on one model file, shared by the importer (which refuses a file beyond them) and the
// engine's reading of the importer's answer (which refuses an answer beyond them), and the limits
// the importer runs under in its own process.
#pragma once

#include <sys/resource.h>

#include <cstddef>
#include <cstdint>

namespace zyl {

constexpr size_t VERTICES_MAX = 4u << 20, TRIANGLES_MAX = 4u << 20;
constexpr size_t NODES_MAX = 65536, MESHES_MAX = 65536, KEYS_MAX = 1u << 20;
constexpr int DEPTH_MAX = 256;
constexpr size_t MODEL_CAMERAS_MAX = 64, MODEL_LIGHTS_MAX = 64;
constexpr size_t TARGET_VERTICES_MAX = 8u << 20;   // morph targets times their vertices, all meshes
constexpr size_t TARGETS_MAX = 256;                // a mesh
constexpr size_t BONES_MAX = 65536;                // a mesh
constexpr int TEXTURE_SIDE_MAX = 8192;
constexpr size_t MATERIALS_MAX = 65536, TEXTURES_MAX = 4096;

// What the importer's process may use, each applied to itself before it reads anything. The
// address space is what a model within the bounds above needs (the importer's own copies
// included); a file that needs more is hostile or beyond what the show can draw.
struct ChildLimit {
    int resource;
    rlim_t value;
    const char* what;
};

constexpr rlim_t MB = 1024 * 1024;
constexpr ChildLimit kImporterLimits[] = {
    {RLIMIT_AS, 2048 * MB, "2 GB of memory"},
    {RLIMIT_CPU, 10, "10 s of processor time"},
    {RLIMIT_CORE, 0, "no core dumps"},
};

// What the engine waits for and takes from the importer.
constexpr uint64_t ANSWER_BYTES_MAX = 768ull << 20;   // the largest model within the bounds, with its pictures
constexpr int IMPORT_SECONDS_MAX = 20;               // wall clock: a blocked importer is stopped
constexpr size_t IMPORTER_MESSAGE_MAX = 4096;         // of its standard error, to say why it failed

}  // namespace zyl
