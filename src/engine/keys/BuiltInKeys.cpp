// The built-in keys and what each of their actions does.
#include "engine/keys/BuiltInKeys.h"

#include <iterator>

#include "engine/ZYL_DemoEngine.h"
#include "platform/Platform.h"
#include "scene3d/zylEngine.h"

namespace {

using platform::VK_F11;
using platform::VK_F12;
using platform::VK_F9;
using platform::VK_HOME;

// Pins a stepped fade value to 0..1. For example, 0.9995 + 0.001 gives 1.0 and 0.0 - 0.001 gives
// 0.0, so a held step key stops at either end instead of running past it.
float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// The render target of the current layer. A currentLayer at or past LAYER_COUNT falls back to
// layer 0, so the blur, strength and radial keys never index past the layers array.
RenderTarget& currentTarget(DemoEngine& d) {
    return d.layers[d.currentLayer < LAYER_COUNT ? d.currentLayer : 0].renderTarget();
}

// Stop, wait a second, start again and reload the effect list.
void restart(DemoEngine& d, const BuiltInKey&) { d.restartShow(); }
// Re-read the 2D objects, the scene engine's script and the effect list.
void reload(DemoEngine& d, const BuiltInKey&) { d.reloadShow(); }
// The row's text and n go straight to the scene engine. The action reaches None, so reachOf
// reports no name for these rows even though they carry text.
void frameSpeed(DemoEngine&, const BuiltInKey& k) { zylSetFrameSpeed(k.text, k.n); }
void frameHoop(DemoEngine&, const BuiltInKey& k) { zylSetFrameHoop(k.text, k.n); }
// Layer n: toggle, start, make current.
void switchLayer(DemoEngine& d, const BuiltInKey& k) {
    d.layers[k.n].toggleLayer();
    d.layers[k.n].start();
    // The layer becomes current only after it has started. Later blur, strength and radial keys,
    // and chooseScene in the layered mode, then act on this layer.
    d.currentLayer = uint8_t(k.n);
}
// Any nonzero n turns the layered mode on and 0 turns it off: the 'L' rows pass 1 without Shift
// and 0 with it.
void setLayered(DemoEngine& d, const BuiltInKey& k) { d.renderToTexture = k.n != 0; }
// F11 (n 1) sets the glow and F12 (n 0) clears it, whatever the Ctrl state.
void setGlow(DemoEngine& d, const BuiltInKey& k) { d.glowOn = k.n != 0; }
// The action is not once, so a held Shift+N flips glowOn on every pass, not once a press.
void invertGlow(DemoEngine& d, const BuiltInKey&) { d.glowOn = !d.glowOn; }
void setRadial(DemoEngine& d, const BuiltInKey& k) { d.radialOn = k.n != 0; }
void invertRadial(DemoEngine& d, const BuiltInKey&) { d.radialOn = !d.radialOn; }
// The tick rate n (when not 0), then the scene on screen becomes text.
void scene(DemoEngine& d, const BuiltInKey& k) {
    // A tick rate of 0 keeps the current one, so the Shift+1 and Shift+2 rows (n 0) change only
    // the scene.
    if (k.n) d.tickRate = k.n;
    // chooseScene also renames the glow layer's scene and makes the scene's own camera the chosen
    // one.
    chooseScene(d, k.text);
}
void camera(DemoEngine& d, const BuiltInKey& k) { chooseCamera(d, k.text); }
void cameraHit(DemoEngine&, const BuiltInKey&) { zylEnableCameraHit(); }
void animRegion(DemoEngine&, const BuiltInKey& k) { zylEnableAnimRegion(k.text); }
void startSkin(DemoEngine& d, const BuiltInKey& k) { startKeyedSkin(d, k.n); }
void toggleSkin(DemoEngine& d, const BuiltInKey& k) { toggleKeyedSkin(d, k.n); }
void startFlash(DemoEngine& d, const BuiltInKey& k) {
    // n is the flash slot; everyRowComplete has already held it inside 0..FLASH_COUNT-1 at compile
    // time.
    d.flashes[k.n].start();
    d.flashOn[k.n] = true;
}
// The current layer's trail blur and strength, stepped by a and kept in 0..1.
void blur(DemoEngine& d, const BuiltInKey& k) {
    // Each pass while Shift+T or Shift+Y is held adds a (-0.001 or +0.001), so 100 passes move the
    // blur by 0.1. The result goes to the current layer together with the unchanged strength.
    d.fadeBlur = clamp01(d.fadeBlur + k.a);
    currentTarget(d).setFade(d.fadeBlur, d.fadeStrength);
}
void strength(DemoEngine& d, const BuiltInKey& k) {
    // Steps the strength the same way with Shift+U and Shift+I, then sends both values again,
    // since setFade takes the pair.
    d.fadeStrength = clamp01(d.fadeStrength + k.a);
    currentTarget(d).setFade(d.fadeBlur, d.fadeStrength);
}
// setRadialTrail(a, b, n) on the current layer, then invert radialOn; the "on" preset also
// switches the trail with it.
void radialPreset(DemoEngine& d, const BuiltInKey& k) {
    // The row's a, b and n fill the first three arguments; for the Ctrl+O row that is
    // setRadialTrail(0.8, 0.01, 9, 0). The target's radial switch is not touched here, only the
    // radialOn flag.
    currentTarget(d).setRadialTrail(k.a, k.b, k.n, 0.0f);
    d.radialOn = !d.radialOn;
}
void radialPresetOn(DemoEngine& d, const BuiltInKey& k) {
    RenderTarget& target = currentTarget(d);
    target.setRadialTrail(k.a, k.b, k.n, 0.0f);
    d.radialOn = !d.radialOn;
    // The target's switch follows the flag just flipped, so after Shift+O (setRadialTrail(0.6,
    // 0.1, 4, 0)) the trail and radialOn agree.
    target.setRadialEnabled(d.radialOn);
}
void emitter(DemoEngine& d, const BuiltInKey& k) {
    // emitterOn is one flag shared by every emitter key, built-in or script (actEmitter flips the
    // same field). Each press flips it and passes the new state to the emitter the row names.
    d.emitterOn = !d.emitterOn;
    zylEnableEmitter(k.text, d.emitterOn ? 1 : 0);
}

// Marks an action whose slot comes from each row's n; slotOf resolves it.
constexpr int N = -1;   // the key's n is the slot

// name, reaches, slot, once, kept beside a key map, function
constexpr BuiltInAction kRestart{"restart", KeyTarget::None, 0, true, true, restart};
// kRestart and kReload are the only actions with once and keptBesideAKeyMap set, so Home and F9
// act once a press and still work when a script's key map turns the rest of this table off.
constexpr BuiltInAction kReload{"reload", KeyTarget::None, 0, true, true, reload};
constexpr BuiltInAction kFrameSpeed{"frame speed", KeyTarget::None, 0, false, false, frameSpeed};
constexpr BuiltInAction kFrameHoop{"frame hoop", KeyTarget::None, 0, false, false, frameHoop};
// The row's n picks the layer: the K, M, N and J rows reach layers 0, 1, 2 and 3.
constexpr BuiltInAction kSwitchLayer{"layer", KeyTarget::Layer, N, false, false, switchLayer};
constexpr BuiltInAction kSetLayered{"layered on/off", KeyTarget::None, 0, false, false, setLayered};
// These functions touch only glowOn; the GLOW_LAYER slot tells the checker that the glow layer is
// reached.
constexpr BuiltInAction kSetGlow{"glow on/off", KeyTarget::Layer, GLOW_LAYER, false, false, setGlow};
constexpr BuiltInAction kInvertGlow{"glow", KeyTarget::Layer, GLOW_LAYER, false, false, invertGlow};
constexpr BuiltInAction kSetRadial{"radial on/off", KeyTarget::None, 0, false, false, setRadial};
constexpr BuiltInAction kInvertRadial{"radial", KeyTarget::None, 0, false, false, invertRadial};
// Scene, Camera, Region and Emitter actions reach a thing by name, so everyRowComplete requires
// each of their rows to carry non-empty text.
constexpr BuiltInAction kScene{"scene", KeyTarget::Scene, 0, false, false, scene};
constexpr BuiltInAction kCamera{"camera", KeyTarget::Camera, 0, false, false, camera};
constexpr BuiltInAction kCameraHit{"camera hit", KeyTarget::None, 0, false, false, cameraHit};
constexpr BuiltInAction kAnimRegion{"region", KeyTarget::Region, 0, false, false, animRegion};
// Skin and flash rows give their slot in n, checked against SKIN_COUNT and FLASH_COUNT.
constexpr BuiltInAction kStartSkin{"skin", KeyTarget::Skin, N, false, false, startSkin};
constexpr BuiltInAction kToggleSkin{"skintoggle", KeyTarget::Skin, N, false, false, toggleSkin};
constexpr BuiltInAction kStartFlash{"flash", KeyTarget::Flash, N, false, false, startFlash};
// The fade and radial actions reach None: they act on whichever layer is current when the key is
// pressed, so no slot is recorded.
constexpr BuiltInAction kBlur{"blur", KeyTarget::None, 0, false, false, blur};
constexpr BuiltInAction kStrength{"strength", KeyTarget::None, 0, false, false, strength};
constexpr BuiltInAction kRadialPreset{"radial preset", KeyTarget::None, 0, false, false, radialPreset};
constexpr BuiltInAction kRadialPresetOn{"radial preset on", KeyTarget::None, 0, false, false, radialPresetOn};
constexpr BuiltInAction kEmitter{"emitter", KeyTarget::Emitter, 0, false, false, emitter};

// Resolves N to the row's n. A flash row with n 2 gives slot 2; both glow rows give GLOW_LAYER
// whatever their n.
constexpr int slotOf(const BuiltInKey& k) { return k.action->slot == N ? k.n : k.action->slot; }

constexpr int slotsOf(KeyTarget t) {
    // The array bound for a 2D kind. Every other kind, Layer included, gets LAYER_COUNT; it is
    // only called for Flash, Skin and Layer.
    return t == KeyTarget::Flash ? FLASH_COUNT : t == KeyTarget::Skin ? SKIN_COUNT : LAYER_COUNT;
}

// Every row has a key, an action with a function and a name, a slot inside its array where it
// reaches a 2D object and a name where it reaches a thing of the scene engine.
template <size_t N_>
constexpr bool everyRowComplete(const BuiltInKey (&rows)[N_]) {
    // Runs at compile time through the static_assert below, so a bad row fails the build instead
    // of indexing out of range at run time.
    for (const BuiltInKey& k : rows) {
        // A key must lie in 1..255 because handleKeys indexes keys[] and keysBefore[] with it, and
        // copies keysBefore for 256 codes.
        if (k.key <= 0 || k.key > 255 || !k.action || !k.action->act || !k.action->name) return false;
        const KeyTarget t = k.action->reaches;
        const bool flat = t == KeyTarget::Flash || t == KeyTarget::Skin || t == KeyTarget::Layer;
        // A flash row with n equal to FLASH_COUNT, or a layer row with n -1, fails here.
        if (flat && (slotOf(k) < 0 || slotOf(k) >= slotsOf(t))) return false;
        // Named kinds need non-null, non-empty text. None rows may carry text (the frame speed
        // rows) and are not checked.
        if (!flat && t != KeyTarget::None && (!k.text || !k.text[0])) return false;
    }
    return true;
}

}  // namespace

// Every pass walks the table from top to bottom and carries out each row whose key is down and
// whose modifiers match, so a held key repeats its row on every pass (stored performances rely
// on held keys repeating), except the actions that act once a press.
constexpr BuiltInKey kBuiltInKeys[] = {
    {VK_HOME, KeyMod::Up, KeyMod::Any, &kRestart, nullptr, 0, 0, 0},
    {'H', KeyMod::Up, KeyMod::Down, &kFrameSpeed, "pepe", 4, 0, 0},
    {'J', KeyMod::Up, KeyMod::Down, &kFrameSpeed, "pepe", 1, 0, 0},
    {'K', KeyMod::Up, KeyMod::Down, &kFrameHoop, "pepe", 5, 0, 0},
    {'L', KeyMod::Up, KeyMod::Down, &kFrameHoop, "pepe", 10, 0, 0},
    {'K', KeyMod::Up, KeyMod::Up, &kSwitchLayer, nullptr, 0, 0, 0},
    {'M', KeyMod::Up, KeyMod::Up, &kSwitchLayer, nullptr, 1, 0, 0},
    {'L', KeyMod::Up, KeyMod::Up, &kSetLayered, nullptr, 1, 0, 0},
    {'L', KeyMod::Down, KeyMod::Up, &kSetLayered, nullptr, 0, 0, 0},
    {VK_F11, KeyMod::Down, KeyMod::Any, &kSetGlow, nullptr, 1, 0, 0},
    {VK_F12, KeyMod::Down, KeyMod::Any, &kSetGlow, nullptr, 0, 0, 0},
    {'P', KeyMod::Up, KeyMod::Up, &kSetRadial, nullptr, 0, 0, 0},
    {'P', KeyMod::Down, KeyMod::Up, &kSetRadial, nullptr, 1, 0, 0},
    {'1', KeyMod::Up, KeyMod::Any, &kScene, "arbol", 25, 0, 0},
    {'2', KeyMod::Up, KeyMod::Any, &kScene, "TEST002", 35, 0, 0},
    {'3', KeyMod::Up, KeyMod::Any, &kScene, "TEST003", 35, 0, 0},
    {'4', KeyMod::Up, KeyMod::Any, &kScene, "TEST004", 35, 0, 0},
    {'5', KeyMod::Up, KeyMod::Any, &kScene, "TEST005", 35, 0, 0},
    {'6', KeyMod::Up, KeyMod::Any, &kScene, "TEST006", 35, 0, 0},
    {'1', KeyMod::Down, KeyMod::Any, &kScene, "TEST008", 0, 0, 0},
    {'2', KeyMod::Down, KeyMod::Any, &kScene, "TEST009", 0, 0, 0},
    {'3', KeyMod::Down, KeyMod::Any, &kScene, "TEST010", 30, 0, 0},
    {'4', KeyMod::Down, KeyMod::Any, &kScene, "TEST011", 30, 0, 0},
    {'5', KeyMod::Down, KeyMod::Any, &kScene, "TEST012", 30, 0, 0},
    {'6', KeyMod::Down, KeyMod::Any, &kScene, "TEST013", 30, 0, 0},
    {'Z', KeyMod::Up, KeyMod::Any, &kStartSkin, nullptr, 0, 0, 0},
    {'Z', KeyMod::Down, KeyMod::Any, &kToggleSkin, nullptr, 12, 0, 0},
    {'X', KeyMod::Up, KeyMod::Any, &kCamera, "paseante", 0, 0, 0},
    {'X', KeyMod::Down, KeyMod::Any, &kToggleSkin, nullptr, 13, 0, 0},
    {'C', KeyMod::Up, KeyMod::Any, &kStartSkin, nullptr, 7, 0, 0},
    {'C', KeyMod::Down, KeyMod::Any, &kStartSkin, nullptr, 14, 0, 0},
    {'V', KeyMod::Up, KeyMod::Any, &kStartSkin, nullptr, 8, 0, 0},
    {'V', KeyMod::Down, KeyMod::Any, &kStartSkin, nullptr, 15, 0, 0},
    {'B', KeyMod::Up, KeyMod::Any, &kStartSkin, nullptr, 9, 0, 0},
    {'B', KeyMod::Down, KeyMod::Any, &kStartSkin, nullptr, 16, 0, 0},
    {'N', KeyMod::Up, KeyMod::Any, &kSwitchLayer, nullptr, 2, 0, 0},
    {'J', KeyMod::Up, KeyMod::Up, &kSwitchLayer, nullptr, 3, 0, 0},
    {'N', KeyMod::Down, KeyMod::Any, &kInvertGlow, nullptr, 0, 0, 0},
    {'7', KeyMod::Down, KeyMod::Any, &kScene, "TEST008", 35, 0, 0},
    {'8', KeyMod::Down, KeyMod::Any, &kScene, "TEST009", 35, 0, 0},
    {'7', KeyMod::Up, KeyMod::Any, &kScene, "TEST007", 35, 0, 0},
    {'Q', KeyMod::Up, KeyMod::Any, &kCamera, "Camera01", 0, 0, 0},
    {'Q', KeyMod::Down, KeyMod::Up, &kCameraHit, nullptr, 0, 0, 0},
    {'W', KeyMod::Up, KeyMod::Up, &kCamera, "Camera02", 0, 0, 0},
    {'E', KeyMod::Up, KeyMod::Up, &kCamera, "Camera03", 0, 0, 0},
    {'R', KeyMod::Up, KeyMod::Up, &kCamera, "Camera04", 0, 0, 0},
    {'T', KeyMod::Up, KeyMod::Up, &kCamera, "Camera05", 0, 0, 0},
    {'Y', KeyMod::Up, KeyMod::Up, &kCamera, "Camera06", 0, 0, 0},
    {'U', KeyMod::Up, KeyMod::Up, &kCamera, "Camera07", 0, 0, 0},
    {'I', KeyMod::Up, KeyMod::Up, &kCamera, "Camera08", 0, 0, 0},
    {'W', KeyMod::Down, KeyMod::Any, &kAnimRegion, "region1", 0, 0, 0},
    {'E', KeyMod::Down, KeyMod::Any, &kAnimRegion, "region2", 0, 0, 0},
    {'R', KeyMod::Down, KeyMod::Any, &kAnimRegion, "region3", 0, 0, 0},
    {'W', KeyMod::Up, KeyMod::Down, &kAnimRegion, "region4", 0, 0, 0},
    {'E', KeyMod::Any, KeyMod::Down, &kAnimRegion, "region5", 0, 0, 0},
    {'R', KeyMod::Any, KeyMod::Down, &kAnimRegion, "region6", 0, 0, 0},
    {'T', KeyMod::Down, KeyMod::Up, &kBlur, nullptr, 0, -0.001f, 0},
    {'Y', KeyMod::Down, KeyMod::Up, &kBlur, nullptr, 0, 0.001f, 0},
    {'U', KeyMod::Down, KeyMod::Up, &kStrength, nullptr, 0, -0.001f, 0},
    {'I', KeyMod::Down, KeyMod::Up, &kStrength, nullptr, 0, 0.001f, 0},
    {'O', KeyMod::Down, KeyMod::Up, &kRadialPresetOn, nullptr, 4, 0.6f, 0.1f},
    {'P', KeyMod::Up, KeyMod::Down, &kRadialPreset, nullptr, 6, 0.2f, 0.02f},
    {'O', KeyMod::Up, KeyMod::Down, &kRadialPreset, nullptr, 9, 0.8f, 0.01f},
    {'O', KeyMod::Up, KeyMod::Up, &kEmitter, "Box01", 0, 0, 0},
    {'I', KeyMod::Up, KeyMod::Down, &kRadialPreset, nullptr, 8, 0.8f, 0.09f},
    {'U', KeyMod::Up, KeyMod::Down, &kRadialPreset, nullptr, 8, 0.2f, 0.04f},
    {'Y', KeyMod::Up, KeyMod::Down, &kRadialPreset, nullptr, 4, 0.1f, 0.09f},
    {'T', KeyMod::Up, KeyMod::Down, &kInvertRadial, nullptr, 0, 0, 0},
    {'0', KeyMod::Down, KeyMod::Any, &kSetRadial, nullptr, 1, 0, 0},
    {'F', KeyMod::Up, KeyMod::Any, &kStartFlash, nullptr, 0, 0, 0},
    {'G', KeyMod::Up, KeyMod::Any, &kStartFlash, nullptr, 1, 0, 0},
    {'H', KeyMod::Up, KeyMod::Up, &kStartFlash, nullptr, 2, 0, 0},
    {'J', KeyMod::Up, KeyMod::Up, &kStartFlash, nullptr, 3, 0, 0},
    {VK_F9, KeyMod::Up, KeyMod::Any, &kReload, nullptr, 0, 0, 0},
};
// The header declares the array without a bound, so the count is exported beside it.
const int kBuiltInKeyCount = int(std::size(kBuiltInKeys));
static_assert(everyRowComplete(kBuiltInKeys), "a built-in key row is incomplete or reaches past its array");

KeyReach reachOf(const BuiltInKey& k) {
    const KeyTarget t = k.action->reaches;
    if (t == KeyTarget::Flash || t == KeyTarget::Skin || t == KeyTarget::Layer) return {t, slotOf(k), nullptr};
    // Slot rows give their resolved slot and no name. Named rows give slot -1 and their text. None
    // rows give neither, even when they carry text.
    return {t, -1, t == KeyTarget::None ? nullptr : k.text};
}
