/*
 * Walks the <object> children of a section in document order. Each object that passes the checks
 * for its class goes to the builder as a layer, skin, shader layer or flash. Some state carries
 * from one object to the next: the last z, the last colour, the last layer settings and the bytes
 * that accepted layers take. So an object may lean on those before it. A refused object is
 * reported with its line and skipped, and the caller gets back the count of layer objects.
 */
#include "engine/script/Objects2DReader.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/script/ScriptFile.h"
#include "engine/ZYL_DemoEngine.h"
#include "platform/Platform.h"

namespace {

// All layers together are bounded whatever the GL would allow: a script of a few bytes must not
// ask for gigabytes.
constexpr double LAYER_BYTES_MAX = 512.0 * 1024 * 1024;
// At 10 bytes a pixel a 1920 x 1080 layer takes 20,736,000 bytes, so about 25 such layers fit
// under the bound.
constexpr double LAYER_BYTES_PER_PIXEL = 10;   // its texture and colour buffer (RGBA), 16-bit depth

void packerBox(const char* text) {
    platform::messageBox(text, "XML parser", platform::Buttons::Ok, platform::Icon::Information);
}

// An absent attribute and a text that does not start with a number both read as 0.
int intAttr(const TiXmlElement* e, const char* name) {
    const char* v = e->Attribute(name);
    return v ? std::atoi(v) : 0;
}

float floatAttr(const TiXmlElement* e, const char* name) {
    const char* v = e->Attribute(name);
    return v ? float(std::atof(v)) : 0.0f;
}

}  // namespace

int readObjects2D(const TiXmlElement& section, int layerSideLimit, Objects2DBuilder& build) {
    int layerCount = 0;
    int flashIndex = 0;
    // z and haveZ outlive each object: a z read once stays in force for every later object that
    // names none.
    int z = 0;
    bool haveZ = false;
    float rgb[3] = {0, 0, 0};  // a fader without a color element takes the last one read
    LayerSettings layer;
    double layerBytes = 0;

    for (const TiXmlElement* object = section.FirstChildElement("object"); object;
         object = object->NextSiblingElement("object")) {
        const char* name = object->Attribute("name");
        const char* cls = object->Attribute("class");
        const char* importValue = object->Attribute("import");
        SkinFiles files;
        // Import holds only when the value reads as exactly 1; any other value, or none, means no
        // import.
        files.import = importValue && std::atoi(importValue) == 1;
        files.file = object->Attribute("file");
        // Without import the texture names stay null, and a null name passes the folder check
        // below.
        files.texturefile = files.import ? object->Attribute("texturefile") : nullptr;
        files.texturemaskfile = files.import ? object->Attribute("texturemaskfile") : nullptr;
        // Read before the class check, so even an object skipped for having no class moves z (and,
        // below, the colour) for the objects after it.
        if (const char* zText = object->Attribute("z")) {
            z = std::atoi(zText);
            haveZ = true;
        }
        if (const TiXmlElement* colour = object->FirstChildElement("color")) {
            rgb[0] = floatAttr(colour, "r");
            rgb[1] = floatAttr(colour, "g");
            rgb[2] = floatAttr(colour, "b");
        }
        if (!cls) {
            script::warn(object, "object skipped: it has no class");
            continue;
        }
        if (!name) name = "";
        // The name is still passed on whole; this line only warns.
        if (std::strlen(name) > size_t(FLASH_NAME_MAX))
            script::warn(object, "object name cut to 11 characters", name);
        FaderSpec fader;
        // Points at the reader's own array, which a later colour element overwrites and which ends
        // with the call; a builder that keeps the colour copies the three values.
        fader.rgb = rgb;
        fader.fadein = object->Attribute("fadein");
        fader.fadeout = object->Attribute("fadeout");
        fader.name = name;
        fader.blendfunc = object->Attribute("blendfunc");

        if (std::strcmp(cls, "layer") == 0) {
            // Counted before any check, so layer objects refused below still count, up to
            // LAYER_COUNT.
            if (layerCount < LAYER_COUNT) ++layerCount;
            if (const TiXmlElement* settings = object->FirstChildElement("layer")) {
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
            const int index = z;
            if (index < 0 || index >= LAYER_COUNT) {
                script::warn(object, "layer skipped: its z must lie in 0-33");
                continue;
            }
            // Each side is bounded on its own, and an absent xres or yres reads as 0 and fails
            // here: with a limit of 4096, 4096 x 2048 passes and 5000 x 100 does not.
            if (layer.xres <= 0 || layer.yres <= 0 || layer.xres > layerSideLimit || layer.yres > layerSideLimit) {
                char limit[96];
                std::snprintf(limit, sizeof limit, "%d x %d asked, %d a side at most", layer.xres, layer.yres,
                              layerSideLimit);
                script::warn(object, "layer skipped: its size must be positive and within the limit", limit);
                continue;
            }
            const double bytes = double(layer.xres) * double(layer.yres) * LAYER_BYTES_PER_PIXEL;
            // Tested before adding, so a layer that would cross the bound is refused but a smaller
            // one after it may still fit.
            if (layerBytes + bytes > LAYER_BYTES_MAX) {
                script::warn(object, "layer skipped: all layers together would take over 512 MB");
                continue;
            }
            layerBytes += bytes;
            build.layer(index, name, layer);
        } else if (std::strcmp(cls, "skin") == 0) {
            if (!haveZ) {
                script::warn(object, "skin skipped: it has no z");
                continue;
            }
            if (z < 0 || z >= SKIN_COUNT) {
                script::warn(object, "skin skipped: its z must lie in 0-33");
                continue;
            }
            // Every file a skin names lies inside the show's folder, the one it packs into too.
            if (!script::inShowFolder(object, files.file, "skin skipped") ||
                !script::inShowFolder(object, files.texturefile, "skin skipped") ||
                !script::inShowFolder(object, files.texturemaskfile, "skin skipped"))
                continue;
            if (files.import) {
                if (!files.file) packerBox("engine2D: Fatal Error,No binary Scene2d file supplied!");
                if (!files.texturefile) packerBox("engine2D: Fatal Error, No JPG given, and this is a skinned fader!");
            }
            build.skin(z, fader, files);
        } else if (std::strcmp(cls, "shader") == 0) {
            ShaderObject shader;
            shader.file = files.file;
            // A shader without any z seen so far sits at 0.
            shader.z = haveZ ? z : 0;
            shader.post = intAttr(object, "post") == 1;
            shader.line = object->Row();
            const char* const channels[4] = {"channel0", "channel1", "channel2", "channel3"};
            for (int c = 0; c < 4; ++c) shader.channel[c] = object->Attribute(channels[c]);
            if (!shader.file || !*shader.file) {
                script::warn(object, "shader skipped: it names no file");
                continue;
            }
            if (!script::inShowFolder(object, shader.file, "shader skipped")) continue;
            build.shader(fader, shader);
        } else if (std::strcmp(cls, "flash") == 0) {
            if (flashIndex >= FLASH_COUNT) {
                script::warn(object, "flash skipped: the show holds 16 flashes");
                continue;
            }
            build.flash(flashIndex, fader);
            // Advanced only for flashes handed on, so their indices run 0, 1, 2 without gaps in
            // document order.
            ++flashIndex;
        }
    }
    return layerCount;
}
