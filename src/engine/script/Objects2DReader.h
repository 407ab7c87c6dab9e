// Reading the script's engine2D section, apart from making its objects: the reader checks every
// object and hands the ones that stand to a builder, in document order. The show's builder makes
// faders, skins and layers (GL textures and render targets); the fuzzing harness only reads.
#pragma once

#include <tinyxml.h>

// A layer object's settings; a layer object without a <layer> element reuses the last one read.
struct LayerSettings {
    bool known = false;
    int xres = 0, yres = 0;
    unsigned a = 0, b = 0, c = 0, d = 0;
    float blur = 0, strength = 0;
};

// What a flash and a skin share; the texts are the script's attributes (null when absent).
struct FaderSpec {
    const float* rgb = nullptr;  // the colour: the object's, or the last one read
    const char* fadein = nullptr;
    const char* fadeout = nullptr;
    const char* name = "";
    const char* blendfunc = nullptr;
};

// A skin's files: a packed Z2D skin file, or JPEGs to pack into it first (import="1").
struct SkinFiles {
    bool import = false;
    const char* file = nullptr;
    const char* texturefile = nullptr;
    const char* texturemaskfile = nullptr;
};

// A shader layer's own attributes (class="shader"); the texts are the script's (null when absent).
struct ShaderObject {
    const char* file = nullptr;    // inside the show's folder
    int z = 0;
    bool post = false;
    const char* channel[4] = {nullptr, nullptr, nullptr, nullptr};
    int line = 0;
};

class Objects2DBuilder {
public:
    virtual ~Objects2DBuilder() = default;
    // index lies in 0..LAYER_COUNT-1 and the size within the limit the reader was given.
    virtual void layer(int index, const char* name, const LayerSettings& settings) = 0;
    // index lies in 0..SKIN_COUNT-1; the files named lie inside the show's folder.
    virtual void skin(int index, const FaderSpec& fader, const SkinFiles& files) = 0;
    // index lies in 0..FLASH_COUNT-1.
    virtual void flash(int index, const FaderSpec& fader) = 0;
    // A shader layer, in document order.
    virtual void shader(const FaderSpec& fader, const ShaderObject& shader) {}
};

// Reads the objects of `section`, a layer's side bounded by `layerSideLimit`; problems go to
// standard error naming the line. Returns the number of layer objects (at most LAYER_COUNT),
// which the render loop walks.
int readObjects2D(const TiXmlElement& section, int layerSideLimit, Objects2DBuilder& build);
