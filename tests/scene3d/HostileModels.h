// Small model files made to hurt the importer, written by the tests and the import benchmark:
// a node chain deeper than any stack, nodes shared so that they unfold exponentially, an OBJ
// stating millions of faces, FIFOs where a model names its parts.
#pragma once

#include <sys/stat.h>

#include <cstdio>
#include <string>

namespace hostile {

inline const char* const TRIANGLE_BUFFER =
    "\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":0}}]}],"
    "\"accessors\":[{\"bufferView\":0,\"componentType\":5126,\"count\":3,\"type\":\"VEC3\",\"max\":[1,1,0],\"min\":[0,0,0]}],"
    "\"bufferViews\":[{\"buffer\":0,\"byteLength\":36}],";

// A glTF whose nodes hang one below the other, `depth` deep, a triangle at the bottom.
inline std::string nodeChain(int depth, const std::string& bufferUri = "chain.bin") {
    std::string nodes;
    for (int i = 0; i < depth; ++i)
        nodes += (i ? ",{" : "{") + (i + 1 < depth ? "\"children\":[" + std::to_string(i + 1) + "]" : std::string("\"mesh\":0")) + "}";
    return "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[0]}],\"nodes\":[" + nodes + "]," +
           TRIANGLE_BUFFER + "\"buffers\":[{\"uri\":\"" + bufferUri + "\",\"byteLength\":36}]}";
}

// A glTF of two nodes a level, each holding both nodes of the next level: `levels` levels unfold
// to 2^(levels+1) nodes (20 levels: two million; 40: a trillion) from under a kilobyte.
inline std::string sharedNodes(int levels) {
    std::string nodes;
    for (int level = 0; level < levels; ++level)
        for (int k = 0; k < 2; ++k) {
            const int next = 2 * (level + 1);
            nodes += (nodes.empty() ? "{" : ",{") +
                     (level + 1 < levels ? "\"children\":[" + std::to_string(next) + "," + std::to_string(next + 1) + "]"
                                         : std::string("\"mesh\":0")) + "}";
        }
    return "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[0,1]}],\"nodes\":[" + nodes + "]," +
           TRIANGLE_BUFFER + "\"buffers\":[{\"uri\":\"data:application/octet-stream;base64,"
           "AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAA\",\"byteLength\":36}]}";
}

// A textured glTF whose buffer and picture are the given names.
inline std::string texturedTriangle(const std::string& bufferUri, const std::string& imageUri) {
    return "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[0]}],\"nodes\":[{\"mesh\":0}],"
           "\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":0},\"material\":0}]}],"
           "\"materials\":[{\"pbrMetallicRoughness\":{\"baseColorTexture\":{\"index\":0}}}],"
           "\"textures\":[{\"source\":0}],\"images\":[{\"uri\":\"" + imageUri + "\"}],"
           "\"accessors\":[{\"bufferView\":0,\"componentType\":5126,\"count\":3,\"type\":\"VEC3\",\"max\":[1,1,0],\"min\":[0,0,0]}],"
           "\"bufferViews\":[{\"buffer\":0,\"byteLength\":36}],\"buffers\":[{\"uri\":\"" + bufferUri + "\",\"byteLength\":36}]}";
}

// The 36 bytes of the triangle's three corners.
inline std::string triangleBytes() {
    const float corners[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    return std::string(reinterpret_cast<const char*>(corners), sizeof corners);
}

// An OBJ of `faces` triangles over three corners (8 bytes a face), written without holding it.
inline bool manyFaces(const std::string& path, long faces) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::fputs("v 0 0 0\nv 1 0 0\nv 0 1 0\n", f);
    static const char line[] = "f 1 2 3\n";
    for (long i = 0; i < faces; ++i) std::fwrite(line, 1, sizeof line - 1, f);
    return std::fclose(f) == 0;
}

inline bool fifo(const std::string& path) { return ::mkfifo(path.c_str(), 0600) == 0; }

}  // namespace hostile
