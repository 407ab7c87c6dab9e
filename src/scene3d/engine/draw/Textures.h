// The engine's procedural textures, made on first use in whatever context is current (texture
// names are shared by every context of the show).
#pragma once

#include <GL/gl.h>

#include "World.h"

namespace zyl {

class Textures {
public:
    // Needs a current context; makes every texture once.
    void ensure();
    // Binds and enables a texture, or disables texturing for TextureId::None.
    void bind(TextureId id) const;
    // Deletes the textures (the context must be current, or the call does nothing useful).
    void release();
    bool ready() const { return made_; }

private:
    GLuint names_[int(TextureId::Count)] = {};
    bool made_ = false;
};

}  // namespace zyl
