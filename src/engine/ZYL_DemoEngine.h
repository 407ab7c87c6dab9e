// The show's central object: the music, the timeline, the greetings, the fixed arrays of 2D
// objects and the settings read from the project script. One instance, with static storage.
#pragma once

#include <cstdint>

#include "sound/ZYL_SoundSys.h"
#include "text/GreetingsScroller.h"
#include "timeline/ZYL_Events.h"
#include "twod/ZYL_2D_Flash.h"

constexpr int FLASH_COUNT = 16;
constexpr int SKIN_COUNT = 34;
constexpr int LAYER_COUNT = 34;
constexpr int GLOW_LAYER = 31;
constexpr int DEMO_NAME_MAX = 31;
constexpr int MUSIC_FILE_MAX = 63;
constexpr int LAST_NAME_MAX = 15;   // lastScene and lastCamera, without the terminator

class DemoEngine {
public:
    DemoEngine();
    virtual ~DemoEngine();

    void initialise(float width, float height, int depth);
    void setLoop(bool on);
    void shutdown();

    // Project script header and integrity check
    bool verifyScript(const char* fileName, uint32_t expected);
    void loadProjectHeader(const char* fileName);

    // Script loaders
    void loadEffectList(const char* fileName);
    void loadObjects2D(const char* fileName);
    // Packs a base JPEG (and an optional mask) into a Z2D skin file. The old file is replaced
    // only when packing succeeded. Returns whether it did.
    bool packLayerFile(const char* packedFile, const char* baseJpeg, const char* maskJpeg);

    // Frame, tick, events, keys
    void render();
    void drawObjects2D(uint8_t from, uint8_t to);
    void update();
    bool checkMusicEnd();
    void startMusic(unsigned offset);
    void stopMusic();
    void playEvents();
    void handleKeys(const bool* keys);

    // Members, in declaration order
    bool musicIsStream = false;
    bool musicIsModule = false;
    char musicFile[MUSIC_FILE_MAX + 1] = {};
    bool loadActions = false;
    bool playActions = false;
    bool interactive = false;
    MusicPlayer music;
    EventList events;
    float fadeBlur = 0, fadeStrength = 0;
    bool emitterOn = false;
    float screenWidth = 0, screenHeight = 0;
    char lastCamera[LAST_NAME_MAX + 1] = {};
    char lastScene[LAST_NAME_MAX + 1] = {};
    GreetingsScroller scroller;
    char demoName[DEMO_NAME_MAX + 1] = {};
    float startTime = 0;
    bool radialOn = false;
    int tickRate = 0;
    FlashObject flashes[FLASH_COUNT];
    FlashObject skins[SKIN_COUNT];
    FlashObject layers[LAYER_COUNT];
    int layerCount = 0;
    bool flashOn[SKIN_COUNT] = {};
    bool skinOn[SKIN_COUNT] = {};
    float viewY = 0;
    float viewHeight = 0;
    uint8_t currentLayer = 0;
    bool glowOn = false;
    bool renderToTexture = false;
};
