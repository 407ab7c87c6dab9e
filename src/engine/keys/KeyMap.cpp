// The key names a script may use and the actions its keys may take.
#include "engine/keys/KeyMap.h"

#include <strings.h>

#include <cstring>

#include "engine/ZYL_DemoEngine.h"
#include "platform/Platform.h"
#include "scene3d/zylEngine.h"

using platform::VK_DOWN;
using platform::VK_ESCAPE;
using platform::VK_F1;
using platform::VK_F10;
using platform::VK_F11;
using platform::VK_F12;
using platform::VK_F9;
using platform::VK_HOME;
using platform::VK_LEFT;
using platform::VK_NEXT;
using platform::VK_OEM_MINUS;
using platform::VK_OEM_PLUS;
using platform::VK_PRIOR;
using platform::VK_RIGHT;
using platform::VK_SPACE;
using platform::VK_UP;

// Every key the platform layer reports (Shift and Ctrl are modifiers, not keys).
const KeyName kKeyNames[] = {
    {"A", 'A', nullptr}, {"B", 'B', nullptr}, {"C", 'C', nullptr}, {"D", 'D', nullptr}, {"E", 'E', nullptr},
    {"F", 'F', nullptr}, {"G", 'G', nullptr}, {"H", 'H', nullptr}, {"I", 'I', nullptr}, {"J", 'J', nullptr},
    {"K", 'K', nullptr}, {"L", 'L', nullptr}, {"M", 'M', nullptr}, {"N", 'N', nullptr}, {"O", 'O', nullptr},
    {"P", 'P', nullptr}, {"Q", 'Q', nullptr}, {"R", 'R', nullptr}, {"S", 'S', nullptr}, {"T", 'T', nullptr},
    {"U", 'U', nullptr}, {"V", 'V', nullptr}, {"W", 'W', nullptr}, {"X", 'X', nullptr}, {"Y", 'Y', nullptr},
    {"Z", 'Z', nullptr},
    {"0", '0', nullptr}, {"1", '1', nullptr}, {"2", '2', nullptr}, {"3", '3', nullptr}, {"4", '4', nullptr},
    {"5", '5', nullptr}, {"6", '6', nullptr}, {"7", '7', nullptr}, {"8", '8', nullptr}, {"9", '9', nullptr},
    {"F1", VK_F1, nullptr},     {"F2", VK_F1 + 1, nullptr}, {"F3", VK_F1 + 2, nullptr}, {"F4", VK_F1 + 3, nullptr},
    {"F5", VK_F1 + 4, nullptr}, {"F6", VK_F1 + 5, nullptr}, {"F7", VK_F1 + 6, nullptr}, {"F8", VK_F1 + 7, nullptr},
    {"F9", VK_F9, "reloads the script"},
    {"F10", VK_F10, "is the system's menu key and never reaches the show"},
    {"F11", VK_F11, nullptr},   {"F12", VK_F12, nullptr},
    {"Space", VK_SPACE, nullptr}, {"Left", VK_LEFT, nullptr}, {"Right", VK_RIGHT, nullptr},
    {"Up", VK_UP, nullptr},       {"Down", VK_DOWN, nullptr}, {"PageUp", VK_PRIOR, nullptr},
    {"PageDown", VK_NEXT, nullptr}, {"Minus", VK_OEM_MINUS, nullptr}, {"Equals", VK_OEM_PLUS, nullptr},
    {"Home", VK_HOME, "restarts the show"},
    {"Escape", VK_ESCAPE, "ends the show"},
};
// The header declares the array without a bound, so other files use this count.
const int kKeyNameCount = int(sizeof kKeyNames / sizeof kKeyNames[0]);

namespace {

// Same 0..1 clamp as in the built-in keys. For example, 0.0005 - 0.001 gives 0.0.
float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// The current layer, falling back to layer 0 when currentLayer is out of range, so radial, blur
// and strength never reach past the layers array.
FlashObject& currentLayer(DemoEngine& d) { return d.layers[d.currentLayer < LAYER_COUNT ? d.currentLayer : 0]; }

void actScene(DemoEngine& d, const ScriptKey& k) { chooseScene(d, k.target); }
void actCamera(DemoEngine& d, const ScriptKey& k) { chooseCamera(d, k.target); }
// Unlike the built-in Ctrl+Q row, which only enables the camera hit, hitcam first makes the row's
// camera the chosen one.
void actHitCamera(DemoEngine& d, const ScriptKey& k) {
    chooseCamera(d, k.target);
    zylEnableCameraHit();
}
void actRegion(DemoEngine&, const ScriptKey& k) { zylEnableAnimRegion(k.target); }
void actEmitter(DemoEngine& d, const ScriptKey& k) {
    d.emitterOn = !d.emitterOn;
    zylEnableEmitter(k.target, d.emitterOn ? 1 : 0);
}
// slot was set when the row was read (readKeyMap looks up 2D targets among the engine's objects);
// it is used here without another check.
void actFlash(DemoEngine& d, const ScriptKey& k) {
    d.flashes[k.slot].start();
    d.flashOn[k.slot] = true;
}
void actSkin(DemoEngine& d, const ScriptKey& k) { startKeyedSkin(d, k.slot); }
void actSkinToggle(DemoEngine& d, const ScriptKey& k) { toggleKeyedSkin(d, k.slot); }
void actLayer(DemoEngine& d, const ScriptKey& k) {
    d.layers[k.slot].toggleLayer();
    d.layers[k.slot].start();
    d.currentLayer = uint8_t(k.slot);
}
// Starts the fader at the row's slot among the shader layers.
void actShader(DemoEngine& d, const ScriptKey& k) { d.shaderLayers.fader(k.slot).start(); }
// A toggle, unlike the built-in rows, which set the layered mode from n.
void actLayered(DemoEngine& d, const ScriptKey&) { d.renderToTexture = !d.renderToTexture; }
void actGlow(DemoEngine& d, const ScriptKey&) { d.glowOn = !d.glowOn; }
void actRadial(DemoEngine& d, const ScriptKey&) {
    d.radialOn = !d.radialOn;
    // The current layer's target follows the flipped flag, as in the built-in radialPresetOn.
    currentLayer(d).renderTarget().setRadialEnabled(d.radialOn);
}
void actBlur(DemoEngine& d, const ScriptKey& k) {
    // amount is the row's step; its sign picks the direction. These actions repeat, so a held key
    // adds it on every pass.
    d.fadeBlur = clamp01(d.fadeBlur + k.amount);
    currentLayer(d).renderTarget().setFade(d.fadeBlur, d.fadeStrength);
}
void actStrength(DemoEngine& d, const ScriptKey& k) {
    d.fadeStrength = clamp01(d.fadeStrength + k.amount);
    currentLayer(d).renderTarget().setFade(d.fadeBlur, d.fadeStrength);
}

}  // namespace

// Switches act once a press; the blur and strength steps go on while the key is held.
const KeyAction kKeyActions[] = {
    {"scene", KeyTarget::Scene, false, 0, actScene},
    {"camera", KeyTarget::Camera, false, 0, actCamera},
    {"hitcam", KeyTarget::Camera, false, 0, actHitCamera},
    {"region", KeyTarget::Region, false, 0, actRegion},
    {"emitter", KeyTarget::Emitter, false, 0, actEmitter},
    {"flash", KeyTarget::Flash, false, 0, actFlash},
    {"skin", KeyTarget::Skin, false, 0, actSkin},
    {"skintoggle", KeyTarget::Skin, false, 0, actSkinToggle},
    {"layer", KeyTarget::Layer, false, 0, actLayer},
    {"shader", KeyTarget::Shader, false, 0, actShader},
    {"layered", KeyTarget::None, false, 0, actLayered},
    {"glow", KeyTarget::None, false, 0, actGlow},
    {"radial", KeyTarget::None, false, 0, actRadial},
    {"blur", KeyTarget::None, true, 0.001f, actBlur},
    {"strength", KeyTarget::None, true, 0.001f, actStrength},
};
const int kKeyActionCount = int(sizeof kKeyActions / sizeof kKeyActions[0]);

// Modifier prefixes may come in either order, each at most once. "Ctrl+Shift+q" gives Q with both
// modifiers. "Shift+Shift+Q" leaves "Shift+Q" to match and returns null with shift already set.
// Reserved keys are returned like any other, with their reason in the row.
const KeyName* parseKeyName(const char* text, bool& shift, bool& ctrl) {
    shift = ctrl = false;
    if (!text) return nullptr;
    for (;;) {
        if (strncasecmp(text, "Shift+", 6) == 0 && !shift) {
            shift = true;
            text += 6;
        } else if (strncasecmp(text, "Ctrl+", 5) == 0 && !ctrl) {
            ctrl = true;
            text += 5;
        } else {
            break;
        }
    }
    for (const KeyName& k : kKeyNames)
        if (strcasecmp(k.name, text) == 0) return &k;
    return nullptr;
}

// Action names match case-sensitively, unlike key names; a null name gives -1.
int findKeyAction(const char* name) {
    for (int i = 0; name && i < kKeyActionCount; ++i)
        if (std::strcmp(kKeyActions[i].name, name) == 0) return i;
    return -1;
}

// The lengths follow the fields that keep the name: scene names in the layers, 2D names in the
// objects, and everything else in ScriptKey::target.
int targetLongest(KeyTarget target) {
    switch (target) {
        case KeyTarget::Scene: return SCENE_NAME_MAX;     // the layers keep scene names this long
        case KeyTarget::Flash:
        case KeyTarget::Skin:
        case KeyTarget::Layer:
        case KeyTarget::Shader: return FLASH_NAME_MAX;
        default: return KEY_TARGET_MAX;
    }
}

// Words for messages; None and any unnamed kind read as "nothing".
const char* targetKindName(KeyTarget target) {
    switch (target) {
        case KeyTarget::Scene: return "scene";
        case KeyTarget::Camera: return "camera";
        case KeyTarget::Region: return "animation region";
        case KeyTarget::Emitter: return "emitter";
        case KeyTarget::Flash: return "flash";
        case KeyTarget::Skin: return "skin";
        case KeyTarget::Layer: return "layer";
        case KeyTarget::Shader: return "shader layer";
        default: return "nothing";
    }
}

void startKeyedSkin(DemoEngine& d, int slot) {
    d.skins[slot].start();
    d.skinOn[slot] = true;
    // skinKeyed marks the skin as started by a key rather than by the timeline.
    d.skinKeyed[slot] = true;
}

void toggleKeyedSkin(DemoEngine& d, int slot) {
    // A skin that is on is switched off and cleared. skinKeyed stays set.
    if (d.skinOn[slot]) {
        d.skinOn[slot] = false;
        d.skins[slot].clear();
        return;
    }
    // startToStay holds the skin at full alpha until the next toggle clears it.
    d.skins[slot].startToStay();
    d.skinOn[slot] = true;
    d.skinKeyed[slot] = true;
}

void chooseScene(DemoEngine& d, const char* scene) {
    // In the layered mode the current layer shows the scene; the glow layer always follows it,
    // whatever the mode.
    if (d.renderToTexture) currentLayer(d).setSceneName(scene);
    d.layers[GLOW_LAYER].setSceneName(scene);
    zylEnableScene(scene);
    // Runs after zylEnableScene, so the scene engine already reports the camera in use for the new
    // scene. The current layer is passed only in the layered mode.
    followSceneCamera(d, d.renderToTexture ? &currentLayer(d) : nullptr);
}

const char* cameraOnScreen(const DemoEngine& d) {
    // Also checks whether zylCameraInUse exists; when it does not, the glow layer's camera name is
    // used even in the direct mode.
    if (d.renderToTexture || !zylCameraInUse) return d.layers[GLOW_LAYER].cameraName();
    const char* camera = zylCameraInUse();
    // An empty or null answer means the scene is drawn through its own view.
    return camera && *camera ? camera : "(the scene's own view)";
}

const char* followSceneCamera(DemoEngine& d, FlashObject* layer) {
    const char* camera = zylCameraInUse ? zylCameraInUse() : nullptr;
    // Nothing is renamed when the engine reports no camera, so the layers keep their earlier
    // camera names.
    if (!camera || !*camera) return nullptr;   // no camera: the scene's default view
    if (layer) layer->setCameraName(camera);
    d.layers[GLOW_LAYER].setCameraName(camera);
    zylSetActiveCamera(camera);
    return camera;
}

void chooseCamera(DemoEngine& d, const char* camera) {
    // The name is passed on as given: the layers and the scene engine all get the same camera.
    if (d.renderToTexture) currentLayer(d).setCameraName(camera);
    d.layers[GLOW_LAYER].setCameraName(camera);
    zylSetActiveCamera(camera);
}
