// Writes Z2D scene files (the loading picture's format): the signature, one spare byte, the
// entry count and, per entry, a name, a sprite slot and one JPEG file's bytes.
#pragma once

#include <string>
#include <vector>

struct Z2DSceneEntry {
    int slot = 0;
    std::string name;
    std::string jpegPath;
};

// Parses "slot:name:file" (the file part may itself hold ':'). False, with a message on
// standard error, for a slot outside 0..9, a name over 255 bytes or a missing part.
bool parseSceneEntry(const char* arg, Z2DSceneEntry& entry);

// Writes the scene file through a temporary file beside it, renamed into place only when every
// entry was written. False, with a message on standard error, when an entry is refused, an
// input is unreadable or not a JPEG, or the file cannot be written; the target is then untouched.
bool packSceneFile(const std::string& outPath, const std::vector<Z2DSceneEntry>& entries);
