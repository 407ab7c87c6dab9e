// A scene engine that draws nothing and records every call, in order, with its arguments.
// zylGetThingType answers from a table the test sets.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace recording {

struct Call {
    std::string fn;                 // e.g. "zylEnableScene"
    std::string text;               // the name argument, if any
    std::vector<double> numbers;    // the numeric arguments, in order
    std::string str() const;        // "zylEnableScene(arbol)", "zylRender(1)", ...
};

std::vector<Call>& calls();
void reset();                                          // forgets calls and thing types
void setThingType(const std::string& name, int type);
// Called after every zylRender with the number of renders so far (tests use it to act
// from inside the main loop, e.g. to press Escape).
extern std::function<void(int renders)> onRender;
// The camera zylCameraInUse answers while a scene is selected (by the scene's name; none: "").
void setSceneCamera(const std::string& scene, const std::string& camera);
// The last show time the engine was handed (zylSetShowTime), -1 before any.
extern double showTime;
// The script text the last zylParseXMLText handed over (recorded as "zylParseXMLText(file)").
extern std::string sceneText;

// The calls as strings, optionally only those of the given functions.
std::vector<std::string> trace(const std::vector<std::string>& only = {});

}  // namespace recording
