/*
 * Answers the cross-section questions of the section checks from what CheckedScript has gathered:
 * whether a named file can be read, which 2D object carries a name, and which name to suggest for
 * one that is not there.
 */
#include "checker/CheckedScript.h"

#include "checker/NearestName.h"

#include <sys/stat.h>

namespace checker {

std::string CheckedScript::fileProblem(const char* file, files::Kind kind, std::string& path) const {
    // An empty folder means the current one and a null name means the empty one; a name that
    // resolves outside the folder fails before the disk is looked at.
    const files::Resolved r = files::inFolder(folder.empty() ? "." : folder, file ? file : "");
    if (!r.ok()) return std::string("lies ") + files::kOutsideText;
    path = r.path;
    struct stat st {};
    // stat only tells a missing file apart; whether it is a regular file and within its kind's
    // size limit is checked next.
    if (::stat(path.c_str(), &st) != 0) return "is missing";
    uint64_t size = 0;
    std::string error;
    if (files::checkRegularFile(path, files::limitOf(kind).maxBytes, size, error)) {
        // Recorded although the method is const, since named is mutable; filesChecked counts these
        // paths.
        named.insert(path);
        return {};
    }
    // A size error is reworded with the kind's limit text; every other error is passed on as
    // checkRegularFile wrote it.
    return error.rfind("is larger", 0) == 0 ? files::overLimitText(kind) : error;
}

Object2D* CheckedScript::find(Target kind, const std::string& name) {
    // The first object with both the kind and the name matches; the pointer stays valid only until
    // objects grows.
    for (Object2D& o : objects)
        if (o.kind == kind && o.name == name) return &o;
    return nullptr;
}

std::string CheckedScript::nearestObject(Target kind, const char* name) const {
    std::vector<const char*> names;
    for (const Object2D& o : objects)
        if (o.kind == kind) names.push_back(o.name.c_str());
    return didYouMean(name, names.data(), names.size());
}

std::string CheckedScript::nearestThing(const char* name, int type) const {
    std::vector<const char*> names;
    for (const auto& t : things)
        if (type < 0 || t.second == type) names.push_back(t.first.c_str());
    return didYouMean(name, names.data(), names.size());
}

}  // namespace checker
