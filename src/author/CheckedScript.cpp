/*
 * Holds the checker's helpers over a script's record: file paths resolved against the script's
 * folder, lookups of flat objects by kind and name, and nearest-name suggestions drawn from the
 * objects or the scene engine's things.
 */
#include "author/CheckedScript.h"

#include "author/NearestName.h"

#include <cstdio>

namespace author {

std::string CheckedScript::pathOf(const char* file) const {
    if (!file) return "";
    // Absolute names, or any name when the script has no folder, stay as written; folder "show"
    // with "a.png" gives "show/a.png". Only non-empty names are recorded.
    const std::string path = file[0] == '/' || folder.empty() ? file : folder + "/" + file;
    if (*file) named.insert(path);
    return path;
}

Object2D* CheckedScript::find(Target kind, const std::string& name) {
    for (Object2D& o : objects)
        if (o.kind == kind && o.name == name) return &o;
    return nullptr;
}

// Readable here means only that fopen for binary reading succeeds.
bool fileReadable(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f) std::fclose(f);
    return f != nullptr;
}

std::string CheckedScript::nearestObject(Target kind, const char* name) const {
    std::vector<const char*> names;
    for (const Object2D& o : objects)
        if (o.kind == kind) names.push_back(o.name.c_str());
    return didYouMean(name, names.data(), names.size());
}

std::string CheckedScript::nearestThing(const char* name, int type) const {
    std::vector<const char*> names;
    // A negative type offers every thing's name as a candidate.
    for (const auto& t : things)
        if (type < 0 || t.second == type) names.push_back(t.first.c_str());
    return didYouMean(name, names.data(), names.size());
}

}  // namespace author
