// A shader object of the script's engine2D section, as the loader hands it on.
#pragma once

#include <string>

#include "shaders/ChannelSpec.h"

namespace shaders {

struct ShaderSpec {
    std::string name;                 // cut to the 2D objects' 11 characters
    std::string file;                 // the .frag, a name in the show's folder
    int z = 0;                        // drawn after the skin of this z (the over-the-scene passes)
    bool post = false;                // runs last over the composed frame and replaces it
    std::string channel[kChannels];   // channel0..3 as written
    std::string script;               // where it was written, for messages
    int line = 0;
    float fadeIn = 0.14f, fadeOut = 0.14f;
    int blend = 0;                    // the textured skin's blend modes (blendfunc)
};

}  // namespace shaders
