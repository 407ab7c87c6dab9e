// The checks of the script's sections, in the order the show reads them. Each reports into the
// report and records what later checks need in the CheckedScript.
#pragma once

#include <tinyxml.h>

#include <string>

#include "checker/CheckReport.h"
#include "checker/CheckedScript.h"

namespace checker {

void checkHeader(const TiXmlElement& header, CheckedScript& script, CheckReport& report);
void checkObjects2D(const TiXmlElement& section, CheckedScript& script, CheckReport& report);
// A shader object of engine2D (at z): its file compiled as the show compiles it (glslang, without
// a display), its channels and the pictures they read.
void checkShaderObject(const TiXmlElement& object, const char* name, long z, CheckedScript& script,
                       CheckReport& report);
// The shader objects' layer:NAME channels, once every object of the section is known.
void checkShaderChannelNames(const TiXmlElement& section, const CheckedScript& script, CheckReport& report);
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
// A key's or a control's action and target, as the show reads them (one table for both).
void checkKeyAction(const TiXmlElement& e, CheckedScript& script, CheckReport& report);
// The <controls> section: OSC addresses and MIDI messages mapped to tracks and actions.
void checkControls(const TiXmlElement& project, CheckedScript& script, CheckReport& report);
// The <tracks> section: its keys and document, and what each track's name drives (after the
// objects and the scene engine's names are known).
void checkTracks(const TiXmlElement& project, CheckedScript& script, CheckReport& report);
// What a track's name drives (engine/TrackTargets.h): the kind of target, its property and the
// thing it names, with the nearest name where one is near. For <tracks> and <controls> alike.
void checkTrackName(const std::string& name, int line, CheckedScript& script, CheckReport& report);
// Objects that no FX entry names and no interactive key reaches.
void reportUnusedObjects(CheckedScript& script, CheckReport& report);

// The words each section's tables hold, for the vocabulary (Vocabulary.h): one function a section.
struct Vocabulary;
void headerWords(Vocabulary& words);
void effectWords(Vocabulary& words);
void objectWords(Vocabulary& words);
void sceneWords(Vocabulary& words);
void greetingsWords(Vocabulary& words);
void keyWords(Vocabulary& words);
void controlWords(Vocabulary& words);
void trackWords(Vocabulary& words);

}  // namespace checker
