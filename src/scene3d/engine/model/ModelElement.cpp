// <model name file .../>: a 3D file placed in a scene, with its cameras added to the scene's.
#include <algorithm>
#include <cstring>
#include <string>

#include "files/ShowFolder.h"
#include "script/Attributes.h"
#include "model/ModelCache.h"
#include "script/ScriptReader.h"

namespace zyl {

namespace {

// readModel only warns when the lights of all the scene's models together pass this count; it
// removes none of them itself.
constexpr int FILE_LIGHTS_MAX = 6;   // GL_LIGHT2..7: the scene's sun and fill take the first two

// The show's folder: the script's (the program runs in it; a check may name it from elsewhere).
std::string folderOfScript(const char* scriptFile) {
    // Everything before the last slash: "shows/a/play.txt" gives "shows/a", "/play.txt" gives "/",
    // and a bare name or a null gives the empty string.
    const std::string script = scriptFile ? scriptFile : "";
    const size_t slash = script.find_last_of('/');
    return slash == std::string::npos ? std::string() : slash == 0 ? std::string("/") : script.substr(0, slash);
}

// Each named camera of the file becomes a scene camera tied to the object at `objectIndex` and to
// its place `k` in the file's list; unnamed ones are passed over silently. A name counts as taken
// only by a camera of the same scene, this file's earlier cameras included, while the CAMERAS_MAX
// cap counts the cameras of all scenes.
void addCameras(const Attributes& a, const Model& m, int sceneIndex, int objectIndex, World& world) {
    for (size_t k = 0; k < m.cameras.size(); ++k) {
        const ModelCamera& mc = m.cameras[k];
        if (mc.name.empty()) continue;
        bool taken = false;
        for (const Camera& other : world.cameras) taken = taken || (other.scene == sceneIndex && other.name.is(mc.name.text));
        if (taken) {
            a.warn("the scene has a camera \"%s\" already; the file's is not used", mc.name.text);
            continue;
        }
        if (world.cameras.size() >= CAMERAS_MAX) {
            a.warn("more than %d cameras; the file's camera \"%s\" is not used", int(CAMERAS_MAX), mc.name.text);
            continue;
        }
        Camera c;
        c.name = mc.name;
        c.scene = sceneIndex;
        c.path = Path::File;
        c.object = objectIndex;
        c.fileCamera = int(k);
        c.fov = mc.fovY;
        world.cameras.push_back(c);
    }
}

// fit="SIZE": the model scaled so its box's largest side is SIZE scene units (times `scale`),
// its box's centre on `pos`.
void fitModel(const Attributes& a, const Model& model, Object& o, ModelUse& use) {
    if (!a.has("fit")) return;
    const float size = a.number("fit", 0, 0, 1e6f);
    const Vec3 side = model.high - model.low;
    const float largest = std::max(side.x, std::max(side.y, side.z));
    // Written as a negated comparison so that a NaN size is refused as well as zero or less.
    if (!(size > 0)) {
        a.warn("fit=\"%s\" is no size over 0; the model is drawn at its own size", a.text("fit"));
        return;
    }
    if (model.empty || !(largest > 0)) {
        a.warn("fit: the model has no extent to fit; it is drawn at its own size");
        return;
    }
    // Example: a box from (-1,0,-2) to (1,4,2) has sides (2,4,4), so fit="2" multiplies the scale
    // by 2/4 = 0.5 and sets the centre to (0,2,0), which placement shifts onto the origin before
    // scaling and placing.
    o.scale = o.scale * (size / largest);
    use.centre = (model.low + model.high) * 0.5f;
}

}  // namespace

// Each refusal warns and returns before anything is added, so the scene and the world's cameras
// stay as they were.
void readModel(const Attributes& a, const char* scriptFile, int sceneIndex, Scene& scene, World& world, ModelCache* models) {
    a.checkKnownWords();
    if (scene.objects.size() >= OBJECTS_MAX) {
        a.warn("more than %d objects in one scene; skipped", int(OBJECTS_MAX));
        return;
    }
    const char* file = a.text("file");
    if (!file || !*file) {
        a.warn("has no file; skipped");
        return;
    }
    if (!models) {
        a.warn("models are not read here; skipped");
        return;
    }
    const std::string folder = folderOfScript(scriptFile);
    // Only the verdict on the path is used; the cache is handed the folder and the file name as
    // written.
    const files::Resolved inside = files::inFolder(folder, file);
    if (!inside.ok()) {
        a.warn("model file %s; skipped", inside.error.c_str());
        return;
    }
    std::string error;
    std::vector<std::string> notes;
    std::shared_ptr<Model> model = models->model(folder, file, error, notes);
    for (const std::string& note : notes) a.warn("model file \"%s\": %s", file, note.c_str());
    if (!model) {
        a.warn("model file \"%s\": %s; skipped", file, error.c_str());
        return;
    }
    Object o;
    o.kind = Kind::Model;
    a.name(o.name, false);
    readMaterial(a, o.mat);
    readClock(a, o.clock);
    readPlacement(a, o);
    auto use = std::make_shared<ModelUse>();
    use->file = model;
    // Per-node state starts with every node shown, untweaked and visible; poseModel fills pose and
    // needs each of these arrays to hold one entry per node of the file.
    use->nodeShown.assign(model->nodes.size(), 1);
    use->nodeTweaks.assign(model->nodes.size(), Tweak{});
    use->visible.assign(model->nodes.size(), 1);
    use->pose.resize(model->nodes.size());
    use->morphWeights.assign(model->morphWeightCount, 0.0f);
    use->blendSet = a.has("blend");
    use->litSet = a.has("lit");
    use->specularSet = a.has("specular");
    use->shininessSet = a.has("shininess");
    use->line = a.line();
    use->fileName = file;
    fitModel(a, *model, o, *use);
    o.model = use;
    // This model's lights plus those of every model already in the scene: 4 before and 3 here make
    // 7, over 6, and each model added after that warns again.
    size_t lights = model->lights.size();
    for (const Object& other : scene.objects)
        if (other.model) lights += other.model->file->lights.size();
    if (lights > size_t(FILE_LIGHTS_MAX))
        a.warn("the scene's models bring %zu lights; only the first %d light it", lights, FILE_LIGHTS_MAX);
    // Runs before the push so that scene.objects.size() is the index the new object will take.
    addCameras(a, *model, sceneIndex, int(scene.objects.size()), world);
    scene.objects.push_back(std::move(o));
}

}  // namespace zyl
