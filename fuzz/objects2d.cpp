// The project script's engine2D section, read as the show reads it, in a show's folder of its
// own; the builder checks what the reader hands on instead of making textures and render
// targets, and packs the skins that import pictures, as the show does: whatever the names, the
// reader hands on only files inside the folder and nothing outside it changes.
#include <cstring>

#include "FuzzSupport.h"
#include "engine/script/Objects2DReader.h"
#include "engine/ZYL_DemoEngine.h"
#include "files/ShowFolder.h"
#include "twod/Z2DSkinPacker.h"
#include "xml/XmlFile.h"

namespace {

class CheckingBuilder : public Objects2DBuilder {
public:
    void layer(int index, const char* name, const LayerSettings& s) override {
        if (index < 0 || index >= LAYER_COUNT || s.xres <= 0 || s.yres <= 0 || s.xres > 4096 || s.yres > 4096) __builtin_trap();
        touch(name);
    }
    void skin(int index, const FaderSpec& fader, const SkinFiles& files) override {
        if (index < 0 || index >= SKIN_COUNT || !fader.rgb) __builtin_trap();
        touch(fader.name);
        for (const char* name : {files.file, files.texturefile, files.texturemaskfile})
            if (name && !files::inShowFolder(name).ok()) __builtin_trap();
        if (files.import && files.file && files.texturefile)
            packSkinFile(files.file, files.texturefile, files.texturemaskfile);
    }
    void flash(int index, const FaderSpec& fader) override {
        if (index < 0 || index >= FLASH_COUNT || !fader.rgb) __builtin_trap();
        touch(fader.name);
    }

private:
    static void touch(const char* text) {
        if (!text) __builtin_trap();
        volatile size_t n = std::strlen(text);
        (void)n;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TiXmlDocument doc;
    if (!xml::parseText(doc, reinterpret_cast<const char*>(data), size)) return 0;   // the show refuses a script that does not parse
    const TiXmlElement* project = doc.FirstChildElement("demoproject");
    const TiXmlElement* section = project ? project->FirstChildElement("engine2D") : nullptr;
    if (!section) return 0;
    const fuzz::InShowFolder inFolder;
    CheckingBuilder build;
    const int layers = readObjects2D(*section, 4096, build);
    if (layers < 0 || layers > LAYER_COUNT) __builtin_trap();
    fuzz::checkNothingOutsideChanged();
    return 0;
}
