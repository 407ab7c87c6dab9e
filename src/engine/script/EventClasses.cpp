// The event kinds of the timeline and how each one plays.
#include "engine/script/EventClasses.h"

#include <cstring>
#include <iterator>

#include "engine/script/ScriptFile.h"
#include "engine/ZYL_DemoEngine.h"
#include "platform/Text.h"
#include "twod/FaderTiming.h"
#include "scene3d/zylEngine.h"

namespace {

// Truncation toward zero that stays defined for any value a script can carry.
int truncated(float v) {
    // NaN and out-of-range floats are handled before the cast, because converting them to int is
    // undefined. NaN gives 0, and values at or below -1e6 give -1000000. Values above 1e6 give
    // 1000000, and anything else truncates, for example 3.7→3 and -2.9→-2.
    if (!(v > -1e6f)) return v != v ? 0 : -1000000;
    if (v > 1e6f) return 1000000;
    return int(v);
}

// The loader fills every slot with PARAM_UNSET, so this is how a play function tells a slot that
// was never given.
bool given(float v) { return v != PARAM_UNSET; }

// First object among objects[0 .. count-1] with exactly this name, or -1.
int findByName(const FlashObject* objects, int count, const char* name) {
    for (int i = 0; i < count; ++i)
        if (std::strcmp(objects[i].name(), name) == 0) return i;
    return -1;
}

// A fader started by an event: the event's fade (eventFade), and a hold of its length.
void startFader(FlashObject& f, const EventCall& e) {
    // The fader's current settings are the starting point, so anything the event leaves unset
    // keeps its earlier value. start() runs only after the fade, blend, alpha and hold are all
    // set.
    FaderSettings s = f.settings();
    eventFade(s, e.p);
    f.setFadeInStep(s.fadeInStep);
    f.setFadeOutStep(s.fadeOutStep);
    f.setBlendMode(s.blendMode);
    f.setMaxAlpha(s.maxAlpha);
    f.setHold(e.length, holdIntervalMs(e.length));
    f.start();
}

void playFlash(DemoEngine& d, const EventCall& e) {
    // Only the first EVENT_FLASHES flashes answer to events. An unknown name does nothing and
    // gives no message.
    const int i = findByName(d.flashes, EVENT_FLASHES, e.name);
    if (i < 0) return;
    startFader(d.flashes[i], e);
    d.flashOn[i] = true;
}

void playSkin(DemoEngine& d, const EventCall& e) {
    const int i = findByName(d.skins, EVENT_SKINS, e.name);
    if (i < 0) return;
    startFader(d.skins[i], e);
    d.skinOn[i] = true;
    // The skin also has its skinKeyed flag cleared.
    d.skinKeyed[i] = false;
}

void playLayer(DemoEngine& d, const EventCall& e) {
    const int i = findByName(d.layers, EVENT_LAYERS, e.name);
    if (i < 0) return;
    const float* p = e.p;
    FlashObject& l = d.layers[i];
    // The layered mode is toggled only when the layer is found, since an unknown name has already
    // returned above.
    d.renderToTexture = !d.renderToTexture;
    l.setCameraName(d.lastCamera);
    l.setSceneName(d.lastScene);
    // BLUR and STRENGTH share slots 0 and 1 with the fade steps, and the loader's block carries
    // values over between entries. So an earlier flash's fadein can act as this layer's blur. Both
    // must be nonzero for the fade to be set.
    if (given(p[slot::BLUR]) && p[slot::BLUR] != 0.0f && p[slot::STRENGTH] != 0.0f)
        l.renderTarget().setFade(p[slot::BLUR], p[slot::STRENGTH]);
    // Unlike eventFade, a blend or maximum alpha of 0 is treated as not given here.
    if (given(p[slot::BLEND]) && p[slot::BLEND] != 0.0f) l.setBlendMode(truncated(p[slot::BLEND]));
    if (given(p[slot::MAX_ALPHA]) && p[slot::MAX_ALPHA] != 0.0f) l.setMaxAlpha(p[slot::MAX_ALPHA]);
    l.toggleLayer();
    l.start();
    d.currentLayer = uint8_t(i);
}

// Whatever its name, a glow event acts on the glow layer.
void playGlow(DemoEngine& d, const EventCall& e) {
    // There is no name lookup: the layer at GLOW_LAYER is always used. glowOn flips on every glow
    // event, so two glow events cancel out.
    FlashObject& glow = d.layers[GLOW_LAYER];
    glow.setCameraName(d.lastCamera);
    glow.setSceneName(d.lastScene);
    glow.toggleLayer();
    glow.start();
    if (given(e.p[slot::BLUR])) glow.renderTarget().setFade(e.p[slot::BLUR], e.p[slot::STRENGTH]);
    d.glowOn = !d.glowOn;
}

void playRadial(DemoEngine& d, const EventCall& e) {
    const int i = findByName(d.layers, EVENT_LAYERS, e.name);
    if (i < 0) return;
    const float* p = e.p;
    FlashObject& l = d.layers[i];
    l.setCameraName(d.lastCamera);
    l.setSceneName(d.lastScene);
    // The radial trail is set only when alphamax was given. Unlike playLayer, this neither starts
    // the layer nor toggles the layered mode. It only retargets the layer and makes it current.
    if (given(p[slot::ALPHA_MAX]))
        l.renderTarget().setRadialTrail(p[slot::ALPHA_MAX], p[slot::ALPHA_MIN], truncated(p[slot::PASSES]),
                                        p[slot::POWER]);
    d.currentLayer = uint8_t(i);
}

// A shader layer fades and holds as a skin does.
void playShader(DemoEngine& d, const EventCall& e) {
    const int i = d.shaderLayers.find(e.name);
    if (i >= 0) startFader(d.shaderLayers.fader(i), e);
}

void playRenderToTexture(DemoEngine& d, const EventCall&) { d.renderToTexture = !d.renderToTexture; }

// A 3D event acts by the type of the thing it names.
void playThing(DemoEngine& d, const EventCall& e) {
    // The thing's type decides the action. Scene and camera names are stored in lastScene and
    // lastCamera, which later layer and glow events copy. copyCut bounds each copy to its buffer.
    switch (zylGetThingType(e.name)) {
        case ZYL_THING_SCENE:
            platform::copyCut(d.lastScene, sizeof d.lastScene, e.name);
            d.layers[GLOW_LAYER].setSceneName(e.name);
            zylEnableScene(e.name);
            if (const char* camera = followSceneCamera(d, nullptr))
                platform::copyCut(d.lastCamera, sizeof d.lastCamera, camera);
            break;
        case ZYL_THING_CAMERA:
            platform::copyCut(d.lastCamera, sizeof d.lastCamera, e.name);
            d.layers[GLOW_LAYER].setCameraName(e.name);
            zylSetActiveCamera(e.name);
            if (e.code == FX3D_HITCAM) zylEnableCameraHit();
            break;
        case ZYL_THING_EMITTER:
            // There is one emitterOn flag for every emitter, so each emitter event flips the state
            // that the next emitter event starts from.
            d.emitterOn = !d.emitterOn;
            zylEnableEmitter(e.name, d.emitterOn ? 1 : 0);
            break;
        case ZYL_THING_ANIM_REGION:
            zylEnableAnimRegion(e.name);
            break;
        default:
            break;
    }
}

void playThingFps(DemoEngine&, const EventCall& e) {
    zylGetThingType(e.name);
    // FPS is slot 3, which is shared with a flash's maximum alpha. The common "fps" attribute
    // writes into that slot.
    zylDefineThingFPS(e.name, e.p[slot::FPS]);
}

// The radial attributes reuse slots 0–3. Because these are read after the common attributes, their
// values overwrite fadein, fadeout, blendfunc and maxalpha for a radial entry.
constexpr EventAttribute kRadialAttributes[] = {
    {"alphamax", 0, Reading::Decimal, 0, 1}, {"alphamin", 1, Reading::Decimal, 0, 1},
    {"passes", 2, Reading::Truncated, 0, 64}, {"power", 3, Reading::Decimal, 0, 0},
    {"usemotion", 4, Reading::Decimal, 0, 0}, {"motionx", 5, Reading::Decimal, 0, 0},
    {"motiony", 6, Reading::Decimal, 0, 0}, {"motiongen", 7, Reading::Decimal, 0, 0},
    {"motioncx", 8, Reading::Decimal, 0, 0}, {"motioncy", 9, Reading::Decimal, 0, 0},
};

// Compares strings for equality at compile time, which the static_asserts need because strcmp is
// not constexpr.
constexpr bool same(const char* a, const char* b) {
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
}

constexpr bool attributesComplete(const EventAttribute* a, int count) {
    // A count of 0 with a null array passes. Each attribute needs a non-empty name, a slot in [0,
    // EVENT_PARAMS) and lo ≤ hi.
    if (count < 0 || (count > 0 && !a)) return false;
    for (int i = 0; i < count; ++i)
        if (!a[i].name || !a[i].name[0] || a[i].slot < 0 || a[i].slot >= EVENT_PARAMS || a[i].lo > a[i].hi)
            return false;
    return true;
}

// Every row names its type, class and play function, reaches exactly when it names a 2D object,
// has a colour of its own, and no two rows share a type and a code.
template <size_t N>
constexpr bool everyRowComplete(const EventClass (&rows)[N]) {
    for (size_t i = 0; i < N; ++i) {
        const EventClass& c = rows[i];
        // Glow and shader rows fall outside `flat`, so they must have a reach of 0.
        const bool flat = c.target == EventTarget::Flash || c.target == EventTarget::Skin ||
                          c.target == EventTarget::Layer;
        if (!c.type || !(same(c.type, "2d") || same(c.type, "3d")) || !c.name || !c.play) return false;
        if (flat != (c.reach > 0) || !attributesComplete(c.attributes, c.attributeCount)) return false;
        // Black is rejected as a strip colour. The inner loop then compares each row with every
        // earlier row.
        if (c.colour.r == 0 && c.colour.g == 0 && c.colour.b == 0) return false;
        for (size_t j = 0; j < i; ++j) {
            const EventClass& d = rows[j];
            if (same(c.type, d.type) && c.code == d.code) return false;
            if (c.colour.r == d.colour.r && c.colour.g == d.colour.g && c.colour.b == d.colour.b) return false;
        }
    }
    return true;
}

}  // namespace

void eventFade(FaderSettings& s, const float* p) {
    // All of the function depends on fadein being given: without it, blend and maximum alpha are
    // ignored too. Example: fadein 0.05 with fadeout 0 leaves both steps as they were but still
    // applies blend and alpha. The & 0xFF wraps the blend, so 300 becomes 44.
    if (!given(p[slot::FADE_IN])) return;
    // Both steps, or neither: a zero step would never finish the fade.
    if (p[slot::FADE_IN] != 0.0f && p[slot::FADE_OUT] != 0.0f) {
        s.fadeInStep = p[slot::FADE_IN];
        s.fadeOutStep = p[slot::FADE_OUT];
    }
    if (given(p[slot::BLEND])) s.blendMode = static_cast<unsigned char>(truncated(p[slot::BLEND]) & 0xFF);
    if (given(p[slot::MAX_ALPHA])) s.maxAlpha = p[slot::MAX_ALPHA];
}

int eventFaderSlot(const DemoEngine& d, const Event& e, bool& isSkin) {
    const EventClass* kind = eventClassOf(e.is3D, e.classCode);
    // isSkin is set to false first, so a result of -1 always comes with false. Only rows with
    // EFFECT_FADES, the flash and skin rows, are searched, and only within their reach.
    isSkin = false;
    if (!kind || !(kind->effects & EFFECT_FADES)) return -1;
    isSkin = kind->target == EventTarget::Skin;
    return isSkin ? findByName(d.skins, kind->reach, e.name) : findByName(d.flashes, kind->reach, e.name);
}

// In this order, for every entry: later attributes overwrite the slots they share with earlier
// ones. The loader keeps one block of values from entry to entry, so an entry without an
// attribute carries the value of the entry before: stored scripts rely on that.
constexpr EventAttribute kCommonEventAttributes[] = {
    {"fadein", slot::FADE_IN, Reading::Decimal, 0, 1},    {"fadeout", slot::FADE_OUT, Reading::Decimal, 0, 1},
    {"blendfunc", slot::BLEND, Reading::Integer, 0, 6},   {"maxalpha", slot::MAX_ALPHA, Reading::Decimal, 0, 1},
    {"z", slot::Z, Reading::Decimal, 0, 0},               {"blur", slot::BLUR, Reading::Decimal, 0, 1},
    {"strenght", slot::STRENGTH, Reading::Decimal, 0, 1}, {"fps", slot::FPS, Reading::Decimal, 0, 1000},
};
// The count is derived here because other files see only the extern array, without its size.
const int kCommonEventAttributeCount = int(sizeof kCommonEventAttributes / sizeof kCommonEventAttributes[0]);
static_assert(attributesComplete(kCommonEventAttributes, int(std::size(kCommonEventAttributes))));

// type, class, code, target, reach, effects, strip colour, choosing attribute, attributes, play
constexpr EventClass kEventClasses[] = {
    {"2d", "flash", FX_FLASH, EventTarget::Flash, EVENT_FLASHES, EFFECT_FADES, {240, 220, 60}, nullptr, nullptr, 0,
     playFlash},
    {"2d", "skin", FX_SKIN, EventTarget::Skin, EVENT_SKINS, EFFECT_FADES, {240, 140, 40}, nullptr, nullptr, 0,
     playSkin},
    {"2d", "layer", FX_LAYER, EventTarget::Layer, EVENT_LAYERS, EFFECT_SWITCHES_LAYERED, {70, 130, 240}, nullptr,
     nullptr, 0, playLayer},
    {"2d", "glow", FX_GLOW, EventTarget::GlowLayer, 0, EFFECT_SWITCHES_GLOW, {220, 80, 220}, nullptr, nullptr, 0, playGlow},
    {"2d", "radial", FX_RADIAL, EventTarget::Layer, EVENT_LAYERS, 0, {60, 210, 210}, nullptr, kRadialAttributes,
     int(std::size(kRadialAttributes)), playRadial},
    {"2d", "r2txt", FX_R2TXT, EventTarget::None, 0, EFFECT_SWITCHES_LAYERED, {120, 200, 80}, nullptr, nullptr, 0,
     playRenderToTexture},
    {"2d", "shader", FX_SHADER, EventTarget::Shader, 0, 0, {250, 110, 160}, nullptr, nullptr, 0, playShader},
    {"3d", "", FX3D_PLAIN, EventTarget::Thing, 0, EFFECT_SHOWS_SCENE, {190, 190, 190}, nullptr, nullptr, 0,
     playThing},
    {"3d", "hitcam", FX3D_HITCAM, EventTarget::Thing, 0, EFFECT_SHOWS_SCENE | EFFECT_HITS_CAMERA, {230, 70, 70},
     nullptr, nullptr, 0, playThing},
    {"3d", "fps", FX3D_FPS, EventTarget::Thing, 0, EFFECT_ANY_THING, {150, 100, 230}, "fps", nullptr, 0,
     playThingFps},
};
const int kEventClassCount = int(std::size(kEventClasses));
// This checks the table at compile time, so a bad row stops the build instead of showing up during
// playback.
static_assert(everyRowComplete(kEventClasses), "an event class row is incomplete or repeats a code or colour");

// The first pass returns a row chosen by an attribute, whatever the class says, so a 3d entry with
// fps="25" and class="hitcam" becomes the fps kind. The second pass matches class names among the
// other rows. It keeps the empty-named row as a fallback, which only "3d" has, so an unknown or
// missing 2d class gives null.
const EventClass* eventClassFor(const TiXmlElement& fx) {
    const char* type = fx.Attribute("type");
    const char* cls = fx.Attribute("class");
    if (!type) return nullptr;
    const EventClass* fallback = nullptr;
    for (const EventClass& c : kEventClasses) {
        if (std::strcmp(c.type, type) != 0) continue;
        if (c.chosenBy && fx.Attribute(c.chosenBy)) return &c;
    }
    for (const EventClass& c : kEventClasses) {
        if (std::strcmp(c.type, type) != 0 || c.chosenBy) continue;
        if (cls && std::strcmp(c.name, cls) == 0) return &c;
        if (c.name[0] == '\0') fallback = &c;
    }
    return fallback;
}

// Codes are unique within a type, as the static_assert above enforces, so the first match is the
// only match.
const EventClass* eventClassOf(uint8_t is3D, uint8_t code) {
    const char* type = is3D ? "3d" : "2d";
    for (const EventClass& c : kEventClasses)
        if (c.code == code && std::strcmp(c.type, type) == 0) return &c;
    return nullptr;
}
