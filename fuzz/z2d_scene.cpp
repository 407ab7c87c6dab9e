// The Z2D scene file reader: its entry table, then each slot's picture, as Scene2D::loadSceneFile
// reads them before the upload.
#include "FuzzSupport.h"
#include "twod/Scene2D.h"
#include "twod/Z2DTables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::FILE* in = fuzz::openInput(data, size);
    z2d::SceneEntry entries[z2d::kMaxSceneEntries];
    int count = 0;
    if (z2d::readSceneTable(in, "scene.z2d", entries, count)) {
        if (count < 0 || count > z2d::kMaxSceneEntries) __builtin_trap();
        Sprite2D slots[SCENE2D_SLOTS];
        for (int i = 0; i < count; ++i) {
            const z2d::SceneEntry& e = entries[i];
            if (e.slot < 0 || e.slot >= SCENE2D_SLOTS) __builtin_trap();
            std::fseek(in, e.start, SEEK_SET);
            slots[e.slot].loadFromStream(in, e.start);
        }
    }
    std::fclose(in);
    return 0;
}
