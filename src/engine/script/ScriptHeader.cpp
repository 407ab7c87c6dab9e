// The script's integrity check and its header.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/script/ScriptCopy.h"
#include "engine/script/ScriptFile.h"
#include "engine/ZYL_DemoEngine.h"
#include "files/ShowFolder.h"
#include "platform/Log.h"
#include "platform/Text.h"
#include "platform/Platform.h"

bool DemoEngine::verifyScript(const char* fileName, uint32_t expected) {
    // Only a regular file within the script's bound is summed: a FIFO or a device never hangs.
    std::string bytes, error;
    if (!files::readRegularFile(fileName, files::limitOf(files::Kind::Script).maxBytes, bytes, error)) {
        platform::warn("script", "%s: %s", fileName, error.c_str());
        platform::exitProcess(-1);
    }
    return verifyScript(bytes, expected);
}

bool DemoEngine::verifyScript(const std::string& bytes, uint32_t expected) {
    uint32_t sum = uint32_t(-1);  // the read that met the end added its -1 too
    for (unsigned char c : bytes) sum += c;
    if (sum == expected) return true;
    platform::messageBox("Strange seeing something", "Constructor", platform::Buttons::Ok,
                         platform::Icon::Information);
    return false;
}

static void refuseScript(const char* text) {
    platform::messageBox(text, "XML parser Error", platform::Buttons::Ok, platform::Icon::Information);
    platform::exitProcess(-1);
}

static bool isOne(const char* value) { return std::atoi(value) == 1; }

void DemoEngine::loadProjectHeader(const char* fileName) {
    TiXmlDocument doc;
    script::loadOrDie(doc, fileName);
    loadProjectHeader(doc);
}

void DemoEngine::loadProjectHeader(const TiXmlDocument& doc) {
    int line = 0;
    if (const char* fault = script::headerFault(doc, line))
        refuseScript((std::string("Fatal Error :\n ") + fault).c_str());
    const TiXmlElement* header = doc.FirstChildElement("demoproject")->FirstChildElement("engineDEMO");

    if (const char* name = header->Attribute("name")) {
        if (!script::copyIfFits(demoName, sizeof demoName, name)) {
            platform::copyCut(demoName, sizeof demoName, name);
            script::warn(header, "the project name is cut to 31 characters", demoName);
        }
    }
    if (const char* t = header->Attribute("starttime")) startTime = float(std::atof(t));
    // mp3="1" a stream, it="1" a module; a 0 takes back its own kind only.
    if (const char* v = header->Attribute("mp3")) {
        if (isOne(v)) musicKind = MusicKind::Stream;
        else if (musicKind == MusicKind::Stream) musicKind = MusicKind::None;
    }
    if (const char* v = header->Attribute("it")) {
        if (isOne(v)) musicKind = MusicKind::Module;
        else if (musicKind == MusicKind::Module) musicKind = MusicKind::None;
    }
    if (const char* m = header->Attribute("music"))
        if (*m) script::copyIfFits(musicFile, sizeof musicFile, m);   // its length is checked above
    // Music from outside the show's folder is not played: the show runs silently on its clock.
    if (*musicFile && !script::inShowFolder(header, musicFile, "the music is not played")) {
        musicFile[0] = '\0';
        musicKind = MusicKind::None;
    }
    if (const char* v = header->Attribute("loadactions")) {
        loadActions = playActions = isOne(v);
    }
    if (const char* v = header->Attribute("interactive")) interactive = isOne(v);
}
