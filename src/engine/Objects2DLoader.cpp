// The script's engine2D section configures the flash faders, skins and layers; skins given as
// JPEG pairs are packed into Z2D skin files first.
#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/ScriptFile.h"
#include "engine/ZYL_DemoEngine.h"
#include "platform/Platform.h"
#include "twod/Z2DSkinPacker.h"

namespace {

// Shows an information box with a single OK button for a skin's import errors; loading goes on
// once it is closed.
void packerBox(const char* text) {
    platform::messageBox(text, "XML parser", platform::Buttons::Ok, platform::Icon::Information);
}

// Tests for a file by opening it for reading, so a file that exists but can't be opened counts as
// absent.
bool fileExists(const char* path) {
    std::FILE* f = std::fopen(path, "rb");
    if (f) std::fclose(f);
    return f != nullptr;
}

// A layer's side, and all layers together, are bounded whatever the GL would allow: a script
// of a few bytes must not ask for gigabytes.
constexpr int LAYER_SIDE_MAX = 4096;
// The per-layer estimates add up against this budget. A 2048 x 2048 layer costs 2048 * 2048 * 10
// bytes, which is 40 MB, so twelve fit and a thirteenth is skipped.
constexpr double LAYER_BYTES_MAX = 512.0 * 1024 * 1024;
constexpr double LAYER_BYTES_PER_PIXEL = 10;   // its texture and colour buffer (RGBA), 16-bit depth

// Needs a current GL context to get the real limit. If the query leaves the value at zero or
// below, 2048 is used instead, and the result is capped at LAYER_SIDE_MAX either way.
int maxLayerSize() {
    GLint texture = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &texture);
    const int gl = texture > 0 ? texture : 2048;
    return gl < LAYER_SIDE_MAX ? gl : LAYER_SIDE_MAX;
}

// Settings of a layer element; a layer object without one reuses the last one read.
struct LayerSettings {
    // Set once any <layer> element has been read; until then, a layer object without its own
    // settings is skipped.
    bool known = false;
    int xres = 0, yres = 0;
    unsigned a = 0, b = 0, c = 0, d = 0;
    float blur = 0, strength = 0;
};

// A missing attribute reads as 0, and so does text that atoi can't parse, so a missing xres or
// yres fails the positive-size check below.
int intAttr(const TiXmlElement* e, const char* name) {
    const char* v = e->Attribute(name);
    return v ? std::atoi(v) : 0;
}
// The configuration a flash and a skin share, in the order the faders expect it.
void configureFader(FlashObject& f, float width, float height, const float* rgb, const char* fadein,
                    const char* fadeout, const char* name, const char* blendfunc) {
    // The fader is reset first, so colour, steps, name and blend mode land on a fresh fader. An
    // absent fadein, fadeout or blendfunc leaves whatever reset gave.
    f.reset(width, height);
    f.setColour(rgb[0], rgb[1], rgb[2]);
    if (fadeout) f.setFadeOutStep(float(std::atof(fadeout)));
    if (fadein) f.setFadeInStep(float(std::atof(fadein)));
    f.setName(name);
    if (blendfunc) f.setBlendMode(std::atoi(blendfunc));
}

// A missing attribute reads as 0.0, so a <color> element without g gives no green.
float floatAttr(const TiXmlElement* e, const char* name) {
    const char* v = e->Attribute(name);
    return v ? float(std::atof(v)) : 0.0f;
}

}  // namespace

// Forwards to the skin packer; a true result counts as a packed file, and false sends the caller
// to look for an older one.
bool DemoEngine::packLayerFile(const char* packedFile, const char* baseJpeg, const char* maskJpeg) {
    return packSkinFile(packedFile, baseJpeg, maskJpeg);
}

// Objects are read in document order, and z, the colour and the layer settings carry from one
// object to the next, so reordering the script changes what later objects get.
void DemoEngine::loadObjects2D(const char* fileName) {
    TiXmlDocument doc;
    script::loadOrDie(doc, fileName);
    TiXmlElement* section = script::child(script::child(&doc, "demoproject"), "engine2D");
    // Cleared before the section check, so a script without <engine2D> leaves the render loop no
    // layers to walk.
    layerCount = 0;
    if (!section) {
        script::warn(nullptr, "no <engine2D> element in <demoproject>: the show has no 2D objects");
        return;
    }

    int flashIndex = 0;
    int z = 0;
    bool haveZ = false;
    // The first fader read with no <color> element anywhere before it is black.
    float rgb[3] = {0, 0, 0};  // a fader without a color element takes the last one read
    LayerSettings layer;
    const int layerLimit = maxLayerSize();
    double layerBytes = 0;

    for (TiXmlElement* object = section->FirstChildElement("object"); object;
         object = object->NextSiblingElement("object")) {
        const char* name = object->Attribute("name");
        const char* cls = object->Attribute("class");
        const char* file = object->Attribute("file");
        const char* blendfunc = object->Attribute("blendfunc");
        const char* fadein = object->Attribute("fadein");
        const char* fadeout = object->Attribute("fadeout");
        const char* importValue = object->Attribute("import");
        // Importing needs the attribute's integer value to be exactly 1; "0", "yes" or a missing
        // attribute all skip packing.
        const bool doImport = importValue && std::atoi(importValue) == 1;
        const char* texturefile = doImport ? object->Attribute("texturefile") : nullptr;
        const char* texturemaskfile = doImport ? object->Attribute("texturemaskfile") : nullptr;
        // z and the colour are read before the class check, so an object skipped for lacking a
        // class still passes them on to later objects.
        if (const char* zText = object->Attribute("z")) {
            z = std::atoi(zText);
            haveZ = true;
        }
        if (TiXmlElement* colour = object->FirstChildElement("color")) {
            rgb[0] = floatAttr(colour, "r");
            rgb[1] = floatAttr(colour, "g");
            rgb[2] = floatAttr(colour, "b");
        }
        if (!cls) {
            script::warn(object, "object skipped: it has no class");
            continue;
        }
        if (!name) name = "";
        // The name is only warned about here; it is passed to setName as is.
        if (std::strlen(name) > size_t(FLASH_NAME_MAX))
            script::warn(object, "object name cut to 11 characters", name);

        if (std::strcmp(cls, "layer") == 0) {
            // Counts every layer object, even one skipped below, and stops at LAYER_COUNT.
            if (layerCount < LAYER_COUNT) ++layerCount;  // the render loop walks this many
            if (TiXmlElement* settings = object->FirstChildElement("layer")) {
                layer.known = true;
                z = intAttr(settings, "z");  // replaces the object's z, for later objects too
                haveZ = true;
                layer.xres = intAttr(settings, "xres");
                layer.yres = intAttr(settings, "yres");
                layer.a = unsigned(intAttr(settings, "blenda"));
                layer.b = unsigned(intAttr(settings, "blendb"));
                layer.c = unsigned(intAttr(settings, "blendc"));
                layer.d = unsigned(intAttr(settings, "blendd"));
                layer.blur = floatAttr(settings, "blur");
                layer.strength = floatAttr(settings, "strenght");
            } else if (!layer.known) {
                script::warn(object, "layer skipped: it has no <layer> settings and none came before");
                continue;
            }
            // A layer's slot in the layers array is its z, from its settings or carried over; two
            // layers with the same z share one slot.
            const int index = z;
            if (index < 0 || index >= LAYER_COUNT) {
                script::warn(object, "layer skipped: its z must lie in 0-33");
                continue;
            }
            // With a limit of 2048, for example, a 4096 x 1024 layer is skipped, and so is a 0 x
            // 512 one.
            if (layer.xres <= 0 || layer.yres <= 0 || layer.xres > layerLimit || layer.yres > layerLimit) {
                char limit[96];
                std::snprintf(limit, sizeof limit, "%d x %d asked, %d a side at most", layer.xres, layer.yres,
                              layerLimit);
                script::warn(object, "layer skipped: its size must be positive and within the limit", limit);
                continue;
            }
            const double bytes = double(layer.xres) * double(layer.yres) * LAYER_BYTES_PER_PIXEL;
            // Skipped layers add nothing, so a smaller layer after a skipped one can still fit
            // within the budget.
            if (layerBytes + bytes > LAYER_BYTES_MAX) {
                script::warn(object, "layer skipped: all layers together would take over 512 MB");
                continue;
            }
            layerBytes += bytes;
            FlashObject& l = layers[index];
            l.setName(name);
            l.setupLayer(index, float(layer.xres), float(layer.yres), screenWidth, screenHeight, layer.a,
                         layer.b, layer.c, layer.d, layer.blur, layer.strength);
            // The new render target is cleared of colour and depth so it starts blank, and the
            // main target is made current again so later GL drawing doesn't go into it.
            l.renderTarget().beginCapture();
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            l.renderTarget().makeMainCurrent();
        } else if (std::strcmp(cls, "skin") == 0) {
            // Any earlier object's z satisfies this, not only the skin's own.
            if (!haveZ) {
                script::warn(object, "skin skipped: it has no z");
                continue;
            }
            if (z < 0 || z >= SKIN_COUNT) {
                script::warn(object, "skin skipped: its z must lie in 0-33");
                continue;
            }
            FlashObject& s = skins[z];
            configureFader(s, screenWidth, screenHeight, rgb, fadein, fadeout, name, blendfunc);
            // A skin is packed from its JPEG pair into file, then loaded from it; a missing file
            // or texturefile brings up a box and loads nothing.
            if (doImport) {
                if (!file) packerBox("engine2D: Fatal Error,No binary Scene2d file supplied!");
                if (!texturefile) packerBox("engine2D: Fatal Error, No JPG given, and this is a skinned fader!");
                if (file && texturefile) {
                    // A failed packing keeps the previous packed file, which still serves.
                    if (packLayerFile(file, texturefile, texturemaskfile) || fileExists(file))
                        s.loadSkinFile(file);
                }
            } else if (file) {
                s.loadSkinFile(file);
            }  // a skin without a file is a flat-coloured fader
        } else if (std::strcmp(cls, "flash") == 0) {
            // Flashes fill their slots in document order, and their z is ignored.
            if (flashIndex >= FLASH_COUNT) {
                script::warn(object, "flash skipped: the show holds 16 flashes");
                continue;
            }
            configureFader(flashes[flashIndex], screenWidth, screenHeight, rgb, fadein, fadeout, name, blendfunc);
            ++flashIndex;
        }
    }
}
