#include "author/CheckedScript.h"

#include <cstdio>

namespace author {

std::string CheckedScript::pathOf(const char* file) const {
    if (!file || file[0] == '/' || folder.empty()) return file ? file : "";
    return folder + "/" + file;
}

Object2D* CheckedScript::find(Target kind, const std::string& name) {
    for (Object2D& o : objects)
        if (o.kind == kind && o.name == name) return &o;
    return nullptr;
}

bool fileReadable(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f) std::fclose(f);
    return f != nullptr;
}

}  // namespace author
