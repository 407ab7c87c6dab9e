// A small sprite layer of ten numbered slots, filled from a Z2D scene file; the show uses one
// for its loading picture.
#pragma once

#include <GL/gl.h>
#include <vector>

#include "twod/JpegReader.h"

constexpr int SCENE2D_SLOTS = 10;

struct Sprite2D {
    JpegReader reader;
    std::vector<unsigned char> pixels;
    bool loaded = false;
    bool visible = false;
    int imageWidth = 0, imageHeight = 0;
    int screenWidth = 0, screenHeight = 0;
    float scaleX = 1.0f, scaleY = 1.0f;
    int drawnWidth = 0, drawnHeight = 0;
    int halfWidth = 0, halfHeight = 0;
    bool centred = false;
    int x = 100, y = 0, z = 0;
    int corners[4][2] = {};  // top-left, bottom-left, bottom-right, top-right
    float grey = 0.6f;
    float opacity = 0.0f;
    bool additive = false;
    bool tinted = false;
    bool noLighting = false;

    // Reads the picture at the file's current position p. False when the header cannot be read
    // (slot unchanged) or the picture cannot be decoded whole (the slot is left empty).
    bool loadFromStream(std::FILE* file, long p);
    void setScreenSize(int width, int height);
    void setSize(int width, int height);
    void setPosition(int px, int py, int pz);
};

class Scene2D {
public:
    Scene2D();
    virtual ~Scene2D();

    void init(int screenWidth, int screenHeight);
    void loadSceneFile(const char* fileName);
    void setSlotOpacity(float opacity, int slot);
    void setSlotSize(int width, int height, int slot);
    void setSlotPosition(int x, int y, int z, int slot);
    void draw();

    const Sprite2D& slot(int i) const { return slots_[i]; }
    int loadedCount() const { return loadedCount_; }
    GLuint texture(int i) const { return textures_[i]; }

private:
    int screenWidth_ = 0, screenHeight_ = 0;
    GLuint textures_[SCENE2D_SLOTS] = {};
    Sprite2D slots_[SCENE2D_SLOTS];
    int loadedCount_ = 0;
};
