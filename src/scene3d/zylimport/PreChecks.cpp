#include "PreChecks.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "model/ModelLimits.h"

namespace zyl {

namespace {

using nlohmann::json;

uint32_t little32(const std::string& bytes, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[at + size_t(i)]);
    return v;
}

// Calls `line(begin, length)` for each line of the text until it returns false.
template <typename Line>
void eachLine(const std::string& text, Line line) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        if (!line(text.data() + start, end - start)) return;
        start = end + 1;
    }
}

bool startsWith(const char* s, size_t n, const char* word) {
    const size_t w = std::strlen(word);
    return n >= w && std::memcmp(s, word, w) == 0;
}

// OFF and PLY state their counts up front; some readers trust them and would loop or allocate for
// hours: every element takes a byte at least.
bool countsFit(const std::string& ext, const std::string& bytes, std::string& error) {
    std::istringstream head(bytes.substr(0, 4096));
    std::string word;
    head >> word;
    long long declared = 0;
    if (word == "OFF" || word == "COFF" || word == "NOFF") {
        long long vertices = 0, faces = 0;
        head >> vertices >> faces;
        declared = vertices < 0 || faces < 0 ? -1 : vertices + faces;
    } else if (word.rfind("ply", 0) == 0 || ext == "ply") {   // the PLY reader takes either
        bool ended = false;
        eachLine(bytes, [&](const char* s, size_t n) {
            if (startsWith(s, n, "end_header")) {
                size_t k = std::strlen("end_header");
                while (k < n && (s[k] == ' ' || s[k] == '\t' || s[k] == '\r')) ++k;
                if (k == n) return !(ended = true);
            }
            long long count = 0;
            char name[32] = {};
            const std::string line(s, std::min<size_t>(n, 200));
            if (std::sscanf(line.c_str(), "element %31s %lld", name, &count) == 2) declared = count < 0 || declared < 0 ? -1 : declared + count;
            return true;
        });
        // The reader looks forever for a header's end it cannot read as one.
        if (!ended) {
            error = "has a PLY header without end_header";
            return false;
        }
    } else {
        return true;
    }
    if (declared >= 0 && declared <= (long long)bytes.size()) return true;
    error = "states " + std::to_string(declared) + " elements in a file of " + std::to_string(bytes.size()) + " bytes";
    return false;
}

// An OBJ's triangles (a face of n corners makes n - 2) and positions, counted from its lines.
bool objFits(const std::string& bytes, std::string& error) {
    size_t triangles = 0, positions = 0;
    eachLine(bytes, [&](const char* s, size_t n) {
        while (n > 0 && (*s == ' ' || *s == '\t')) ++s, --n;
        if (n >= 2 && s[0] == 'v' && (s[1] == ' ' || s[1] == '\t')) ++positions;
        if (n >= 2 && s[0] == 'f' && (s[1] == ' ' || s[1] == '\t')) {
            size_t corners = 0;
            for (size_t i = 1; i < n; ++i)
                if (!std::isspace(static_cast<unsigned char>(s[i])) && std::isspace(static_cast<unsigned char>(s[i - 1]))) ++corners;
            triangles += corners > 2 ? corners - 2 : 1;
        }
        return triangles <= TRIANGLES_MAX && positions <= VERTICES_MAX;
    });
    if (triangles > TRIANGLES_MAX) error = "states more than 4 million triangles";
    else if (positions > VERTICES_MAX) error = "states more than 4 million vertices";
    return error.empty();
}

// A glTF node graph as the importer unfolds it: every reference to a node is a copy of it and of
// all below it, and the importer walks it recursively. Refused: loops, depth beyond DEPTH_MAX,
// more than NODES_MAX nodes unfolded. Worked out without recursion, each node once.
bool gltfGraphFits(const json& file, std::string& error) {
    const auto nodes = file.find("nodes");
    if (nodes == file.end() || !nodes->is_array()) return true;
    const size_t n = nodes->size();
    if (n > NODES_MAX) {
        error = "has more than 65536 nodes";
        return false;
    }
    std::vector<std::vector<size_t>> children(n);
    std::vector<uint8_t> referenced(n, 0);
    for (size_t i = 0; i < n; ++i) {
        const json& node = (*nodes)[i];
        if (!node.is_object()) continue;
        const auto kids = node.find("children");
        if (kids == node.end() || !kids->is_array()) continue;
        for (const json& k : *kids)
            if (k.is_number_unsigned() && k.get<uint64_t>() < n) {
                children[i].push_back(size_t(k.get<uint64_t>()));
                referenced[size_t(k.get<uint64_t>())] = 1;
            }
    }
    constexpr size_t CAP = NODES_MAX + 1;   // unfolded sizes saturate here
    std::vector<size_t> unfolded(n, 0), height(n, 0);
    std::vector<uint8_t> state(n, 0);   // 0 unseen, 1 on the path, 2 done
    for (size_t root = 0; root < n; ++root) {
        if (state[root]) continue;
        std::vector<std::pair<size_t, size_t>> path = {{root, 0}};   // node, next child
        state[root] = 1;
        while (!path.empty()) {
            auto& [node, next] = path.back();
            if (next < children[node].size()) {
                const size_t child = children[node][next++];
                if (state[child] == 1) {
                    error = "has nodes that are their own ancestors";
                    return false;
                }
                if (state[child] == 0) {
                    state[child] = 1;
                    path.push_back({child, 0});
                }
                continue;
            }
            size_t size = 1, tallest = 0;
            for (size_t c : children[node]) size = std::min(CAP, size + unfolded[c]), tallest = std::max(tallest, height[c] + 1);
            unfolded[node] = size, height[node] = tallest, state[node] = 2;
            path.pop_back();
        }
    }
    size_t total = 0, deepest = 0;
    for (size_t i = 0; i < n; ++i) {
        deepest = std::max(deepest, height[i]);
        if (!referenced[i]) total = std::min(CAP, total + unfolded[i]);
    }
    if (deepest > size_t(DEPTH_MAX)) error = "nests its nodes deeper than 256";
    else if (total > NODES_MAX) error = "shares its nodes so that they unfold to more than 65536";
    return error.empty();
}

}  // namespace

std::string extensionOf(const std::string& path) {
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of('/');
    std::string ext = dot == std::string::npos || (slash != std::string::npos && dot < slash) ? std::string() : path.substr(dot + 1);
    for (char& ch : ext) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    return ext;
}

std::string gltfJson(const std::string& path, const std::string& bytes) {
    const std::string ext = extensionOf(path);
    if (ext == "gltf") return bytes;
    // .glb: magic, version, length; then the first chunk's length and type (JSON).
    if (ext != "glb" || bytes.size() < 20 || bytes.compare(0, 4, "glTF") != 0 || little32(bytes, 16) != 0x4E4F534Au) return {};
    const size_t length = little32(bytes, 12);
    return length <= bytes.size() - 20 ? bytes.substr(20, length) : std::string();
}

bool fitsBeforeImport(const std::string& path, const std::string& bytes, std::string& error) {
    const std::string ext = extensionOf(path);
    if (!countsFit(ext, bytes, error)) return false;
    if (ext == "obj") return objFits(bytes, error);
    if (ext == "gltf" || ext == "glb") {
        const json file = json::parse(gltfJson(path, bytes), nullptr, false);
        return file.is_discarded() || !file.is_object() || gltfGraphFits(file, error);   // unreadable JSON: the importer says why
    }
    return true;
}

}  // namespace zyl
