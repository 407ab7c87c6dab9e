// The FX classes as the effect-list loader knows them: per script type and class name, the
// class code, what the entry's name addresses and the attributes read for that class alone.
#pragma once

#include <cstddef>
#include <cstdint>

#include "author/CheckedScript.h"

namespace author {

struct FxClass {
    const char* type;         // "2d" or "3d"
    const char* name;         // null: an entry without a class
    uint8_t code;
    Target target;
    const char* const* own;   // attributes only this class reads, null-terminated
};

// Attributes every entry is read for, whatever its class.
extern const char* const kFxCommonAttributes[];
extern const size_t kFxCommonAttributeCount;

const FxClass* fxClasses(size_t& count);
const FxClass* findFxClass(const char* type, const char* name);   // name may be null

}  // namespace author
