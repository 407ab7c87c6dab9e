/*
 * Holds the fixed table of FX classes and the attribute names that every entry shares, and looks a
 * class up by script type and class name. findFxClass walks the table in order and returns the
 * first row whose type and name both match.
 */
#include "author/FxClasses.h"

#include <cstring>

#include "timeline/ZYL_Events.h"

namespace author {

namespace {

// An empty list, terminated at once, for the classes that read no attributes of their own.
const char* const kNone[] = {nullptr};
const char* const kRadial[] = {"alphamax", "alphamin", "passes",  "power",    "usemotion", "motionx",
                               "motiony",  "motiongen", "motioncx", "motioncy", nullptr};

const FxClass kClasses[] = {
    {"2d", "flash", FX_FLASH, Target::Flash, kNone},
    {"2d", "skin", FX_SKIN, Target::Skin, kNone},
    {"2d", "layer", FX_LAYER, Target::Layer, kNone},
    {"2d", "glow", FX_GLOW, Target::None, kNone},
    {"2d", "radial", FX_RADIAL, Target::Layer, kRadial},
    {"2d", "r2txt", FX_R2TXT, Target::None, kNone},
    {"3d", nullptr, FX3D_PLAIN, Target::Thing, kNone},
    {"3d", "hitcam", FX3D_HITCAM, Target::Thing, kNone},
};

}  // namespace

const char* const kFxCommonAttributes[] = {"type",     "class", "name", "start", "end",      "fadein", "fadeout",
                                           "blendfunc", "maxalpha", "z", "blur", "strenght", "fps"};
const size_t kFxCommonAttributeCount = sizeof kFxCommonAttributes / sizeof kFxCommonAttributes[0];

const FxClass* fxClasses(size_t& count) {
    count = sizeof kClasses / sizeof kClasses[0];
    return kClasses;
}

const FxClass* findFxClass(const char* type, const char* name) {
    for (const FxClass& c : kClasses) {
        if (std::strcmp(c.type, type) != 0) continue;
        // A null name matches only a row whose name is null. So findFxClass("3d", nullptr) gives
        // the FX3D_PLAIN row, while findFxClass("2d", nullptr) finds nothing and returns null.
        if (!c.name ? !name : (name && std::strcmp(c.name, name) == 0)) return &c;
    }
    return nullptr;
}

}  // namespace author
