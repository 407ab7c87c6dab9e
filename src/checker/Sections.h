// The checks of the script's sections, in the order the show reads them. Each reports into the
// report and records what later checks need in the CheckedScript.
#pragma once

#include <tinyxml.h>

#include "checker/CheckReport.h"
#include "checker/CheckedScript.h"

namespace checker {

void checkHeader(const TiXmlElement& header, CheckedScript& script, CheckReport& report);
void checkObjects2D(const TiXmlElement& section, CheckedScript& script, CheckReport& report);
// The scene engine's messages that belong to no single line are reported on `sectionLine`.
void checkScene3D(const char* path, int sectionLine, CheckedScript& script, CheckReport& report);
void checkEffects(const TiXmlElement& header, CheckedScript& script, CheckReport& report);
// Flashes and skins of the timeline that the direct mode draws under a scene with a background,
// or not at all: after the timeline and the scene engine's names.
void checkDrawingOrder(const TiXmlElement& project, CheckedScript& script, CheckReport& report);
// The <greetings> sections of the project.
void checkGreetings(const TiXmlElement& project, CheckReport& report);
// The <keys> section of the project: after the objects and the scene engine's names are known.
void checkKeys(const TiXmlElement& project, CheckedScript& script, CheckReport& report);
// The <tracks> section: its keys and document, and what each track's name drives (after the
// objects and the scene engine's names are known).
void checkTracks(const TiXmlElement& project, CheckedScript& script, CheckReport& report);
// Objects that no FX entry names and no interactive key reaches.
void reportUnusedObjects(CheckedScript& script, CheckReport& report);

}  // namespace checker
