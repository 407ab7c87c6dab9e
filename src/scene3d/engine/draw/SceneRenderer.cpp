/*
 * Renders one scene into a rectangle of the current GL context for one pass. renderScene saves the
 * caller's GL state and matrices in begin and paints the background. It then sets camera, lights
 * and fog, and draws opaque objects and models, mirrored emitters, blended objects and models, and
 * emitters last; end then restores everything. The order matters: blended things write no depth,
 * so they come after the opaque things that must hide them. Models go through drawModel in both
 * object loops, first with false, then with true.
 */
#include "draw/SceneRenderer.h"

#include <cmath>

#include "draw/ObjectDraw.h"
#include "model/ModelDraw.h"
#include "kinds/Particles.h"

namespace zyl {

namespace {

// Everything the engine changes, except the viewport (left as the rectangle) and the matrix mode
// (always left at GL_MODELVIEW).
constexpr GLbitfield SAVED_STATE = GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT |
                                   GL_LIGHTING_BIT | GL_FOG_BIT | GL_CURRENT_BIT | GL_POLYGON_BIT |
                                   GL_LINE_BIT | GL_POINT_BIT | GL_TEXTURE_BIT | GL_SCISSOR_BIT |
                                   GL_HINT_BIT;

// Sizes are rounded to whole pixels. The scissor matches the viewport, so clears stay inside the
// rectangle.
void setRect(const ViewRect& r) {
    const GLint x = GLint(std::lround(r.x)), y = GLint(std::lround(r.y));
    const GLsizei w = GLsizei(std::lround(r.width)), h = GLsizei(std::lround(r.height));
    glViewport(x, y, w, h);
    glScissor(x, y, w, h);
    glEnable(GL_SCISSOR_TEST);
}

// Each push here has a matching pop in end, which must stay in the same order. The texture matrix
// is also cleared so an earlier caller's scroll doesn't leak in.
void begin(const ViewRect& r) {
    glPushAttrib(SAVED_STATE);
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    setRect(r);
    // Whatever the caller left on, the scene starts from a known state.
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_COLOR_LOGIC_OP);
    glDisable(GL_CULL_FACE);
    glDisable(GL_TEXTURE_2D);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glShadeModel(GL_SMOOTH);
    glFrontFace(GL_CCW);
    glCullFace(GL_BACK);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

void end() {
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopClientAttrib();
    glPopAttrib();
    glMatrixMode(GL_MODELVIEW);
}

// The gradient, or in the glow pass black; both cover the old picture by the background's alpha,
// so a translucent background leaves trails in a layer that keeps its image.
void paintBackground(const Scene& s, Pass pass) {
    // Alpha counts only when the scene paints its background; otherwise renderScene comes here
    // only for the glow pass, which then clears to opaque black.
    const float alpha = s.paintBackground ? s.background.a : 1.0f;
    const Color top = pass == Pass::Glow ? Color{0, 0, 0, 1} : s.background;
    const Color bottom = pass == Pass::Glow ? Color{0, 0, 0, 1} : s.horizon;
    // An opaque glow background needs no quad, only a clear.
    if (alpha >= 1.0f && pass == Pass::Glow) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        return;
    }
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    // Identity matrices make the quad's ±1 corners cover the whole viewport. The depth test is
    // off, so the quad leaves depth alone.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    if (alpha < 1) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_BLEND);
    }
    glBegin(GL_QUADS);
    // The bottom edge takes the horizon colour and the top edge the background colour; GL blends
    // them in between.
    glColor4f(bottom.r, bottom.g, bottom.b, alpha);
    glVertex2f(-1, -1);
    glVertex2f(1, -1);
    glColor4f(top.r, top.g, top.b, alpha);
    glVertex2f(1, 1);
    glVertex2f(-1, 1);
    glEnd();
    glDisable(GL_BLEND);
}

void setCamera(const Scene& s, const View& view, const ViewRect& r, float out[16]) {
    // The given ratio wins when it lies between 0.05 and 20. Otherwise width/height is used, with
    // height at least 1, so an 800×600 rectangle with ratio 0 gives 1.333.
    float aspect = r.ratio > 0.05f && r.ratio < 20.0f ? r.ratio : r.width / std::max(1.0f, r.height);
    float m[16];
    // The View's near and far planes override the scene's only when positive.
    perspectiveMatrix(view.fov, aspect, view.nearPlane > 0 ? view.nearPlane : s.nearPlane,
                      view.farPlane > 0 ? view.farPlane : s.farPlane, m);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(m);
    lookAtMatrix(view, out);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(out);
}

void setLights(const Scene& s) {
    const GLfloat dir[4] = {s.light.x, s.light.y, s.light.z, 0};
    // The fill light comes from the opposite side, with its vertical part cut to 30%. It has a
    // quarter of the sun's colour, a little more in blue.
    const GLfloat back[4] = {-s.light.x, -s.light.y * 0.3f, -s.light.z, 0};
    const Color c = s.lightColour;
    const GLfloat diffuse[4] = {c.r, c.g, c.b, 1};
    const GLfloat fill[4] = {c.r * 0.25f, c.g * 0.25f, c.b * 0.3f, 1};
    const GLfloat none[4] = {0, 0, 0, 1};
    const GLfloat ambient[4] = {s.ambient, s.ambient, s.ambient, 1};
    // A w of 0 makes these directions. They are set while the modelview holds the camera, so they
    // stay fixed in the world.
    glLightfv(GL_LIGHT0, GL_POSITION, dir);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT0, GL_SPECULAR, diffuse);
    glLightfv(GL_LIGHT0, GL_AMBIENT, none);
    glLightfv(GL_LIGHT1, GL_POSITION, back);
    glLightfv(GL_LIGHT1, GL_DIFFUSE, fill);
    glLightfv(GL_LIGHT1, GL_SPECULAR, none);
    glLightfv(GL_LIGHT1, GL_AMBIENT, none);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_FALSE);
    // Separate specular keeps highlights from being dimmed by textures.
    glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHT1);
    // With colour material, each glColor sets ambient and diffuse, so partColour drives the lit
    // colour.
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_NORMALIZE);
}

void setFog(const Scene& s) {
    if (s.fogEnd <= s.fogStart) {
        glDisable(GL_FOG);
        return;
    }
    glEnable(GL_FOG);
    glFogi(GL_FOG_MODE, GL_LINEAR);
    glFogf(GL_FOG_START, s.fogStart);
    glFogf(GL_FOG_END, s.fogEnd);
    glHint(GL_FOG_HINT, GL_NICEST);
}

// Particles, or with `mirrored` their dim reflection in the scene's water plane.
void drawEmitters(const Scene& s, const DrawContext& dc, bool mirrored) {
    static const GLfloat black[4] = {0, 0, 0, 1};
    // Particles fog with the scene but fade to black, like other added light.
    if (s.fogEnd > s.fogStart) glEnable(GL_FOG);
    else glDisable(GL_FOG);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glFogfv(GL_FOG_COLOR, black);
    dc.textures.bind(TextureId::Sprite);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    if (mirrored) {
        // Reflects about y = mirrorHeight: moving up 2h and then flipping y maps y to 2h - y.
        glTranslatef(0, 2 * s.mirrorHeight, 0);
        glScalef(1, -1, 1);
    }
    for (const Emitter& e : s.emitters) {
        glBlendFunc(GL_SRC_ALPHA, e.blend == Blend::Add ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
        // The reflection is drawn at 35% brightness.
        drawParticles(e, dc.right, dc.up, dc.pass, mirrored ? 0.35f : 1.0f);
    }
    glPopMatrix();
}

}  // namespace

void setViewport(const ViewRect& r) {
    glViewport(GLint(std::lround(r.x)), GLint(std::lround(r.y)), GLsizei(std::lround(r.width)),
               GLsizei(std::lround(r.height)));
}

void renderScene(const World& world, const Scene& scene, const Textures& textures, const View& view,
                 Pass pass, const ViewRect& rect) {
    begin(rect);
    if (scene.paintBackground || pass == Pass::Glow) paintBackground(scene, pass);
    // Depth is cleared even when no background is painted, so depth left from earlier drawing
    // can't hide this scene.
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    float viewMatrix[16];
    setCamera(scene, view, rect, viewMatrix);
    // Sprites are spanned by the camera's own axes: the rows of the view matrix.
    const Vec3 right = {viewMatrix[0], viewMatrix[4], viewMatrix[8]};
    const Vec3 up = {viewMatrix[1], viewMatrix[5], viewMatrix[9]};
    poseModels(scene);
    setLights(scene);
    setModelLights(scene, 2);   // after the sun and its fill light
    setFog(scene);
    const DrawContext dc{world, textures, scene, pass, right, up};
    for (const Object& o : scene.objects)
        if (o.model) drawModel(o, dc, false);
        else if (!isBlended(o)) drawObject(o, dc);
    // The reflection comes after opaque things so they cover it, and before blended ones so they
    // lie over it.
    if (scene.mirror) drawEmitters(scene, dc, true);
    for (const Object& o : scene.objects)
        if (o.model) drawModel(o, dc, true);
        else if (isBlended(o)) drawObject(o, dc);
    // Particles come last, tested against depth but writing none.
    drawEmitters(scene, dc, false);
    end();
}

}  // namespace zyl
