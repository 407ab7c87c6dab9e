// z2dpack <out.z2d> <slot>:<name>:<file.jpg> [...]
// Packs JPEG files into a Z2D scene file, one named entry per sprite slot.
#include <cstdio>
#include <vector>

#include "common/Z2DScenePacker.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: z2dpack <out.z2d> <slot>:<name>:<file.jpg> [...]\n");
        return 2;
    }
    std::vector<Z2DSceneEntry> entries;
    for (int i = 2; i < argc; ++i) {
        Z2DSceneEntry e;
        if (!parseSceneEntry(argv[i], e)) return 1;
        entries.push_back(e);
    }
    return packSceneFile(argv[1], entries) ? 0 : 1;
}
