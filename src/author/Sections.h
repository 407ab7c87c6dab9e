// The checks of the script's sections, in the order the show reads them. Each reports into the
// report and records what later checks need in the CheckedScript.
#pragma once

#include <tinyxml.h>

#include "author/CheckReport.h"
#include "author/CheckedScript.h"

namespace author {

void checkHeader(const TiXmlElement& header, CheckedScript& script, CheckReport& report);
void checkObjects2D(const TiXmlElement& section, CheckedScript& script, CheckReport& report);
// `section` may be null (no engine3D element): the scene engine reports that itself.
void checkScene3D(const char* path, const TiXmlElement* section, CheckedScript& script, CheckReport& report);
void checkEffects(const TiXmlElement& header, CheckedScript& script, CheckReport& report);
// Objects that no FX entry names and no interactive key reaches.
void reportUnusedObjects(CheckedScript& script, CheckReport& report);

}  // namespace author
