// The project script read once into memory for a reload (F9, the author's live reload): its
// bytes, the document parsed from them and how the file looked when read. Every section is
// loaded from this one copy, so a save caught halfway never hands the loaders two different
// files, and a copy that does not check leaves the running show as it was.
#pragma once

#include <tinyxml.h>

#include <string>

#include "files/ShowFolder.h"

namespace script {

struct Copy {
    std::string bytes;     // the file as read: the scene engine reads its section from these
    TiXmlDocument doc;     // parsed from `bytes`, named by the file (messages name it)
    files::Stamp stamp;    // the file before it was read
};

// Reads `fileName` whole (a regular file within the script's bound, unchanged while read) and
// checks that it parses into a header the show can take (see headerFault). False with `error`
// set ("FILE:LINE: error: …", "FILE: error: …" where no line applies) otherwise.
bool readCopy(const char* fileName, Copy& copy, std::string& error);

// What keeps the show from taking the script's header: no <demoproject>, no <engineDEMO> in
// it, a music name over 63 characters. Null when nothing does; else the text, and `line`.
const char* headerFault(const TiXmlDocument& doc, int& line);

}  // namespace script
