#include "engine/script/SaveTarget.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#include "engine/script/ScriptCopy.h"

namespace script {

namespace {

constexpr long kValuesMax = 65536;   // attribute values looked at, at most: a bounded cost a save

// Where a name leads: its file (when there is one) and its resolved path (its folder's real
// path and its last part, when the file does not exist yet).
struct Place {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    std::string path;
};

std::string realPathOf(const std::string& name) {
    char* real = ::realpath(name.c_str(), nullptr);
    if (!real) return {};
    std::string out(real);
    std::free(real);
    return out;
}

Place placeOf(const std::string& name) {
    Place p;
    struct stat st {};
    if (::stat(name.c_str(), &st) == 0) {
        p.exists = true;
        p.device = st.st_dev;
        p.inode = st.st_ino;
        p.path = realPathOf(name);
        return p;
    }
    const size_t slash = name.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : name.substr(0, slash + 1);
    const std::string real = realPathOf(folder);
    if (!real.empty()) p.path = real + "/" + name.substr(slash == std::string::npos ? 0 : slash + 1);
    return p;
}

bool samePlace(const Place& a, const Place& b) {
    if (a.exists && b.exists) return a.device == b.device && a.inode == b.inode;
    return !a.path.empty() && a.path == b.path;
}

// The next element in document order, without recursion.
const TiXmlElement* nextElement(const TiXmlElement* e) {
    if (const TiXmlElement* child = e->FirstChildElement()) return child;
    for (const TiXmlNode* n = e; n; n = n->Parent()) {
        if (const TiXmlElement* sibling = n->NextSiblingElement()) return sibling;
        if (!n->Parent() || !n->Parent()->ToElement()) return nullptr;
    }
    return nullptr;
}

}  // namespace

std::string keysTargetFault(const char* scriptFile, const std::string& target) {
    const Place keys = placeOf(target);
    const std::string refusal = ": the keys are not saved over it (name another file in <tracks file=\"...\">)";
    if (samePlace(keys, placeOf(scriptFile))) return target + ": the show reads it as its script" + refusal;
    Copy copy;
    std::string unread;
    if (!readCopy(scriptFile, copy, unread)) return {};   // only the script itself is known then
    long looked = 0;
    for (const TiXmlElement* e = copy.doc.FirstChildElement(); e && looked < kValuesMax; e = nextElement(e)) {
        const bool ownSection = std::strcmp(e->Value(), "tracks") == 0;
        for (const TiXmlAttribute* a = e->FirstAttribute(); a && looked < kValuesMax; a = a->Next()) {
            const char* value = a->Value();
            if (!value || !*value || (ownSection && std::strcmp(a->Name(), "file") == 0)) continue;
            if (std::strlen(value) >= PATH_MAX) continue;
            ++looked;
            if (samePlace(keys, placeOf(value)))
                return target + ": the script names it at line " + std::to_string(e->Row()) + " (<" + e->Value() +
                       " " + a->Name() + "=\"" + value + "\">) and the show reads it as that" + refusal;
        }
    }
    return {};
}

}  // namespace script
