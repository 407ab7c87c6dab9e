// The kinds of scene object as one table: a row per kind holds everything the engine knows of
// it — the script's word, the look it has without attributes, the reader of its shape, how it
// is built and how it is drawn. A new kind is an enumerator of Kind (World.h), a row in
// KindTable.cpp and its one function (a mesh maker in Shapes.cpp, or a draw in ObjectDraw.cpp),
// plus its line in the README's table of kinds.
#pragma once

#include <cstddef>

#include "World.h"

namespace zyl {

class Attributes;
struct DrawContext;

struct KindRow {
    Kind kind;          // the row's own enumerator: the rows stand in the enum's order
    const char* word;   // kind="…" in the script; null for a kind with an element of its own
                        // (a named kind has defaults, a reader and a draw; the rest may be null)
    bool closed;        // a closed surface: back faces culled, lit on the front only
    // Shape and material that make the kind look right with no attributes at all.
    void (*defaults)(Shape& shape, Material& material);
    // The shape's attributes (every kind reads them all; the limits and spellings differ).
    void (*read)(const Attributes& a, Shape& shape);
    // Build: the surface it is drawn with, an index into World::meshes (-1: none, it is drawn
    // from unit meshes), made only when no object of the same shape has made it already; then
    // the parts placed once for this object (null: none).
    int (*mesh)(const Object& object, World& world);
    void (*parts)(Object& object);
    // Draws it where it stands, its material set; `t` is its clock in seconds. Null: drawn
    // elsewhere (a model).
    void (*draw)(const Object& object, const DrawContext& dc, float t);
};

const KindRow& kindRow(Kind kind);
// Every row's word, in the enum's order (null where a kind has none): what kind="…" chooses from.
const char* const* kindWords();
constexpr size_t KIND_COUNT = size_t(Kind::Count);

}  // namespace zyl
