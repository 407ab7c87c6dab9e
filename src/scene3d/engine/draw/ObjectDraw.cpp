/*
 * Draws one object. drawObject looks up the kind's row and applies the material: blending,
 * culling, fog, lighting, colour and the texture matrix. It then places the object by its
 * transforms and animation, and calls the row's draw at the object's clock time, all within one
 * pushed modelview matrix. The kind draws build from the world's shared unit cube, sphere and
 * octahedron, scaled by the shape settings, or from immediate-mode geometry. In the glow pass
 * colours are scaled by the material's glow, and opaque parts without glow draw black to hide glow
 * behind them.
 */
#include "draw/ObjectDraw.h"

#include <cmath>

#include "kinds/KindTable.h"

namespace zyl {

namespace {

// The fog colour for added light and the glow pass, so fogged light fades out instead of tinting.
const GLfloat BLACK[4] = {0, 0, 0, 1};

// The colour an object's part shows in the current pass.
void partColour(const Material& m, Pass pass, Color c, float shine = 1.0f) {
    if (pass == Pass::Glow) {
        const float g = m.glow * shine;
        glColor4f(c.r * g, c.g * g, c.b * g, c.a);
    } else {
        glColor4f(c.r, c.g, c.b, c.a);
    }
}

// False when the object has nothing to show in this pass.
bool applyMaterial(const Object& o, bool closed, const DrawContext& dc, float t) {
    const Material& m = o.mat;
    const bool glowPass = dc.pass == Pass::Glow;
    // In the glow pass a blended part with no glow writes no depth and adds nothing, so it is
    // skipped. An opaque one still draws, as an occluder.
    if (glowPass && m.glow <= 0 && m.blend != Blend::Opaque) return false;
    setBlend(m.blend);
    // closed comes from the kind's row. Only closed shapes cull back faces; open ones show both
    // sides and, when lit, get two-sided lighting.
    if (closed) glEnable(GL_CULL_FACE);
    else glDisable(GL_CULL_FACE);
    // Fog is used only when the material allows it and the scene's fog range is non-empty, the
    // same test setFog uses.
    if (m.fogged && dc.scene.fogEnd > dc.scene.fogStart) glEnable(GL_FOG);
    else glDisable(GL_FOG);
    // Added light must fade to nothing in fog, not to the fog's colour.
    if (m.blend == Blend::Add || glowPass) glFogfv(GL_FOG_COLOR, BLACK);
    else {
        const GLfloat fog[4] = {dc.scene.fog.r, dc.scene.fog.g, dc.scene.fog.b, 1};
        glFogfv(GL_FOG_COLOR, fog);
    }
    if (glowPass || !m.lit) {
        glDisable(GL_LIGHTING);
    } else {
        glEnable(GL_LIGHTING);
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, closed ? GL_FALSE : GL_TRUE);
        const GLfloat specularColour[4] = {m.specular, m.specular, m.specular, 1};
        // Lit materials also emit 60% of their glow in their own colour, so glowing parts look
        // bright in the normal pass too.
        const float e = m.glow * 0.6f;
        const GLfloat emission[4] = {m.color.r * e, m.color.g * e, m.color.b * e, 1};
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specularColour);
        glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, m.shininess);
        glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emission);
    }
    if (glowPass && m.glow <= 0) glColor4f(0, 0, 0, 1);   // an occluder: hides what glows behind it
    else partColour(m, dc.pass, m.color);
    dc.textures.bind(m.texture);
    // The texture matrix is reset for every object so one object's scroll never carries over to
    // the next. Scrolling moves by scrollU and scrollV per second of the object's clock.
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    if (m.texture != TextureId::None) glTranslatef(m.scrollU * t, m.scrollV * t, 0);
    glMatrixMode(GL_MODELVIEW);
    return true;
}

void placeObject(const Object& o, float t) {
    // Rotation in degrees is the base turn, plus the track's turn, plus spin per second times t.
    const Vec3 r = o.rot + o.tweak.turn + o.spin * t;
    const Vec3 p = o.pos + o.tweak.move;
    glTranslatef(p.x, p.y + o.bob * std::sin(2 * PI * o.bobSpeed * t), p.z);
    if (o.facing) {   // keep the place, drop the view's turn: the object's axes are the screen's
        GLfloat m[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, m);
        // Overwrites the upper-left 3×3 of the modelview with identity, keeping only the
        // translation column.
        for (int c = 0; c < 3; ++c)
            for (int r3 = 0; r3 < 3; ++r3) m[c * 4 + r3] = c == r3 ? 1.0f : 0.0f;
        glLoadMatrixf(m);
    }
    // Because of GL's order, vertices are turned about z first, then x, then y.
    glRotatef(r.y, 0, 1, 0);
    glRotatef(r.x, 1, 0, 0);
    glRotatef(r.z, 0, 0, 1);
    // Sway rocks the object about z by up to sway degrees, on top of its rotation.
    if (o.sway != 0) glRotatef(o.sway * std::sin(2 * PI * o.swaySpeed * t), 0, 0, 1);
    const Vec3 s = o.scale * o.tweak.scale;
    glScalef(s.x, s.y, s.z);
}

// Draws a unit mesh stretched to size and moved to at, leaving the caller's matrix as it was.
void unitPart(const Mesh& mesh, Pass pass, Vec3 at, Vec3 size) {
    glPushMatrix();
    glTranslatef(at.x, at.y, at.z);
    glScalef(size.x, size.y, size.z);
    mesh.draw(pass);
    glPopMatrix();
}

void drawEdges(const Object& o, const DrawContext& dc) {
    const Color e = o.mat.edges;
    // Draws nothing when the edge colour is fully transparent or the object has no edge mesh.
    if (e.a <= 0 || o.edgeMesh < 0) return;
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glDepthMask(GL_FALSE);
    glFogfv(GL_FOG_COLOR, BLACK);
    glDepthRange(0.0, 0.9995);   // a hair nearer than the surface they lie on
    glColor4f(e.r, e.g, e.b, e.a);   // edges are light: they shine in both passes
    dc.world.meshes[size_t(o.edgeMesh)].drawShape();
    glDepthRange(0.0, 1.0);
}

}  // namespace

void drawCubes(const Object& o, const DrawContext& dc, float t) {
    const Shape& s = o.shape;
    const Mesh& cube = dc.world.meshes[size_t(dc.world.unitCube)];
    // mid centres the grid. With count 5, mid is 2, so the columns run from -2 to +2 spacings.
    const float mid = float(s.count - 1) * 0.5f;
    for (int i = 0; i < s.count; ++i)
        for (int j = 0; j < s.count; ++j) {
            const float x = (float(i) - mid) * s.spacing, z = (float(j) - mid) * s.spacing;
            // h runs 0..1 as a ring wave. For positive wave and speed, its crests move outward
            // from the centre over time.
            const float h = 0.5f + 0.5f * std::sin(std::sqrt(x * x + z * z) * s.wave - t * s.speed);
            // Every column is at least 0.15 tall. Its centre sits at half its height, so it stands
            // on y=0.
            const float height = 0.15f + s.amp * h;
            // The colour blends color→color2 by h, and h is also the column's glow shine.
            partColour(o.mat, dc.pass, mix(o.mat.color, o.mat.color2, h), h);
            unitPart(cube, dc.pass, {x, height * 0.5f, z}, {s.size, height, s.size});
        }
}

namespace {

// Spheres that breathe and float, or shards (octahedra) that tumble.
void drawFloating(const Object& o, const DrawContext& dc, float t, bool shards) {
    // Field objects use their own mesh when they have one, else the unit sphere. Shards always use
    // the octahedron.
    const int own = o.mesh >= 0 ? o.mesh : dc.world.unitSphere;
    const Mesh& mesh = dc.world.meshes[size_t(shards ? dc.world.unitOctahedron : own)];
    for (const Instance& in : o.instances) {
        // Each sphere pulses between 0.75 and 1.25, out of step with the others through its
        // instance's a. Shards don't pulse.
        const float pulse = shards ? 1.0f : 1.0f + 0.25f * std::sin(t * o.shape.speed * 2.0f + in.a);
        // An instance's b is both its size and the height it bobs through.
        const Vec3 at = in.pos + Vec3{0, std::sin(t * 0.5f * o.shape.speed + in.a) * in.b, 0};
        partColour(o.mat, dc.pass, in.colour, shards ? 0.6f + 0.4f * std::sin(t * 2.0f + in.a) : pulse - 0.25f);
        glPushMatrix();
        glTranslatef(at.x, at.y, at.z);
        if (shards) glRotatef(in.a * 57.0f + t * o.shape.speed * 60.0f, std::sin(in.a), std::cos(in.a), 0.3f);
        // Shards are stretched 1.8× along y into long crystals.
        glScalef(in.b * pulse, in.b * pulse * (shards ? 1.8f : 1.0f), in.b * pulse);
        mesh.draw(dc.pass);
        glPopMatrix();
    }
}

}  // namespace

void drawField(const Object& o, const DrawContext& dc, float t) { drawFloating(o, dc, t, false); }
void drawShards(const Object& o, const DrawContext& dc, float t) { drawFloating(o, dc, t, true); }

void drawHelix(const Object& o, const DrawContext& dc, float t) {
    const Shape& s = o.shape;
    const Mesh& sphere = dc.world.meshes[size_t(dc.world.unitSphere)];
    const Mesh& cube = dc.world.meshes[size_t(dc.world.unitCube)];
    const float mid = float(s.count - 1) * 0.5f;
    for (int k = 0; k < s.count; ++k) {
        const float y = (float(k) - mid) * s.spacing;
        // The angle is in degrees: angle per rung, plus 30 × speed per second.
        const float ang = float(k) * s.angle + t * s.speed * 30.0f;
        const float c = std::cos(ang * DEG) * s.radius, sn = std::sin(ang * DEG) * s.radius;
        const float shine = 0.6f + 0.4f * std::sin(float(k) * 0.7f - t * 3.0f);
        partColour(o.mat, dc.pass, o.mat.color, shine);
        // Two spheres sit on opposite sides of the axis, one in each colour, with a thin bar
        // between them.
        unitPart(sphere, dc.pass, {c, y, sn}, Vec3{1, 1, 1} * s.size);
        partColour(o.mat, dc.pass, o.mat.color2, shine);
        unitPart(sphere, dc.pass, {-c, y, -sn}, Vec3{1, 1, 1} * s.size);
        partColour(o.mat, dc.pass, mix(o.mat.color, o.mat.color2, float(k) / float(s.count)), 0.3f);
        glPushMatrix();
        glTranslatef(0, y, 0);
        // Turning x by -ang about y points it at (cos ang, 0, sin ang), the first sphere. The bar,
        // stretched by twice the radius along x, then lies between the pair.
        glRotatef(-ang, 0, 1, 0);
        glScalef(s.radius * 2, s.size * 0.22f, s.size * 0.22f);
        cube.draw(dc.pass);
        glPopMatrix();
    }
}

namespace {

// One limb: upper part from the pivot down, then the lower part bent at the joint.
void limb(const Mesh& cube, Pass pass, Vec3 pivot, float swing, float spread, float bend, float len, float thick) {
    glPushMatrix();
    glTranslatef(pivot.x, pivot.y, pivot.z);
    glRotatef(spread, 0, 0, 1);
    glRotatef(swing, 1, 0, 0);
    unitPart(cube, pass, {0, -len * 0.5f, 0}, {thick, len, thick});
    glTranslatef(0, -len, 0);
    glRotatef(bend, 1, 0, 0);
    unitPart(cube, pass, {0, -len * 0.5f, 0}, {thick * 0.85f, len, thick * 0.85f});
    glPopMatrix();
}

}  // namespace

// A little dancer of boxes; one dance step per clock cycle (the hoop): an arm points up on each
// side in turn while the other knee lifts.
void drawFigure(const Object& o, const DrawContext& dc, float) {
    const Mesh& cube = dc.world.meshes[size_t(dc.world.unitCube)];
    const Mesh& sphere = dc.world.meshes[size_t(dc.world.unitSphere)];
    const float s = o.clock.cycle() * 2 * PI;
    // up is the positive half of the sine and down the negative half. The right arm rises to a
    // 145° spread while the left knee lifts, then the sides swap.
    const float sn = std::sin(s), up = std::max(0.0f, sn), down = std::max(0.0f, -sn);
    glPushMatrix();
    glScalef(o.shape.size, o.shape.size, o.shape.size);
    // The body sways sideways with the step and bounces twice per step through 1 - cos(2s).
    glTranslatef(0.08f * sn, 0.06f * (1 - std::cos(2 * s)), 0);
    glRotatef(12 * sn, 0, 1, 0);
    glRotatef(-6 * sn, 0, 0, 1);
    partColour(o.mat, dc.pass, o.mat.color);
    unitPart(cube, dc.pass, {0, 1.3f, 0}, {0.44f, 0.6f, 0.26f});
    partColour(o.mat, dc.pass, mix(o.mat.color, o.mat.color2, 0.5f));
    unitPart(cube, dc.pass, {0, 0.96f, 0}, {0.4f, 0.14f, 0.24f});
    partColour(o.mat, dc.pass, o.mat.color2, 1.2f);
    unitPart(sphere, dc.pass, {0.03f * sn, 1.78f + 0.03f * std::sin(2 * s), 0}, {0.15f, 0.17f, 0.15f});
    limb(cube, dc.pass, {0.27f, 1.56f, 0}, -15, 20 + 125 * up, -35 * (1 - up), 0.34f, 0.11f);
    limb(cube, dc.pass, {-0.27f, 1.56f, 0}, -15, -20 - 125 * down, -35 * (1 - down), 0.34f, 0.11f);
    partColour(o.mat, dc.pass, mix(o.mat.color, o.mat.color2, 0.5f));
    limb(cube, dc.pass, {0.11f, 0.9f, 0}, -35 * down, 4, 60 * down, 0.44f, 0.14f);
    limb(cube, dc.pass, {-0.11f, 0.9f, 0}, -35 * up, -4, 60 * up, 0.44f, 0.14f);
    glPopMatrix();
}

void drawTiles(const Object& o, const DrawContext& dc, float t) {
    const Shape& s = o.shape;
    // Tiles are placed from their corners, so mid is count/2 rather than (count-1)/2. Four tiles
    // span -2..2 sizes, each inset by a 6% gap on every side.
    const float mid = float(s.count) * 0.5f, gap = s.size * 0.06f;
    // One upward normal serves every tile, since all of them lie flat on y=0.
    glNormal3f(0, 1, 0);
    glBegin(GL_QUADS);
    for (int i = 0; i < s.count; ++i)
        for (int j = 0; j < s.count; ++j) {
            // The hue is a fixed scatter over 0..0.35 from (i*7+j*13) mod 17, drifting with time.
            const float hue = float((i * 7 + j * 13) % 17) / 17.0f * 0.35f + t * s.speed;
            const float beat = std::sin(float(i) * 0.9f + float(j) * 1.3f + t * s.speed * 12.0f);
            // A tile is fully bright while its beat is above 0.2, and dimmed to 0.3 otherwise.
            const float on = beat > 0.2f ? 1.0f : 0.3f;
            const Color c = scaled(mix(o.mat.color, hueColor(hue), 0.8f), on);
            partColour(o.mat, dc.pass, c, on);
            const float x0 = (float(i) - mid) * s.size + gap, z0 = (float(j) - mid) * s.size + gap;
            const float x1 = x0 + s.size - 2 * gap, z1 = z0 + s.size - 2 * gap;
            glVertex3f(x0, 0, z0);
            glVertex3f(x0, 0, z1);
            glVertex3f(x1, 0, z1);
            glVertex3f(x1, 0, z0);
        }
    glEnd();
}

void drawStars(const Object& o, const DrawContext& dc, float t) {
    const Shape& s = o.shape;
    // Speed 0 draws still points. Otherwise each star is a line fading to transparent black behind
    // it.
    const bool still = s.speed == 0;
    const float g = dc.pass == Pass::Glow ? o.mat.glow : 1.0f;
    // The streak length is |speed| × amp, never below 0.02.
    const float streak = std::max(0.02f, std::fabs(s.speed) * s.amp);
    glLineWidth(1.5f);
    glPointSize(2.0f);
    glBegin(still ? GL_POINTS : GL_LINES);
    for (const Instance& in : o.instances) {
        // z wraps into 0..length; fmod can go negative when speed is negative, hence the
        // correction. zz then places stars in -length..0.
        float z = std::fmod(in.pos.z + s.speed * t, s.length);
        if (z < 0) z += s.length;
        const float zz = z - s.length;
        // Moving stars fade in as they travel; the smooth01 argument reaches 1 at two thirds of
        // the run.
        const float bright = in.a * g * (still ? 1.0f : smooth01(z / s.length * 1.5f));
        glColor4f(in.colour.r * bright, in.colour.g * bright, in.colour.b * bright, 1);
        glVertex3f(in.pos.x, in.pos.y, zz);
        if (still) continue;
        glColor4f(0, 0, 0, 0);
        glVertex3f(in.pos.x, in.pos.y, zz - streak);
    }
    glEnd();
}

void drawSurface(const Object& o, const DrawContext& dc, float) {
    // With no mesh nothing is drawn, edges included.
    if (o.mesh < 0) return;
    dc.world.meshes[size_t(o.mesh)].draw(dc.pass);
    drawEdges(o, dc);
}

void drawBox(const Object& o, const DrawContext& dc, float) {
    const Mesh& cube = dc.world.meshes[size_t(dc.world.unitCube)];
    // Scales the matrix drawObject pushed, so the edges below are drawn at the same size.
    glScalef(o.shape.size, o.shape.size, o.shape.size);
    cube.draw(dc.pass);
    drawEdges(o, dc);
}

bool isBlended(const Object& o) { return o.mat.blend != Blend::Opaque; }

void drawObject(const Object& o, const DrawContext& dc) {
    const KindRow& row = kindRow(o.kind);
    // Invisible objects and kinds without a draw are skipped before any GL state changes.
    if (!o.visible || !row.draw) return;
    const float t = o.clock.seconds();
    // The material gets the same clock time as the draw, so texture scroll and animation agree.
    if (!applyMaterial(o, row.closed, dc, t)) return;
    glPushMatrix();
    placeObject(o, t);
    row.draw(o, dc, t);
    glPopMatrix();
}

// Opaque turns blending off and depth writes on. Add uses src-alpha + one, and any other mode
// plain alpha blending. Blended draws never write depth, so later translucent parts behind them
// still show.
void setBlend(Blend blend) {
    if (blend == Blend::Opaque) {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        return;
    }
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, blend == Blend::Add ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
}

}  // namespace zyl
