/*
 * Reads the script whole, refuses an empty file, parses it and checks its header, filling one
 * Copy; each failure becomes a single message naming the file and, where known, its line.
 */
#include "engine/script/ScriptCopy.h"

#include <cstring>

#include "engine/ZYL_DemoEngine.h"
#include "xml/XmlFile.h"

namespace script {

namespace {

// A line of 0 leaves the line out, giving "show.xml: error: …" rather than "show.xml:12: error:
// …".
std::string located(const char* fileName, int line, const std::string& text) {
    const std::string where = line > 0 ? ":" + std::to_string(line) : std::string();
    return std::string(fileName) + where + ": error: " + text;
}

}  // namespace

const char* headerFault(const TiXmlDocument& doc, int& line) {
    // Starts at 1 and moves to the deepest element reached, so each fault points at the element
    // that lacks its child.
    line = 1;
    const TiXmlElement* project = doc.FirstChildElement("demoproject");
    if (!project) return "The script has no <demoproject> element.";
    line = project->Row();
    const TiXmlElement* header = project->FirstChildElement("engineDEMO");
    if (!header) return "The script has no <engineDEMO> element in <demoproject>.";
    line = header->Row();
    const char* music = header->Attribute("music");
    if (music && std::strlen(music) > size_t(MUSIC_FILE_MAX))
        return "The music file name in the script is longer than 63 characters.";
    return nullptr;
}

bool readCopy(const char* fileName, Copy& copy, std::string& error) {
    std::string why;
    // Cleared first so a failed read leaves no tree from an earlier one.
    copy.doc.Clear();
    if (!files::readUnchangedFile(fileName, files::limitOf(files::Kind::Script).maxBytes, copy.bytes, copy.stamp,
                                  why)) {
        error = located(fileName, 0, why);
        return false;
    }
    if (copy.bytes.empty()) {
        error = located(fileName, 0, "the file is empty (a save in progress?)");
        return false;
    }
    // Names the document after the file so messages about its elements carry the file name.
    copy.doc.SetValue(fileName);
    xml::Fault unread;
    if (!xml::parseText(copy.doc, copy.bytes.data(), copy.bytes.size(), &unread)) {
        error = located(fileName, unread.row, unread.text);
        return false;
    }
    int line = 0;
    if (const char* fault = headerFault(copy.doc, line)) {
        error = located(fileName, line, fault);
        return false;
    }
    return true;
}

}  // namespace script
