// Reading a script's <greetings> sections: the lines of the chosen language take the place of
// the built-in text. Without a section the built-in text plays, as it always did.
#include <cstdio>
#include <cstring>

#include "engine/script/ScriptFile.h"
#include "engine/ZYL_DemoEngine.h"

namespace {

// The section of the chosen language; else one without a language; else the first one.
const TiXmlElement* chooseSection(const TiXmlElement* project, const char* language) {
    const TiXmlElement *first = nullptr, *anyLanguage = nullptr;
    if (!project) return nullptr;
    for (const TiXmlElement* g = project->FirstChildElement("greetings"); g; g = g->NextSiblingElement("greetings")) {
        const char* lang = g->Attribute("lang");
        if (lang && std::strcmp(lang, language) == 0) return g;
        if (!first) first = g;
        if (!lang && !anyLanguage) anyLanguage = g;
    }
    return anyLanguage ? anyLanguage : first;
}

}  // namespace

void DemoEngine::loadGreetings(const char* fileName) {
    TiXmlDocument doc;
    script::loadOrDie(doc, fileName);
    loadGreetings(doc);
}

void DemoEngine::loadGreetings(const TiXmlDocument& doc) {
    const TiXmlElement* section = chooseSection(script::child(&doc, "demoproject"), scroller.english() ? "en" : "es");
    if (!section) {
        scroller.useBuiltIn();
        return;
    }
    // Pointers into the document, which lives until the lines are copied.
    const char* lines[SCROLLER_SLOTS];
    int count = 0;
    char text[96];
    for (const TiXmlElement* line = section->FirstChildElement("line"); line; line = line->NextSiblingElement("line")) {
        if (count == SCROLLER_SLOTS) {
            std::snprintf(text, sizeof text, "greetings lines skipped from here on: the greetings hold %d lines",
                          SCROLLER_SLOTS);
            script::warn(line, text);
            break;
        }
        const char* words = line->GetText() ? line->GetText() : "";
        if (std::strlen(words) > size_t(SCROLLER_LINE - 1)) {
            std::snprintf(text, sizeof text, "greetings line cut to %d characters", SCROLLER_LINE - 1);
            script::warn(line, text);
        }
        lines[count++] = words;
    }
    scroller.useLines(lines, count);
}

void DemoEngine::loadGreetingsAndKeys(const char* fileName) {
    TiXmlDocument doc;
    script::loadOrDie(doc, fileName);
    loadGreetingsAndKeys(doc);
}

void DemoEngine::loadGreetingsAndKeys(const TiXmlDocument& doc) {
    loadGreetings(doc);
    loadKeyMap(doc);
}
