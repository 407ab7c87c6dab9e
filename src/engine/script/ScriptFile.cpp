#include "engine/script/ScriptFile.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/Log.h"
#include "platform/Platform.h"
#include "xml/XmlFile.h"

namespace script {

void loadOrDie(TiXmlDocument& doc, const char* fileName) {
    std::string why;
    if (!xml::loadFile(doc, fileName, &why)) {
        if (!why.empty())
            platform::warn("script", "%s: error: %s", fileName ? fileName : "", why.c_str());
        else
            platform::warn("script", "%s:%d: error: %s", fileName, doc.ErrorRow(), doc.ErrorDesc());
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
    const size_t n = std::strlen(text);
    if (n + 1 > size) return false;
    std::memcpy(field, text, n + 1);
    return true;
}

void warn(const TiXmlElement* at, const char* what, const char* detail) {
    const TiXmlDocument* doc = at ? at->GetDocument() : nullptr;
    const char* file = doc && doc->Value() && *doc->Value() ? doc->Value() : "demotest.xml";
    const char* sep = detail ? ": " : "";
    if (at)
        platform::warn("script", "%s:%d: %s%s%s", file, at->Row(), what, sep, detail ? detail : "");
    else
        platform::warn("script", "%s: %s%s%s", file, what, sep, detail ? detail : "");
}

}  // namespace script
