// The engine object: construction, set-up with the scene engine, the one load path, shutdown.
#include "engine/ZYL_DemoEngine.h"

#include <thread>

#include "engine/script/ScriptCopy.h"
#include "platform/Log.h"
#include "platform/StartupTimes.h"
#include "scene3d/zylEngine.h"

DemoEngine::DemoEngine() {
    events.rewind();
    tickRate = 20;
}

DemoEngine::~DemoEngine() = default;

void DemoEngine::initialise(float width, float height, int /*depth*/) {
    screenWidth = width;
    screenHeight = height;
    viewY = 0;
    viewHeight = height;
    emitterOn = true;
    // 120 while loading, 30 once loaded, 90 when the music runs: stored shows were timed with
    // these rates, odd as the first two look.
    tickRate = 120;
    scroller.createFont();
    // The text is laid out in the show's 800 x 600 units, so it scales with a picture of
    // another size as everything else does.
    scroller.setFontExtent(800, 600);
    for (int i = 0; i < 10; ++i) flashOn[i] = false;
    for (int i = 0; i < 32; ++i) skinOn[i] = false;
    radialOn = false;
    layerCount = 0;
    currentLayer = 2;
    renderToTexture = false;
    glowOn = false;
}

bool DemoEngine::loadShow(const script::Copy& copy, const std::function<bool()>& afterHeader) {
    using startup_times::Span;
    using startup_times::Stage;
    ++showsLoaded;
    warmUpQueue.clear();   // its scene names belong to the show being replaced
    {
        Span script(Stage::Script);
        loadProjectHeader(copy.doc);
        if (startTimeAsked) startTime = *startTimeAsked;
        loadTracks(copy.doc);
    }
    if (afterHeader) {
        // The scene engine reads its section (meshes built, models imported; no GL) on a thread
        // of its own while this one opens the window and its context; nothing else calls it
        // meanwhile.
        {
            Span meshes(Stage::SceneMeshes);
            zylInitFrameWork();
            zylSetInterActive(interactive ? 1 : 0);
        }
        std::thread scenes([&] {
            const startup_times::ThreadSpan beside(Stage::SceneMeshes);
            loadScenes(copy.bytes);
        });
        const bool opened = afterHeader();
        scenes.join();
        if (!opened) return false;
    } else {
        Span meshes(Stage::SceneMeshes);
        zylSetInterActive(interactive ? 1 : 0);
        loadScenes(copy.bytes);
    }
    {
        Span script(Stage::Script);   // JPEGs and layers are counted apart
        loadObjects2D(copy.doc);
        rememberStartState();
        fitObjectsToPicture();
        loadGreetingsAndKeys(copy.doc);
        loadControls(copy.doc);
    }
    {
        Span meshes(Stage::SceneMeshes);
        zylPreCacheAll();
    }
    Span script(Stage::Script);
    loadEffectList(copy.doc);   // starts the list over (rewinding it now would unset what it read)
    bindTracks();               // every track, whichever section added it
    return true;
}

void DemoEngine::fitObjectsToPicture() {
    // Cleared before and after loading the objects, as stored shows have always seen it.
    for (int i = 0; i < 10; ++i) flashOn[i] = false;
    for (int i = 0; i < 32; ++i) skinOn[i] = false;
    for (FlashObject& f : flashes) f.setRect(0, viewY, screenWidth, viewHeight);
    for (FlashObject& s : skins) s.setRect(0, viewY, screenWidth, viewHeight);
    for (FlashObject& l : layers) l.renderTarget().setViewport(0, viewY, screenWidth, viewHeight);
}

void DemoEngine::reloadShow() {
    // Read once and checked, every section loaded from that one copy: a broken or half-saved
    // script leaves the show running as it was.
    script::Copy copy;
    std::string error;
    if (!script::readCopy(scriptFile, copy, error)) {
        platform::warn("reload", "%s; the show goes on as it was", error.c_str());
        return;
    }
    music.free();   // the header may name other music, or none
    loadShow(copy);
    startMusic(0);
}

void DemoEngine::loadMusic(unsigned offset) { music.loadAndPlay(musicKind, musicFile, offset); }

void DemoEngine::loadScenes(const std::string& scriptText) {
    if (zylParseXMLText)
        zylParseXMLText(scriptFile, scriptText.data(), scriptText.size());
    else
        zylParseXMLScript(scriptFile);
}

void DemoEngine::setLoop(bool on) { music.looping = on; }

void DemoEngine::shutdown() {
    stopMusic();
    shaderLayers.release();
    zylKill();
}
