#include "tracks/TrackDocument.h"

#include "files/ShowFolder.h"
#include "files/NewFile.h"
#include "tracks/KeyList.h"
#include "tracks/StreamedDocument.h"
#include "xml/XmlFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tracks {
namespace {

constexpr size_t kLibraryReadsBroken = 1 << 20;   // bytes of a broken document the library reads for its words

void say(std::vector<DocumentProblem>& problems, int line, bool error, std::string text) {
    problems.push_back({line, error, std::move(text)});
}

// A name as an attribute's text: the five XML specials escaped, every other byte as it is (UTF-8
// stays UTF-8, so the editor and the next read see the same name).
std::string attributeText(const std::string& name) {
    std::string out;
    for (char c : name) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: out += c;
        }
    }
    return out;
}

}  // namespace

bool readKeys(const TiXmlElement& trackElement, Track& track, TrackSet& set, std::vector<DocumentProblem>& problems) {
    KeyList keys(track, set);
    for (const TiXmlElement* k = trackElement.FirstChildElement("key"); k; k = k->NextSiblingElement("key"))
        keys.add(k->Attribute("row"), k->Attribute("value"), k->Attribute("interpolation"), k->Row(), problems);
    return keys.finish(track, trackElement.Row(), problems);
}

bool readDocument(const char* text, size_t size, TrackSet& out, uint32_t& rows,
                  std::vector<DocumentProblem>& problems) {
    out.clear();
    rows = 0;
    bool ok = true;
    int brokenLine = 0;
    if (readStreamed(text, size, out, rows, problems, ok, &brokenLine)) return ok;
    // A large broken document is said in our words: the library would first hold all of it that
    // parses in its nodes (60 MB of keys, 1.2 GB).
    if (brokenLine > 0 && size > kLibraryReadsBroken) {
        say(problems, brokenLine, true, "not XML: the document breaks off here");
        return false;
    }
    // What the walk gave up on is the library's to read (and to say its fault in its words).
    TiXmlDocument doc;
    xml::Fault fault;
    if (!xml::parseText(doc, text, size, &fault)) {
        say(problems, fault.row, true, fault.said("not XML: "));
        return false;
    }
    return readParsed(doc, out, rows, problems);
}

bool readParsed(const TiXmlDocument& doc, TrackSet& out, uint32_t& rows, std::vector<DocumentProblem>& problems) {
    out.clear();
    rows = 0;
    bool ok = true;
    const TiXmlElement* sync = doc.RootElement();
    if (!sync || std::strcmp(sync->Value(), "sync") != 0) {
        say(problems, sync ? sync->Row() : 0, true, "not a sync-tracker document (its root is not <sync>)");
        return false;
    }
    double rowCount = 0;
    if (numberIn(sync->Attribute("rows"), rowCount) && rowCount >= 0 && rowCount <= kMaxRow) rows = uint32_t(rowCount);
    const TiXmlElement* list = sync->FirstChildElement("tracks");
    for (const TiXmlElement* t = list ? list->FirstChildElement() : nullptr; t; t = t->NextSiblingElement()) {
        if (std::strcmp(t->Value(), "track") != 0) continue;
        const char* name = t->Attribute("name");
        const char* why = nameProblem(name ? name : "");
        if (why) {
            say(problems, t->Row(), true, why);
            ok = false;
            continue;
        }
        if (out.find(name)) say(problems, t->Row(), false, std::string("track \"") + name + "\" twice: its keys are joined");
        Track* track = out.add(name);
        if (!track) {
            say(problems, t->Row(), true, "too many tracks (at most 4096)");
            return false;
        }
        if (!readKeys(*t, *track, out, problems)) ok = false;
    }
    return ok;
}

std::string documentText(const TrackSet& tracks, uint32_t rows) {
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<sync rows=\"" + std::to_string(rows) +
                       "\">\n\t<tracks>\n";
    char number[64];
    for (size_t i = 0; i < tracks.size(); ++i) {
        const Track& t = tracks.at(i);
        text += "\t\t<track name=\"" + attributeText(t.name()) + "\">\n";
        for (const Key& k : t.keys()) {
            std::snprintf(number, sizeof number, "%.9g", double(k.value));
            text += "\t\t\t<key row=\"" + std::to_string(k.row) + "\" value=\"" + number +
                    "\" interpolation=\"" + std::to_string(int(k.interpolation)) + "\"/>\n";
        }
        text += "\t\t</track>\n";
    }
    text += "\t</tracks>\n</sync>\n";
    return text;
}

bool saveDocument(const std::string& name, const TrackSet& tracks, uint32_t rows, std::string& error) {
    const files::Resolved where = files::writableInShowFolder(name);
    if (!where.ok()) {
        error = name + ": " + where.error;
        return false;
    }
    // Written under a new name beside it and renamed over it (files/NewFile.h): never through
    // a link or into a FIFO a shared show put there.
    return files::writeNewFile(where.path, documentText(tracks, rows), error);
}

}  // namespace tracks
