// The sync-tracker editor's document: <sync rows="N"><tracks><track name="…"><key row="R"
// value="V" interpolation="I"/>…</track></tracks></sync>, read as the editor writes it and
// written the same way (so the editor opens what the show saves).
#pragma once

#include "tracks/Track.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class TiXmlDocument;
class TiXmlElement;

namespace tracks {

struct DocumentProblem {
    int line = 0;          // 0 when the problem is the whole file's
    bool error = true;     // else a warning
    std::string text;
};

// Reads a document's text into `out` (cleared first), within the bounds of Track.h. Keys on a
// row twice keep the last; a key out of order is sorted and warned about. Returns false when
// there is an error (the document does not parse, is not a <sync> document, or a key or name is
// refused); `problems` says each with its line.
bool readDocument(const char* text, size_t size, TrackSet& out, uint32_t& rows,
                  std::vector<DocumentProblem>& problems);

// readDocument's reading of a document the XML library has parsed (it reads most documents
// without the library's nodes, the same way: see StreamedDocument.h).
bool readParsed(const TiXmlDocument& doc, TrackSet& out, uint32_t& rows, std::vector<DocumentProblem>& problems);

// Reads the <key row value interpolation> children of a <track> element into `track` (within
// `set`'s bounds): a refused key is an error and is skipped; a key out of order or a second key
// on a row is a warning (the last on a row is kept). False when a key was refused.
bool readKeys(const TiXmlElement& trackElement, Track& track, TrackSet& set, std::vector<DocumentProblem>& problems);

// The document's text for the tracks that have keys or are named: every track, in order.
std::string documentText(const TrackSet& tracks, uint32_t rows);

// Writes the document to a file of the show's folder: written beside, then renamed over it, so
// a failure leaves the old file whole. False with `error` (naming the file) when it cannot.
bool saveDocument(const std::string& name, const TrackSet& tracks, uint32_t rows, std::string& error);

}  // namespace tracks
