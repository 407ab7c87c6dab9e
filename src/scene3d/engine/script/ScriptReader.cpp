/*
 * Turns the <engine3D> section of a TinyXML document into a World. readScript and readScriptText
 * reset the world and parse either a file or a text buffer, then hand the tree to readDocument,
 * which walks the section's children. readScene reads its own attributes and then its children:
 * objects and emitters go into the scene being built, while cameras, regions and models are added
 * to the world, tagged with the index the scene will receive. Each element first checks its
 * attribute words, then reads each value with a default and a clamp. An element is skipped with a
 * warning when a count cap, a budget or a duplicate name stops it, and the world's geometry and
 * particle counters are shared by every scene of one read.
 */
#include "script/ScriptReader.h"

#include <cstdio>
#include <cstring>
#include <tinyxml.h>

#include "script/Attributes.h"
#include "kinds/KindTable.h"
#include "kinds/Particles.h"
#include "xml/XmlFile.h"

namespace zyl {

namespace {

// These caps cover the whole read, not one element: scenes and regions are counted across the
// world, emitters within one scene, while OBJECTS_MAX and CAMERAS_MAX come from the header.
constexpr size_t SCENES_MAX = 64, EMITTERS_MAX = 16, REGIONS_MAX = 256;

// Reads one <object> into the scene being built, and returns without adding it when a cap, a
// missing or unusable kind, or the geometry budget stops it.
void readObject(const Attributes& a, Scene& scene, World& world) {
    a.checkKnownWords();
    if (scene.objects.size() >= OBJECTS_MAX) {
        a.warn("more than %d objects in one scene; skipped", int(OBJECTS_MAX));
        return;
    }
    if (!a.has("kind")) {
        a.warn("has no kind; skipped");
        return;
    }
    // -1 is the fallback, so a kind that cannot be chosen returns on the next line with nothing
    // added.
    const int kind = a.choice("kind", kindWords(), KIND_COUNT, -1);
    if (kind < 0) return;
    Object o;
    o.kind = Kind(kind);
    const KindRow& row = kindRow(o.kind);
    a.name(o.name, false);
    // The kind's defaults are laid down first, so row.read and readMaterial below override only
    // what the element names.
    row.defaults(o.shape, o.mat);
    row.read(a, o.shape);
    readMaterial(a, o.mat);
    readClock(a, o.clock);
    readPlacement(a, o);
    o.bob = a.number("bob", o.bob, -1000, 1000);
    o.bobSpeed = a.number("bobspeed", o.bobSpeed, -100, 100);
    o.sway = a.number("sway", o.sway, -180, 180);
    o.swaySpeed = a.number("swayspeed", o.swaySpeed, -100, 100);
    o.facing = a.flag("face", false);
    // buildObject refuses once the budget is spent, and geometryRefused counts those refusals.
    // Only the first refusal records its line and warns here; readDocument sums up the rest when
    // there was more than one.
    if (!buildObject(o, world)) {
        if (world.geometryRefused == 1) {
            world.geometryRefusedLine = a.line();
            a.warn("the section's 3D geometry would pass %zu vertices; this object and every later one are skipped",
                   GEOMETRY_BUDGET);
        }
        return;
    }
    scene.objects.push_back(std::move(o));
}

// Reads one <emitter>, sizes its particle pool, and keeps it only if that pool fits what remains
// of the world's particle budget.
void readEmitter(const Attributes& a, Scene& scene, World& world) {
    a.checkKnownWords();
    if (scene.emitters.size() >= EMITTERS_MAX) {
        a.warn("more than %d emitters in one scene; skipped", int(EMITTERS_MAX));
        return;
    }
    Emitter e;
    a.name(e.name, false);
    e.shape = EmitShape(a.choice("shape", {"fountain", "burst", "box", "ring"}, 0));
    e.startOn = e.on = a.flag("on", true);
    e.pos = a.vec("pos", e.pos);
    e.box = a.scale("box", e.box);
    e.dir = a.vec("dir", e.dir);
    e.spread = a.number("spread", e.spread, 0, 10);
    e.speed = a.number("speed", e.speed, 0, 1000);
    e.jitter = a.number("jitter", e.jitter, 0, 1);
    e.gravity = a.number("gravity", e.gravity, -1000, 1000);
    e.drag = a.number("drag", e.drag, 0, 10);
    e.life = a.number("life", e.life, 0.05f, 60);
    e.rate = a.number("rate", e.rate, 0, 2000);
    e.size = a.number("size", e.size, 0.001f, 100);
    // The end size defaults to 40% of the size just read, so size="2" without sizeend gives 0.8.
    e.sizeEnd = a.number("sizeend", e.size * 0.4f, 0, 100);
    e.radius = a.number("radius", e.radius, 0, 1000);
    e.count = a.integer("count", e.count, 1, PARTICLE_POOL_MAX);
    e.rainbow = a.flag("rainbow", false);
    e.color = a.colour("color", e.color);
    // When color is given, color2 defaults to it, giving one colour throughout; otherwise the
    // emitter's own color2 stays.
    e.color2 = a.colour("color2", a.has("color") ? e.color : e.color2);
    e.glow = a.number("glow", e.glow, 0, 4);
    e.blend = Blend(a.choice("blend", {"opaque", "alpha", "add"}, int(Blend::Add)));
    // An opaque choice is turned into alpha blending, so an emitter only ever blends as alpha or
    // add.
    if (e.blend == Blend::Opaque) e.blend = Blend::Alpha;
    readClock(a, e.clock);
    // The seed depends on where the emitter stands among the scene's children. For example, the
    // second emitter (one emitter before it) after three objects gets 1*7919+3+17 = 7939, so the
    // same script seeds the same way on every read.
    e.rng = Random(uint32_t(scene.emitters.size() * 7919 + scene.objects.size() + 17));
    preparePool(e);
    // This is checked after preparePool so that the real pool size counts. With 32000 already
    // spent and a 1000-particle pool, the total of 33000 passes PARTICLES_BUDGET, and the emitter
    // is dropped without charging anything.
    if (world.particlesSpent + e.pool.size() > PARTICLES_BUDGET) {
        a.warn("the section's emitters would hold more than %zu particles; skipped", PARTICLES_BUDGET);
        return;
    }
    world.particlesSpent += e.pool.size();
    scene.emitters.push_back(std::move(e));
}

// Adds a camera to the world's list. scene is the owning scene's index, or -1 for a camera given
// directly in the section.
void readCamera(const Attributes& a, int scene, World& world) {
    a.checkKnownWords();
    Camera c;
    // A false answer from name() ends the read with nothing added.
    if (!a.name(c.name, true)) return;
    if (world.cameras.size() >= CAMERAS_MAX) {
        a.warn("more than %d cameras; skipped", int(CAMERAS_MAX));
        return;
    }
    // Names need only be unique within one scene index, so two scenes may each own a camera of the
    // same name.
    for (const Camera& other : world.cameras)
        if (other.scene == scene && std::strcmp(other.name.text, c.name.text) == 0) {
            a.warn("a camera of this name is already there; skipped");
            return;
        }
    c.scene = scene;
    c.path = Path(a.choice("path", {"fixed", "orbit", "dolly", "fly", "walk"}, int(Path::Orbit)));
    // These defaults are set before any attribute is read, so each one can still be overridden by
    // the script.
    if (scene < 0) {   // scene units: a radius of 1
        c.radius = 2.4f;
        c.height = 0.6f;
        c.pos = {0, 0.4f, 2.5f};
        c.to = {0, 0, 1.2f};
        c.amp = {1.2f, 0.3f, 1.2f};
    }
    c.hasTarget = a.has("target");
    c.target = a.vec("target", c.target);
    c.pos = a.vec("pos", c.pos);
    // from is read after pos, so a dolly without from starts at pos, whether pos was given or
    // defaulted.
    c.from = a.vec("from", c.path == Path::Dolly ? c.pos : c.from);
    c.to = a.vec("to", c.to);
    c.amp = a.vec("amp", c.amp);
    c.freq = a.vec("freq", c.freq);
    c.radius = a.number("radius", c.radius, 0, 10000);
    c.height = a.number("height", c.height, -10000, 10000);
    c.speed = a.number("speed", c.speed, -3600, 3600);
    c.phase = a.number("phase", c.phase, -3600, 3600);
    c.bob = a.number("bob", c.bob, -10000, 10000);
    c.bobSpeed = a.number("bobspeed", c.bobSpeed, -100, 100);
    c.period = a.number("period", c.period, 0.01f, 10000);
    c.lead = a.number("lead", c.lead, 0, 100);
    c.fov = a.number("fov", c.fov, 5, 170);
    c.roll = a.number("roll", c.roll, -360, 360);
    c.rollSpeed = a.number("rollspeed", c.rollSpeed, -3600, 3600);
    readClock(a, c.clock);
    world.cameras.push_back(c);
}

// Splits a list of names separated by spaces, commas or tabs into out. Runs of separators yield no
// empty names, and a missing attribute adds nothing.
void readNames(const Attributes& a, const char* key, std::vector<Name>& out) {
    const char* s = a.text(key);
    if (!s) return;
    while (*s) {
        while (*s == ' ' || *s == ',' || *s == '\t') ++s;
        const char* end = s;
        while (*end && *end != ' ' && *end != ',' && *end != '\t') ++end;
        if (end > s) {
            char word[NAME_CHARS + 1] = {};
            // A word longer than NAME_CHARS is cut to its first NAME_CHARS characters, and the
            // zeroed buffer supplies the terminator.
            std::memcpy(word, s, size_t(end - s) < sizeof word - 1 ? size_t(end - s) : sizeof word - 1);
            Name n;
            n.set(word);
            out.push_back(n);
        }
        s = end;
    }
}

// Adds a named region to the world for scene index scene (-1 at section level), with an optional
// time window and lists of names to show and hide.
void readRegion(const Attributes& a, int scene, World& world) {
    a.checkKnownWords();
    Region r;
    if (!a.name(r.name, true)) return;
    if (world.regions.size() >= REGIONS_MAX) {
        a.warn("more than %d regions; skipped", int(REGIONS_MAX));
        return;
    }
    r.scene = scene;
    r.from = a.number("from", 0, 0, 1e6f);
    r.to = a.number("to", 0, 0, 1e6f);
    // A window exists only when to is given. to must exceed from by more than 0.01: from 2 and to
    // 2.005 warn and drop the window, while the region itself is kept.
    r.window = a.has("to");
    if (r.window && r.to <= r.from + 0.01f) {
        a.warn("to=\"%s\" is not after from; the region loops nothing", a.text("to"));
        r.window = false;
    }
    readNames(a, "show", r.show);
    readNames(a, "hide", r.hide);
    world.regions.push_back(std::move(r));
}

// Reads one <scene> and its children. The scene is pushed into the world only after all its
// children are read, and nothing is read when its name is missing or taken, or the world already
// holds SCENES_MAX scenes.
void readScene(const TiXmlElement* el, const char* file, int& warnings, World& world, ModelCache* models) {
    Attributes a(el, file, warnings);
    a.checkKnownWords();
    Scene s;
    if (!a.name(s.name, true)) return;
    if (world.findScene(s.name.text) >= 0) {
        a.warn("a scene of this name is already there; skipped");
        return;
    }
    if (world.scenes.size() >= SCENES_MAX) {
        a.warn("more than %d scenes; skipped", int(SCENES_MAX));
        return;
    }
    // background="none", or no background at all, leaves the background unpainted. When it is
    // painted, horizon defaults to the background colour and always takes the background's alpha.
    s.paintBackground = a.has("background") && std::strcmp(a.text("background"), "none") != 0;
    if (s.paintBackground) {
        s.background = a.colour("background", s.background);
        s.horizon = a.colour("horizon", s.background);
        s.horizon.a = s.background.a;
    }
    // The fog colour follows the horizon when the background is painted; otherwise it keeps the
    // scene's default.
    s.fog = a.colour("fog", s.paintBackground ? s.horizon : s.fog);
    s.radius = a.number("radius", s.radius, 0.01f, 10000);
    s.center = a.vec("center", s.center);
    // Fog distances scale with the radius: radius 5 gives fogstart 10 and, when fog or fogend is
    // given, fogend 30. With neither given, fogEnd is 0.
    s.fogStart = a.number("fogstart", s.radius * 2, 0, 100000);
    s.fogEnd = a.has("fog") || a.has("fogend") ? a.number("fogend", s.radius * 6, 0, 100000) : 0;
    s.light = normalize(a.vec("light", s.light));
    s.lightColour = a.colour("lightcolor", s.lightColour);
    s.ambient = a.number("ambient", s.ambient, 0, 1);
    s.nearPlane = a.number("near", s.nearPlane, 0.001f, 100);
    // The far plane's lower bound is twice the near plane just read, which is why near is read
    // first.
    s.farPlane = a.number("far", s.farPlane, s.nearPlane * 2, 1e6f);
    // The mirror attribute's presence switches the mirror on, and its value is the mirror height,
    // 0 when absent.
    s.mirror = a.has("mirror");
    s.mirrorHeight = a.number("mirror", 0, -1e5f, 1e5f);
    readClock(a, s.clock);
    // This is the index the scene will have once pushed. Children's cameras, regions and models
    // record it before the scene is in world.scenes.
    const int index = int(world.scenes.size());
    // Children are read in document order, which matters because caps, budgets and emitter seeds
    // depend on what came before.
    for (const TiXmlElement* c = el->FirstChildElement(); c; c = c->NextSiblingElement()) {
        const Attributes ca(c, file, warnings);
        const char* tag = c->Value();
        if (std::strcmp(tag, "object") == 0) readObject(ca, s, world);
        else if (std::strcmp(tag, "emitter") == 0) readEmitter(ca, s, world);
        else if (std::strcmp(tag, "camera") == 0) readCamera(ca, index, world);
        else if (std::strcmp(tag, "region") == 0) readRegion(ca, index, world);
        else if (std::strcmp(tag, "model") == 0) readModel(ca, file, index, s, world, models);
        else ca.warn("unknown element ignored (object, model, emitter, camera or region expected)");
    }
    world.scenes.push_back(std::move(s));
}

// A name that means two kinds of thing answers as the first of scene, camera, emitter, region.
void reportSharedNames(const World& w, int& warnings) {
    // rank is the thing's place in the order of precedence, and a name is checked only against the
    // kinds ranked before it. So a camera can clash only with scenes, while an object (rank 4) can
    // clash with scenes, cameras, emitters and regions.
    auto check = [&](const Name& n, const char* kind, int rank) {
        const bool clash = (rank > 0 && w.findScene(n.text) >= 0) || (rank > 1 && w.hasCamera(n.text)) ||
                           (rank > 2 && w.hasEmitter(n.text)) || (rank > 3 && w.hasRegion(n.text));
        if (clash) reportNote(warnings, "the %s name \"%s\" already names another kind of thing; it answers as that", kind, n.text);
    };
    for (const Camera& c : w.cameras) check(c.name, "camera", 1);
    for (const Scene& s : w.scenes)
        for (const Emitter& e : s.emitters)
            if (!e.name.empty()) check(e.name, "emitter", 2);
    for (const Region& r : w.regions) check(r.name, "region", 3);
    for (const Scene& s : w.scenes)
        for (const Object& o : s.objects)
            if (!o.name.empty()) check(o.name, "object", 4);
}

}  // namespace

// Reads the material attributes that objects share, on top of the kind's defaults already in m.
void readMaterial(const Attributes& a, Material& m) {
    m.color = a.colour("color", m.color);
    m.color2 = a.colour("color2", a.has("color") ? m.color : m.color2);
    m.edges = a.colour("edges", m.edges);
    // alpha sets the alpha of both colours, and an opaque material given an alpha below 1 becomes
    // alpha-blended. An explicit blend read afterwards still wins, because its default is the
    // blend set here.
    if (a.has("alpha")) {
        const float alpha = a.number("alpha", 1, 0, 1);
        m.color.a = m.color2.a = alpha;
        if (m.blend == Blend::Opaque && alpha < 1) m.blend = Blend::Alpha;
    }
    m.glow = a.number("glow", m.glow, 0, 4);
    m.specular = a.number("specular", m.specular, 0, 1);
    m.shininess = a.number("shininess", m.shininess, 1, 128);
    m.blend = Blend(a.choice("blend", {"opaque", "alpha", "add"}, int(m.blend)));
    m.lit = a.flag("lit", m.lit);
    m.fogged = a.flag("fog", m.fogged);
    // Texture words are offset by one so that none maps to TextureId(-1). The default passes
    // int(m.texture)+1 to keep the current texture, and grid, at index 1, gives TextureId(0).
    m.texture = TextureId(a.choice("texture", {"none", "grid", "stripes", "checker", "sprite", "noise"}, int(m.texture) + 1) - 1);
    a.pair("tile", m.tileU, m.tileV);
    a.pair("scroll", m.scrollU, m.scrollV);
}

void readPlacement(const Attributes& a, Object& o) {
    o.pos = a.vec("pos", o.pos);
    o.rot = a.vec("rot", o.rot);
    o.spin = a.vec("spin", o.spin);
    o.scale = a.scale("scale", o.scale);
    o.startVisible = o.visible = !a.flag("hidden", false);
}

void readClock(const Attributes& a, Clock& c) {
    c.fps = a.number("fps", c.fps, 0, 1000);
    c.speed = a.integer("framespeed", c.speed, -100, 100);
    c.hoop = a.integer("hoop", c.hoop, 0, 1000000);
}

// Reads every shape attribute whatever the kind; each value keeps what is already in s when absent
// and is clamped to its range otherwise.
void readShapeWith(const Attributes& a, Shape& s, const char* tubeWord, int countMost) {
    s.radius = a.number("radius", s.radius, 0.001f, 1000);
    s.tube = a.number(tubeWord, s.tube, 0.0f, 1000);
    s.length = a.number("length", s.length, 0.01f, 5000);
    s.size = a.number("size", s.size, 0.001f, 5000);
    s.height = a.number("height", s.height, 0.0f, 1000);
    s.amp = a.number("amp", s.amp, -1000, 1000);
    s.spacing = a.number("spacing", s.spacing, 0.001f, 1000);
    s.speed = a.number("speed", s.speed, -1000, 1000);
    s.angle = a.number("angle", s.angle, -360, 360);
    s.wave = a.number("wave", s.wave, -100, 100);
    s.shrink = a.number("shrink", s.shrink, 0.05f, 1.5f);
    s.taper = a.number("taper", s.taper, 0.05f, 1.0f);
    s.snow = a.number("snow", s.snow, 0.0f, 1.0f);
    s.p = a.integer("p", s.p, 1, 16);
    s.q = a.integer("q", s.q, 1, 16);
    s.segments = a.integer("segments", s.segments, 3, 512);
    s.sides = a.integer("sides", s.sides, 3, 64);
    s.count = a.integer("count", s.count, 1, countMost);
    s.depth = a.integer("depth", s.depth, 0, 8);
    s.seed = a.integer("seed", s.seed, 0, 1000000);
    // Copies a text attribute into a fixed char array of size bytes. At most size-1 characters are
    // copied, with a warning when the text would not fit, so a 16-byte field keeps 15 characters.
    auto word = [&](const char* key, char* out, size_t size) {
        const char* text = a.text(key);
        if (!text) return;
        if (std::strlen(text) >= size) a.warn("%s is longer than %d characters; cut", key, int(size) - 1);
        std::strncpy(out, text, size - 1);
    };
    word("axiom", s.axiom, sizeof s.axiom);
    word("rule", s.rule, sizeof s.rule);
}

void readShape(const Attributes& a, Shape& s) { readShapeWith(a, s, "tube", 400); }

namespace {

// Both reads start from an empty world; false when there is no name to go by.
bool startRead(const char* fileName, World& world, ReadResult& result) {
    // The world is reset and its unit meshes built before the name is checked, so even a failed
    // read leaves a fresh world behind.
    world = World();
    buildUnitMeshes(world);
    if (fileName && *fileName) return true;
    reportProblem(result.warnings, "no script file name given; no 3D scenes");
    return false;
}

// The engine3D section of a parsed script.
ReadResult readDocument(const char* fileName, const TiXmlDocument& doc, World& world, ModelCache* models) {
    ReadResult result;
    // The section is found only as a child of a <demoproject> root element.
    const TiXmlElement* project = doc.FirstChildElement("demoproject");
    const TiXmlElement* section = project ? project->FirstChildElement("engine3D") : nullptr;
    if (!section) {
        reportProblem(result.warnings, "\"%s\" has no <engine3D> section under <demoproject>; no 3D scenes", fileName);
        return result;
    }
    // Only scene, camera and region are accepted at section level; a camera or region here gets
    // scene index -1.
    for (const TiXmlElement* el = section->FirstChildElement(); el; el = el->NextSiblingElement()) {
        const char* tag = el->Value();
        const Attributes a(el, fileName, result.warnings);
        if (std::strcmp(tag, "scene") == 0) readScene(el, fileName, result.warnings, world, models);
        else if (std::strcmp(tag, "camera") == 0) readCamera(a, -1, world);
        else if (std::strcmp(tag, "region") == 0) readRegion(a, -1, world);
        else a.warn("unknown element ignored (scene, camera or region expected)");
    }
    // ok stays false when no scene survived, even if section-level cameras or regions were read.
    if (world.scenes.empty()) {
        reportProblem(result.warnings, "\"%s\": the <engine3D> section holds no usable scene; no 3D scenes", fileName);
        return result;
    }
    // A single refusal was already warned about in readObject; this summary is only for two or
    // more.
    if (world.geometryRefused > 1)
        reportProblem(result.warnings, "\"%s\": %d objects from line %d on were skipped, over the 3D geometry budget",
                      fileName, world.geometryRefused, world.geometryRefusedLine);
    // Name clashes are checked once the whole section is in, so an element can clash with one read
    // after it.
    reportSharedNames(world, result.warnings);
    result.ok = true;
    return result;
}

}  // namespace

ReadResult readScript(const char* fileName, World& world, ModelCache* models) {
    ReadResult result;
    if (!startRead(fileName, world, result)) return result;
    TiXmlDocument doc;
    xml::Fault fault;
    if (!xml::loadFile(doc, fileName, nullptr, &fault)) {
        // When the file could not be opened, the row, column and text are taken from the TinyXML
        // document's error instead of from fault.
        if (doc.ErrorId() == TiXmlBase::TIXML_ERROR_OPENING_FILE) fault = {doc.ErrorRow(), doc.ErrorCol(), doc.ErrorDesc()};
        reportProblem(result.warnings, "cannot read \"%s\": %s (line %d, column %d); no 3D scenes", fileName,
                      fault.text.c_str(), fault.row, fault.column);
        return result;
    }
    return readDocument(fileName, doc, world, models);
}

ReadResult readScriptText(const char* fileName, const char* text, size_t size, World& world, ModelCache* models) {
    ReadResult result;
    if (!startRead(fileName, world, result)) return result;
    TiXmlDocument doc;
    xml::Fault fault;
    // A null text is reported as "none given", with fault's row and column as it was constructed.
    if (!text || !xml::parseText(doc, text, size, &fault)) {
        reportProblem(result.warnings, "cannot read the text of \"%s\": %s (line %d, column %d); no 3D scenes",
                      fileName, text ? fault.text.c_str() : "none given", fault.row, fault.column);
        return result;
    }
    return readDocument(fileName, doc, world, models);
}

}  // namespace zyl
