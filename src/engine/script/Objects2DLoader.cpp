// The script's engine2D section configures the flash faders, skins and layers; skins given as
// JPEG pairs are packed into Z2D skin files first. The section is read by readObjects2D; this
// file makes what it reads (textures and render targets, so a GL context must be current).
#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/script/Objects2DReader.h"
#include "engine/script/ScriptFile.h"
#include "engine/ZYL_DemoEngine.h"
#include "files/ShowFolder.h"
#include "twod/Z2DSkinPacker.h"

namespace {

bool packedFileThere(const char* name) {
    std::string path, error;
    uint64_t size = 0;
    return files::checkShowFile(name, files::Kind::Z2D, path, size, error);
}

// A layer's side is bounded whatever the GL would allow.
constexpr int LAYER_SIDE_MAX = 4096;

int maxLayerSize() {
    GLint texture = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &texture);
    const int gl = texture > 0 ? texture : 2048;
    return gl < LAYER_SIDE_MAX ? gl : LAYER_SIDE_MAX;
}

// The configuration a flash and a skin share, in the order the faders expect it.
void configureFader(FlashObject& f, float width, float height, const FaderSpec& spec) {
    f.reset(width, height);
    f.setColour(spec.rgb[0], spec.rgb[1], spec.rgb[2]);
    if (spec.fadeout) f.setFadeOutStep(float(std::atof(spec.fadeout)));
    if (spec.fadein) f.setFadeInStep(float(std::atof(spec.fadein)));
    f.setName(spec.name);
    if (spec.blendfunc) f.setBlendMode(std::atoi(spec.blendfunc));
}

class ShowObjects2D : public Objects2DBuilder {
public:
    explicit ShowObjects2D(DemoEngine& engine) : e_(engine) {}

    void layer(int index, const char* name, const LayerSettings& s) override {
        FlashObject& l = e_.layers[index];
        l.setName(name);
        l.setupLayer(index, float(s.xres), float(s.yres), e_.screenWidth, e_.screenHeight, s.a, s.b, s.c, s.d,
                     s.blur, s.strength);
        l.renderTarget().beginCapture();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        l.renderTarget().makeMainCurrent();
    }

    void skin(int index, const FaderSpec& fader, const SkinFiles& files) override {
        FlashObject& s = e_.skins[index];
        configureFader(s, e_.screenWidth, e_.screenHeight, fader);
        if (files.import) {
            if (files.file && files.texturefile) {
                // A failed packing keeps the previous packed file, which still serves.
                if (e_.packLayerFile(files.file, files.texturefile, files.texturemaskfile) || packedFileThere(files.file))
                    s.loadSkinFile(files.file);
            }
        } else if (files.file) {
            s.loadSkinFile(files.file);
        }  // a skin without a file is a flat-coloured fader
    }

    void flash(int index, const FaderSpec& fader) override {
        configureFader(e_.flashes[index], e_.screenWidth, e_.screenHeight, fader);
    }

    void shader(const FaderSpec& fader, const ShaderObject& object) override {
        shaders::ShaderSpec spec;
        spec.name = std::string(fader.name).substr(0, FLASH_NAME_MAX);
        spec.file = object.file;
        spec.z = object.z;
        spec.post = object.post;
        for (int c = 0; c < shaders::kChannels; ++c) spec.channel[c] = object.channel[c] ? object.channel[c] : "";
        spec.script = e_.scriptFile;
        spec.line = object.line;
        if (fader.fadein) spec.fadeIn = float(std::atof(fader.fadein));
        if (fader.fadeout) spec.fadeOut = float(std::atof(fader.fadeout));
        if (fader.blendfunc) spec.blend = std::atoi(fader.blendfunc);
        e_.shaderLayers.add(spec, e_.screenWidth, e_.screenHeight);
    }

private:
    DemoEngine& e_;
};

}  // namespace

bool DemoEngine::packLayerFile(const char* packedFile, const char* baseJpeg, const char* maskJpeg) {
    return packSkinFile(packedFile, baseJpeg, maskJpeg);
}

void DemoEngine::loadObjects2D(const char* fileName) {
    TiXmlDocument doc;
    script::loadOrDie(doc, fileName);
    loadObjects2D(doc);
}

void DemoEngine::loadObjects2D(const TiXmlDocument& doc) {
    const TiXmlElement* section = script::child(script::child(&doc, "demoproject"), "engine2D");
    layerCount = 0;
    shaderLayers.beginLoad();
    if (!section) {
        script::warn(nullptr, "no <engine2D> element in <demoproject>: the show has no 2D objects");
        shaderLayers.endLoad(layers, LAYER_COUNT);
        return;
    }
    ShowObjects2D build(*this);
    layerCount = readObjects2D(*section, maxLayerSize(), build);
    shaderLayers.endLoad(layers, LAYER_COUNT);
}
