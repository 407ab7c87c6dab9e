// What the checker learns about a script while it reads it, for the rules that look across
// sections: the 2D objects by kind and slot, the scene engine's names, the switches of the header.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/script/EventClasses.h"
#include "files/ShowFolder.h"

namespace checker {

// What an FX entry addresses, and what a 2D object is.
using Target = EventTarget;

struct Object2D {
    std::string name;
    Target kind = Target::None;
    int slot = 0;        // flashes: their order; skins and layers: their z
    int line = 0;
    bool used = false;   // named by an FX entry or reached by a key
};

struct CheckedScript {
    std::string folder;   // the show's folder: the script's files are looked up from here
    bool loadActions = false;
    bool interactive = false;
    bool keyMap = false;                  // the script maps its own keys: the built-in table is off
    double musicLength = -1;              // in music time (seconds, or orders of a module); -1: unknown
    std::vector<Object2D> objects;
    bool thingsKnown = false;             // the engine3D section could be read
    std::map<std::string, int> things;    // the scene engine's names and their ZylThingType

    mutable std::set<std::string> named;  // the files fileProblem found readable, as paths

    // What keeps the show from reading a file the script names, in words that follow its name
    // ("lies outside the show's folder", "is missing", "is not a regular file ...", "is larger
    // than ..."), as the show's readers refuse it; empty when it can be read, `path` then being
    // where it is from here (and noted in `named`).
    std::string fileProblem(const char* file, files::Kind kind, std::string& path) const;
    Object2D* find(Target kind, const std::string& name);
    // A hint for a name that is not there: the nearest of the 2D objects of `kind`, or of the
    // scene engine's names (of one thing type, or of all with -1), as didYouMean words it.
    std::string nearestObject(Target kind, const char* name) const;
    std::string nearestThing(const char* name, int type = -1) const;
};

}  // namespace checker
