// A sync-tracker document read without the XML library's nodes (xml/XmlWalk.h): a 60 MB file
// of two million keys is 1.2 GB of them, against a few bytes a key here. Read as readDocument
// reads it from the library's nodes, to the same tracks, keys and problems.
#pragma once

#include "tracks/TrackDocument.h"

namespace tracks {

// False when the walk gave up (the text is not XML the walk follows to its end): then nothing is
// read, and the library must read the text, or say it is broken at `*brokenLine` when that is
// not 0 (the walk stopped where the library surely fails too). Else `ok` is readDocument's answer.
bool readStreamed(const char* text, size_t size, TrackSet& out, uint32_t& rows, std::vector<DocumentProblem>& problems,
                  bool& ok, int* brokenLine = nullptr);

}  // namespace tracks
