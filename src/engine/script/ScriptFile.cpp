/*
 * Helpers the script loaders share: loading that ends the process on failure, child lookups that
 * accept a null parent, a bounded copy, and one-line messages naming the file and line.
 */
#include "engine/script/ScriptFile.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "files/ShowFolder.h"
#include "platform/Log.h"
#include "platform/Platform.h"
#include "xml/XmlFile.h"

namespace script {

void loadOrDie(TiXmlDocument& doc, const char* fileName) {
    std::string why;
    xml::Fault fault;
    if (!xml::loadFile(doc, fileName, &why, &fault)) {
        // A file that cannot be opened has no line to name; a parse fault names its row.
        if (doc.ErrorId() == TiXmlBase::TIXML_ERROR_OPENING_FILE)
            platform::warn("script", "%s: %s", fileName ? fileName : "(no script named)", why.c_str());
        else
            platform::warn("script", "%s:%d: error: %s", fileName, fault.row, fault.text.c_str());
        platform::messageBox("Fatal Error :\n Script File information appears to be CORRUPT or INCORRECT",
                             "XML parser Error", platform::Buttons::Ok, platform::Icon::Information);
        platform::exitProcess(-1);
    }
}

TiXmlElement* child(TiXmlNode* parent, const char* name) {
    return parent ? parent->FirstChildElement(name) : nullptr;
}

const TiXmlElement* child(const TiXmlNode* parent, const char* name) {
    return parent ? parent->FirstChildElement(name) : nullptr;
}

bool copyIfFits(char* field, unsigned size, const char* text) {
    // A field of 32 bytes holds at most 31 characters: 32 characters need 33 bytes and return
    // false with the field untouched.
    const size_t n = std::strlen(text);
    if (n + 1 > size) return false;
    std::memcpy(field, text, n + 1);
    return true;
}

namespace {

void say(const TiXmlElement* at, const char* kind, const char* what, const char* detail) {
    const TiXmlDocument* doc = at ? at->GetDocument() : nullptr;
    // The document's value is the file name readCopy gives it; with no element, or a document
    // without a name, the messages fall back to a fixed name.
    const char* file = doc && doc->Value() && *doc->Value() ? doc->Value() : "demotest.xml";
    const char* sep = detail ? ": " : "";
    if (at)
        platform::warn("script", "%s:%d: %s%s%s%s", file, at->Row(), kind, what, sep, detail ? detail : "");
    else
        platform::warn("script", "%s: %s%s%s%s", file, kind, what, sep, detail ? detail : "");
}

}  // namespace

void warn(const TiXmlElement* at, const char* what, const char* detail) { say(at, "", what, detail); }

void error(const TiXmlElement* at, const char* what, const char* detail) { say(at, "error: ", what, detail); }

bool inShowFolder(const TiXmlElement* at, const char* name, const char* what) {
    // A null name means the script names no file, which passes.
    if (!name) return true;
    const files::Resolved r = files::inShowFolder(name);
    if (r.ok()) return true;
    error(at, what, r.error.c_str());
    return false;
}

}  // namespace script
