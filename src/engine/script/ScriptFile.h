// Opening the project script. At start-up each loader reads it by name, and all of them end the
// program the same way when it does not parse; a reload reads it once (ScriptCopy.h) and hands
// every loader the same document.
#pragma once

#include <tinyxml.h>

namespace script {

// Loads and parses fileName into doc; on failure says why on standard error (the file, and its
// line when it does not parse), shows the parser box and ends the process with status -1.
void loadOrDie(TiXmlDocument& doc, const char* fileName);

// The first child element `name` of parent, or null.
TiXmlElement* child(TiXmlNode* parent, const char* name);
const TiXmlElement* child(const TiXmlNode* parent, const char* name);

// Copies text into a field of `size` bytes. Returns false (and copies nothing) when it does
// not fit with its terminator.
bool copyIfFits(char* field, unsigned size, const char* text);


// One line on standard error about the script, naming its line.
void warn(const TiXmlElement* at, const char* what, const char* detail = nullptr);
// The same for what the show refuses outright: "FILE:LINE: error: what: detail".
void error(const TiXmlElement* at, const char* what, const char* detail = nullptr);

// True when `name` (a file the script names) lies inside the show's folder; otherwise says so
// as an error at `at` ("... skipped: NAME lies outside the show's folder") and returns false.
bool inShowFolder(const TiXmlElement* at, const char* name, const char* what);

}  // namespace script
