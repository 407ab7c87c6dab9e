// The <tracks> section: its tempo, its keys and its document, read as the show reads them, and
// what each track's name drives: a kind of target of the table (engine/TrackTargets.h), one of
// its properties, and a thing of that name in engine2D or engine3D.
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "checker/AttributeRules.h"
#include "checker/NearestName.h"
#include "checker/Sections.h"
#include "checker/Vocabulary.h"
#include "engine/TrackTargets.h"
#include "scene3d/zylEngine.h"
#include "tracks/TrackSection.h"

namespace checker {

namespace {

const AttributeRule kTracks[] = {{"file", Form::Text}, {"bpm", Form::Text}, {"rowsPerBeat", Form::Text}};
const AttributeRule kTrack[] = {{"name", Form::Text}};
const AttributeRule kKey[] = {{"row", Form::Text}, {"value", Form::Text}, {"interpolation", Form::Text}};
const char* const kTrackChildren[] = {"key"};

// Whether NAME names a thing the row reaches, with the nearest name when it does not. A 2D object
// a track drives is in use.
bool reaches(const TrackTarget& t, const std::string& object, CheckedScript& script, std::string& hint) {
    auto thing = [&](int type) {
        if (!script.thingsKnown) return true;   // the scene engine's section could not be read
        const auto it = script.things.find(object);
        if (it != script.things.end() && it->second == type) return true;
        hint = script.nearestThing(object.c_str(), type);
        return false;
    };
    auto object2D = [&](std::initializer_list<Target> kinds) {
        for (Object2D& o : script.objects)
            for (Target k : kinds)
                if (o.kind == k && o.name == object) return (o.used = true);
        for (Target k : kinds)
            if (hint.empty()) hint = script.nearestObject(k, object.c_str());
        return false;
    };
    switch (t.names) {
        case TargetNames::Flash2D: return object2D({Target::Flash, Target::Skin});
        case TargetNames::Layer2D: return object2D({Target::Layer});
        case TargetNames::ShaderLayer: return object2D({Target::Shader});
        case TargetNames::SceneCamera: return thing(ZYL_THING_CAMERA);
        case TargetNames::SceneObject: return thing(ZYL_THING_OBJECT);
        case TargetNames::SceneEmitter: return thing(ZYL_THING_EMITTER);
        case TargetNames::Scene: return thing(ZYL_THING_SCENE);
        case TargetNames::None: return true;
    }
    return true;
}

const char* thingWords(TargetNames n) {
    switch (n) {
        case TargetNames::Flash2D: return "flash or skin of engine2D";
        case TargetNames::Layer2D: return "layer of engine2D";
        case TargetNames::ShaderLayer: return "shader layer of engine2D";
        case TargetNames::SceneCamera: return "camera of engine3D";
        case TargetNames::SceneObject: return "object, model or model node of engine3D";
        case TargetNames::SceneEmitter: return "emitter of engine3D";
        case TargetNames::Scene: return "scene of engine3D";
        case TargetNames::None: break;
    }
    return "thing";
}

}  // namespace

void checkTrackName(const std::string& name, int line, CheckedScript& script, CheckReport& report) {
    size_t count = 0;
    const TrackTarget* rows = trackTargets(count);
    int property = -1;
    TargetFit fit = TargetFit::Free;
    const TrackTarget* t = targetOf(name, property, fit);
    const TargetName parts = splitTargetName(name);
    if (fit == TargetFit::UnknownKind) {
        std::vector<const char*> words;
        for (size_t i = 0; i < count; ++i)
            if (rows[i].named) words.push_back(rows[i].word);
        const std::string word(parts.word);
        report.warning(line, "track \"%s\": '%s' is no kind of target (2d, shader, cam, obj, emit, scene)%s; it is a free track",
                       name.c_str(), word.c_str(), didYouMean(word.c_str(), words.data(), words.size()).c_str());
        return;
    }
    if (fit == TargetFit::UnknownProperty) {
        std::vector<const char*> properties;
        std::string known;
        for (size_t i = 0; i < count; ++i) {
            if (parts.word != rows[i].word || parts.colon != rows[i].named) continue;
            for (int p = 0; p < rows[i].propertyCount; ++p) {
                properties.push_back(rows[i].properties[p]);
                known += (known.empty() ? "" : ", ") + std::string(rows[i].properties[p]);
            }
        }
        const std::string asked(parts.property);
        report.error(line, "track \"%s\": %s has no property '%s' (%s)%s", name.c_str(),
                     std::string(parts.word).c_str(), asked.c_str(), known.c_str(),
                     didYouMean(asked.c_str(), properties.data(), properties.size()).c_str());
        return;
    }
    if (!t) return;   // a free track
    std::string hint;
    const std::string object(parts.object);
    if (!reaches(*t, object, script, hint))
        report.error(line, "track \"%s\": no %s named '%s'%s", name.c_str(), thingWords(t->names), object.c_str(),
                     hint.c_str());
}

void checkTracks(const TiXmlElement& project, CheckedScript& script, CheckReport& report) {
    const TiXmlElement* section = project.FirstChildElement("tracks");
    if (section && section->NextSiblingElement("tracks"))
        report.warning(section->NextSiblingElement("tracks")->Row(), "a second <tracks> section: the show reads the first");
    if (section) checkAttributes(*section, table(kTracks), report);
    std::set<std::string> declared;
    // Without a section the recording beside the script, if any, is still read below.
    for (const TiXmlElement* t = section ? section->FirstChildElement("track") : nullptr; t;
         t = t->NextSiblingElement("track")) {
        checkAttributes(*t, table(kTrack), report);
        checkChildren(*t, kTrackChildren, report);
        for (const TiXmlElement* k = t->FirstChildElement("key"); k; k = k->NextSiblingElement("key"))
            checkAttributes(*k, table(kKey), report);
        if (const char* name = t->Attribute("name")) {
            declared.insert(name);
            if (!tracks::nameProblem(name)) checkTrackName(name, t->Row(), script, report);
        }
    }
    // The keys, the tempo and the document, as the show reads them.
    tracks::TrackSet set;
    tracks::Section read;
    std::vector<tracks::SectionProblem> problems;
    tracks::readSection(&project, report.file(), set, read, problems, script.folder);
    for (const tracks::SectionProblem& p : problems) {
        if (p.file == report.file()) {
            report.add(p.line, p.error, p.text.c_str());
            continue;
        }
        // The document's problems are its own file's; a path from here names it.
        const std::string file = script.folder.empty() || script.folder == "." ? p.file : script.folder + "/" + p.file;
        report.addIn(file, p.line, p.error, p.text.c_str());
    }
    std::string path;
    if (!read.file.empty()) script.fileProblem(read.file.c_str(), files::Kind::Tracks, path);   // counted when read
    // Tracks only the document has drive their targets too.
    for (size_t i = 0; i < set.size(); ++i)
        if (!declared.count(set.at(i).name())) checkTrackName(set.at(i).name(), read.fileLine, script, report);
}

void trackWords(Vocabulary& words) {
    words.add("tracks", "tracks", table(kTracks));
    words.add("tracks", "track", table(kTrack));
    words.add("tracks", "key", table(kKey));
}

}  // namespace checker
