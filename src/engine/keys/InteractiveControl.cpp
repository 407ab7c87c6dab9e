// Live direction of the show from the keyboard. The key table is data: every pass walks it from
// top to bottom and carries out each row whose key is down and whose modifiers match, so a held
// key repeats its row on every pass (stored performances rely on held keys repeating), except
// the rows marked to act once a press. A script's own key map (engine/KeyMap.h) takes the place
// of the table but for Home and F9.
#include "engine/keys/KeyMap.h"
#include "engine/ZYL_DemoEngine.h"
#include "platform/Log.h"
#include "platform/Platform.h"
#include "scene3d/zylEngine.h"

namespace {

using platform::VK_F11;
using platform::VK_F12;
using platform::VK_F9;
using platform::VK_HOME;

enum Mod : uint8_t { ANY, UP, DOWN };

enum class Act : uint8_t {
    Restart,          // stop, wait a second, start again and reload the effect list
    Reload,           // re-read the 2D objects, the scene engine's script and the effect list
    FrameSpeed,       // zylSetFrameSpeed(text, n)
    FrameHoop,        // zylSetFrameHoop(text, n)
    SwitchLayer,      // layer n: toggle, start, make current
    SetRenderToTexture,
    SetGlow,
    InvertGlow,
    SetRadial,
    InvertRadial,
    Scene,            // tick rate n (when not 0), then the scene on screen becomes text
    Camera,           // the camera on screen becomes text
    CameraHit,
    AnimRegion,
    StartSkin,
    ToggleSkin,
    StartFlash,
    Blur,             // fadeBlur += a, kept in 0..1
    Strength,         // fadeStrength += a, kept in 0..1
    RadialPreset,     // setRadialTrail(a, b, n), then invert radialOn
    RadialPresetOn,   // the same, then switch the trail with radialOn
    Emitter,          // invert emitterOn, zylEnableEmitter(text, emitterOn)
};

struct KeyRow {
    int key;
    Mod shift;
    Mod ctrl;
    Act act;
    const char* text;
    int n;
    float a;
    float b;
    bool once = false;   // acts when the key goes down, not on every pass while it is held
};

const KeyRow kKeyTable[] = {
    {VK_HOME, UP, ANY, Act::Restart, nullptr, 0, 0, 0, true},
    {'H', UP, DOWN, Act::FrameSpeed, "pepe", 4, 0, 0},
    {'J', UP, DOWN, Act::FrameSpeed, "pepe", 1, 0, 0},
    {'K', UP, DOWN, Act::FrameHoop, "pepe", 5, 0, 0},
    {'L', UP, DOWN, Act::FrameHoop, "pepe", 10, 0, 0},
    {'K', UP, UP, Act::SwitchLayer, nullptr, 0, 0, 0},
    {'M', UP, UP, Act::SwitchLayer, nullptr, 1, 0, 0},
    {'L', UP, UP, Act::SetRenderToTexture, nullptr, 1, 0, 0},
    {'L', DOWN, UP, Act::SetRenderToTexture, nullptr, 0, 0, 0},
    {VK_F11, DOWN, ANY, Act::SetGlow, nullptr, 1, 0, 0},
    {VK_F12, DOWN, ANY, Act::SetGlow, nullptr, 0, 0, 0},
    {'P', UP, UP, Act::SetRadial, nullptr, 0, 0, 0},
    {'P', DOWN, UP, Act::SetRadial, nullptr, 1, 0, 0},
    {'1', UP, ANY, Act::Scene, "arbol", 25, 0, 0},
    {'2', UP, ANY, Act::Scene, "TEST002", 35, 0, 0},
    {'3', UP, ANY, Act::Scene, "TEST003", 35, 0, 0},
    {'4', UP, ANY, Act::Scene, "TEST004", 35, 0, 0},
    {'5', UP, ANY, Act::Scene, "TEST005", 35, 0, 0},
    {'6', UP, ANY, Act::Scene, "TEST006", 35, 0, 0},
    {'1', DOWN, ANY, Act::Scene, "TEST008", 0, 0, 0},
    {'2', DOWN, ANY, Act::Scene, "TEST009", 0, 0, 0},
    {'3', DOWN, ANY, Act::Scene, "TEST010", 30, 0, 0},
    {'4', DOWN, ANY, Act::Scene, "TEST011", 30, 0, 0},
    {'5', DOWN, ANY, Act::Scene, "TEST012", 30, 0, 0},
    {'6', DOWN, ANY, Act::Scene, "TEST013", 30, 0, 0},
    {'Z', UP, ANY, Act::StartSkin, nullptr, 0, 0, 0},
    {'Z', DOWN, ANY, Act::ToggleSkin, nullptr, 12, 0, 0},
    {'X', UP, ANY, Act::Camera, "paseante", 0, 0, 0},
    {'X', DOWN, ANY, Act::ToggleSkin, nullptr, 13, 0, 0},
    {'C', UP, ANY, Act::StartSkin, nullptr, 7, 0, 0},
    {'C', DOWN, ANY, Act::StartSkin, nullptr, 14, 0, 0},
    {'V', UP, ANY, Act::StartSkin, nullptr, 8, 0, 0},
    {'V', DOWN, ANY, Act::StartSkin, nullptr, 15, 0, 0},
    {'B', UP, ANY, Act::StartSkin, nullptr, 9, 0, 0},
    {'B', DOWN, ANY, Act::StartSkin, nullptr, 16, 0, 0},
    {'N', UP, ANY, Act::SwitchLayer, nullptr, 2, 0, 0},
    {'J', UP, UP, Act::SwitchLayer, nullptr, 3, 0, 0},
    {'N', DOWN, ANY, Act::InvertGlow, nullptr, 0, 0, 0},
    {'7', DOWN, ANY, Act::Scene, "TEST008", 35, 0, 0},
    {'8', DOWN, ANY, Act::Scene, "TEST009", 35, 0, 0},
    {'7', UP, ANY, Act::Scene, "TEST007", 35, 0, 0},
    {'Q', UP, ANY, Act::Camera, "Camera01", 0, 0, 0},
    {'Q', DOWN, UP, Act::CameraHit, nullptr, 0, 0, 0},
    {'W', UP, UP, Act::Camera, "Camera02", 0, 0, 0},
    {'E', UP, UP, Act::Camera, "Camera03", 0, 0, 0},
    {'R', UP, UP, Act::Camera, "Camera04", 0, 0, 0},
    {'T', UP, UP, Act::Camera, "Camera05", 0, 0, 0},
    {'Y', UP, UP, Act::Camera, "Camera06", 0, 0, 0},
    {'U', UP, UP, Act::Camera, "Camera07", 0, 0, 0},
    {'I', UP, UP, Act::Camera, "Camera08", 0, 0, 0},
    {'W', DOWN, ANY, Act::AnimRegion, "region1", 0, 0, 0},
    {'E', DOWN, ANY, Act::AnimRegion, "region2", 0, 0, 0},
    {'R', DOWN, ANY, Act::AnimRegion, "region3", 0, 0, 0},
    {'W', UP, DOWN, Act::AnimRegion, "region4", 0, 0, 0},
    {'E', ANY, DOWN, Act::AnimRegion, "region5", 0, 0, 0},
    {'R', ANY, DOWN, Act::AnimRegion, "region6", 0, 0, 0},
    {'T', DOWN, UP, Act::Blur, nullptr, 0, -0.001f, 0},
    {'Y', DOWN, UP, Act::Blur, nullptr, 0, 0.001f, 0},
    {'U', DOWN, UP, Act::Strength, nullptr, 0, -0.001f, 0},
    {'I', DOWN, UP, Act::Strength, nullptr, 0, 0.001f, 0},
    {'O', DOWN, UP, Act::RadialPresetOn, nullptr, 4, 0.6f, 0.1f},
    {'P', UP, DOWN, Act::RadialPreset, nullptr, 6, 0.2f, 0.02f},
    {'O', UP, DOWN, Act::RadialPreset, nullptr, 9, 0.8f, 0.01f},
    {'O', UP, UP, Act::Emitter, "Box01", 0, 0, 0},
    {'I', UP, DOWN, Act::RadialPreset, nullptr, 8, 0.8f, 0.09f},
    {'U', UP, DOWN, Act::RadialPreset, nullptr, 8, 0.2f, 0.04f},
    {'Y', UP, DOWN, Act::RadialPreset, nullptr, 4, 0.1f, 0.09f},
    {'T', UP, DOWN, Act::InvertRadial, nullptr, 0, 0, 0},
    {'0', DOWN, ANY, Act::SetRadial, nullptr, 1, 0, 0},
    {'F', UP, ANY, Act::StartFlash, nullptr, 0, 0, 0},
    {'G', UP, ANY, Act::StartFlash, nullptr, 1, 0, 0},
    {'H', UP, UP, Act::StartFlash, nullptr, 2, 0, 0},
    {'J', UP, UP, Act::StartFlash, nullptr, 3, 0, 0},
    {VK_F9, UP, ANY, Act::Reload, nullptr, 0, 0, 0, true},
};

bool matches(Mod m, bool down) { return m == ANY || (m == DOWN) == down; }

float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// With a script's key map, only the rows that restart and reload the show stay from the table.
bool keptBesideAKeyMap(const KeyRow& row) { return row.act == Act::Restart || row.act == Act::Reload; }

}  // namespace

void DemoEngine::restartShow() {
    stopMusic();
    platform::waitResponsive(1000);
    loadEffectList(scriptFile);
    startMusic(0);   // positions the show at its start time
}

void DemoEngine::handleKeys(const bool* keys, const bool* pressed) {
    if (!interactive || !keys) return;
    const bool shift = keys[platform::VK_SHIFT];
    const bool ctrl = keys[platform::VK_CONTROL];

    const bool scriptKeys = keyMap.present;
    for (const KeyRow& row : kKeyTable) {
        if (scriptKeys && !keptBesideAKeyMap(row)) continue;
        if (!keys[row.key] || !matches(row.shift, shift) || !matches(row.ctrl, ctrl)) continue;
        if (row.once && (pressed ? !pressed[row.key] : keysBefore[row.key])) continue;
        FlashObject& layer = layers[currentLayer < LAYER_COUNT ? currentLayer : 0];
        RenderTarget& target = layer.renderTarget();

        switch (row.act) {
            case Act::Restart: restartShow(); break;
            case Act::Reload: reloadShow(); break;
            case Act::FrameSpeed: zylSetFrameSpeed(row.text, row.n); break;
            case Act::FrameHoop: zylSetFrameHoop(row.text, row.n); break;
            case Act::SwitchLayer:
                layers[row.n].toggleLayer();
                layers[row.n].start();
                currentLayer = uint8_t(row.n);
                break;
            case Act::SetRenderToTexture: renderToTexture = row.n != 0; break;
            case Act::SetGlow: glowOn = row.n != 0; break;
            case Act::InvertGlow: glowOn = !glowOn; break;
            case Act::SetRadial: radialOn = row.n != 0; break;
            case Act::InvertRadial: radialOn = !radialOn; break;
            case Act::Scene:
                if (row.n) tickRate = row.n;
                chooseScene(*this, row.text);
                break;
            case Act::Camera: chooseCamera(*this, row.text); break;
            case Act::CameraHit: zylEnableCameraHit(); break;
            case Act::AnimRegion: zylEnableAnimRegion(row.text); break;
            case Act::StartSkin: startKeyedSkin(*this, row.n); break;
            case Act::ToggleSkin: toggleKeyedSkin(*this, row.n); break;
            case Act::StartFlash:
                flashes[row.n].start();
                flashOn[row.n] = true;
                break;
            case Act::Blur:
                fadeBlur = clamp01(fadeBlur + row.a);
                target.setFade(fadeBlur, fadeStrength);
                break;
            case Act::Strength:
                fadeStrength = clamp01(fadeStrength + row.a);
                target.setFade(fadeBlur, fadeStrength);
                break;
            case Act::RadialPreset:
                target.setRadialTrail(row.a, row.b, row.n, 0.0f);
                radialOn = !radialOn;
                break;
            case Act::RadialPresetOn:
                target.setRadialTrail(row.a, row.b, row.n, 0.0f);
                radialOn = !radialOn;
                target.setRadialEnabled(radialOn);
                break;
            case Act::Emitter:
                emitterOn = !emitterOn;
                zylEnableEmitter(row.text, emitterOn ? 1 : 0);
                break;
        }
    }
    // The script's rows: modifiers exactly as named; switches once a press.
    for (int i = 0; scriptKeys && i < keyMap.count; ++i) {
        const ScriptKey& row = keyMap.rows[i];
        const KeyAction& action = kKeyActions[row.action];
        if (!keys[row.key] || row.shift != shift || row.ctrl != ctrl) continue;
        if (!action.repeats && (pressed ? !pressed[row.key] : keysBefore[row.key])) continue;
        action.act(*this, row);
    }
    for (int k = 0; k < 256; ++k) keysBefore[k] = keys[k];
}
