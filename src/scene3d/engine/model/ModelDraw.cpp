// Draws model objects with fixed-function GL. Model::upload and ModelTexture::upload put meshes
// and pictures on the card once. poseModels fills each visible use's pose, visibility and morph
// weights, which setModelLights, drawModel and fileCameraView then read, so it runs first.
// setModelLights turns file lights into GL lights from a given index. drawModel walks the visible
// nodes, sets each material and draws only the parts that belong to the opaque or the blended
// pass; skins and morphs are posed into their shared mesh arrays just before their draw.
#define GL_GLEXT_PROTOTYPES 1
#include "model/ModelDraw.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include "model/Model.h"
#include "draw/ObjectDraw.h"

namespace zyl {

namespace {

// The number of lights fixed-function GL always provides; setModelLights never goes past GL_LIGHT0
// + 7.
constexpr int LIGHTS_GL = 8;
const GLfloat BLACK[4] = {0, 0, 0, 1};
// Vertex layout: position in floats 0 to 2, normal in 3 to 5, texture coordinate in 6 and 7.
constexpr GLsizei STRIDE = 8 * sizeof(float);

// While a buffer is bound, the gl*Pointer calls take byte offsets cast to pointers.
const void* offset(size_t floats) { return reinterpret_cast<const void*>(floats * sizeof(float)); }

Blend blendOf(const Object& o, const ModelMaterial& mat) {
    if (o.model->blendSet) return o.mat.blend;
    // Without a blend from the script, a part is blended when its material says Blend or the
    // script's tint is not fully opaque; a Mask material stays opaque and uses the alpha test
    // instead.
    return mat.alpha == AlphaMode::Blend || o.mat.color.a < 1 ? Blend::Alpha : Blend::Opaque;
}

// False when the part shows nothing in this pass.
bool applyMaterial(const Object& o, const ModelMaterial& mat, const DrawContext& dc, Blend blend) {
    const Material& over = o.mat;
    const ModelUse& use = *o.model;
    const bool glowPass = dc.pass == Pass::Glow;
    const Color tint = over.color;
    // The file's colour multiplied channel by channel with the script's tint; for example, base
    // 0.8 with tint 0.5 gives 0.4.
    const Color base = {mat.base.r * tint.r, mat.base.g * tint.g, mat.base.b * tint.b, mat.base.a * tint.a};
    // What shines: the file's emission and the share the script asks for.
    const Color shine = {clampf(mat.emissive.r + base.r * over.glow, 0, 1), clampf(mat.emissive.g + base.g * over.glow, 0, 1),
                         clampf(mat.emissive.b + base.b * over.glow, 0, 1), base.a};
    const bool shines = shine.r + shine.g + shine.b > 0.004f;
    // In the glow pass an opaque part that does not glow is still drawn (in black, below); only
    // blended parts that do not glow are skipped.
    if (glowPass && !shines && blend != Blend::Opaque) return false;
    setBlend(blend);
    if (mat.doubleSided) glDisable(GL_CULL_FACE);
    else glEnable(GL_CULL_FACE);
    if (over.fogged && dc.scene.fogEnd > dc.scene.fogStart) glEnable(GL_FOG);
    else glDisable(GL_FOG);
    // Additive parts and the glow pass fog towards black, so distance fades what they add instead
    // of adding the fog colour.
    if (blend == Blend::Add || glowPass) {
        glFogfv(GL_FOG_COLOR, BLACK);
    } else {
        const GLfloat fog[4] = {dc.scene.fog.r, dc.scene.fog.g, dc.scene.fog.b, 1};
        glFogfv(GL_FOG_COLOR, fog);
    }
    if (mat.alpha == AlphaMode::Mask && !glowPass) {
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(GL_GEQUAL, mat.cutoff);
    } else {
        glDisable(GL_ALPHA_TEST);
    }
    if (glowPass) {
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        glColor4f(shine.r, shine.g, shine.b, shines ? shine.a : 1.0f);   // black: hides what glows behind
        return true;
    }
    const bool lit = use.litSet ? over.lit : mat.lit;
    if (lit) {
        glEnable(GL_LIGHTING);
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, mat.doubleSided ? GL_TRUE : GL_FALSE);
        const float spec = use.specularSet ? over.specular : mat.specular;
        const GLfloat specular[4] = {spec, spec, spec, 1};
        // In the lit pass only 0.6 of the glow share becomes emission, while the glow pass above
        // uses all of it.
        const float e = over.glow * 0.6f;
        const GLfloat emission[4] = {mat.emissive.r + base.r * e, mat.emissive.g + base.g * e, mat.emissive.b + base.b * e, 1};
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
        glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, use.shininessSet ? over.shininess : mat.shininess);
        glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emission);
    } else {
        glDisable(GL_LIGHTING);
    }
    if (mat.texture && mat.texture->name) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, mat.texture->name);
    } else {
        glDisable(GL_TEXTURE_2D);
    }
    glColor4f(base.r, base.g, base.b, base.a);
    return true;
}

// The weights a morphed mesh takes at node `node`: the node's keys, else its still weights,
// else the mesh's.
void morphFor(ModelMesh& mesh, const ModelUse& use, int node) {
    const ModelNode& n = use.file->nodes[size_t(node)];
    const int track = n.morphTrack;
    if (track < 0) {
        // The node's still weights win over the mesh's defaults only when the node has any.
        const std::vector<float>& still = n.stillWeights.empty() ? mesh.defaultWeights : n.stillWeights;
        morphMesh(mesh, still.data(), still.size());
        return;
    }
    const MorphTrack& t = use.file->morphTracks[size_t(track)];
    // The track's weights are a slice of use.morphWeights, targetCount long, starting at the
    // track's offset.
    morphMesh(mesh, &use.morphWeights[t.offset], t.targetCount);
}

void drawMesh(ModelMesh& mesh) {
    // Meshes without triangles have no buffers, because Model::upload skips them.
    if (!mesh.vertexBuffer || mesh.indexCount == 0) return;
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vertexBuffer);
    // A skinned mesh is uploaded on every draw; a morphed one only when morphMesh has marked it
    // stale. The flag is cleared either way, since the skinned upload already carries the morph.
    if (mesh.isSkinned()) {
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(mesh.skinned.size() * sizeof(float)), mesh.skinned.data());
    } else if (mesh.bufferStale) {
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(mesh.morphed.size() * sizeof(float)), mesh.morphed.data());
    }
    mesh.bufferStale = false;
    glVertexPointer(3, GL_FLOAT, STRIDE, offset(0));
    glNormalPointer(GL_FLOAT, STRIDE, offset(3));
    glTexCoordPointer(2, GL_FLOAT, STRIDE, offset(6));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indexBuffer);
    // The range spares the driver a look through the indices on every draw.
    glDrawRangeElements(GL_TRIANGLES, 0, mesh.vertexCount - 1, GLsizei(mesh.indexCount), GL_UNSIGNED_INT, offset(0));
}

// Every level of the bound texture, each the 2 x 2 box average of the one before (a side of
// odd length drops its last texel). Made here rather than by GL_GENERATE_MIPMAP: Mesa's software
// renderer compiles a shader for that, ~90 ms of processor time at start-up for a 128 x 128
// picture; this takes well under a millisecond. `level` is used up.
void uploadMipmaps(int width, int height, std::vector<unsigned char>& level) {
    // Each level halves each side, rounding down, with 1 as the floor: 5 x 3 gives 2 x 1, then 1 x
    // 1. Once a side is 1 the two sample rows or columns are the same texel, so the average runs
    // along the other side only. Adding 2 before dividing by 4 rounds to the nearest value.
    std::vector<unsigned char> next;
    for (int lod = 0;; ++lod) {
        glTexImage2D(GL_TEXTURE_2D, lod, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, level.data());
        if (width == 1 && height == 1) return;
        const int w = width > 1 ? width / 2 : 1, h = height > 1 ? height / 2 : 1;
        next.assign(size_t(w) * size_t(h) * 4, 0);
        for (int y = 0; y < h; ++y) {
            const int y0 = height > 1 ? 2 * y : 0, y1 = height > 1 ? 2 * y + 1 : 0;
            for (int x = 0; x < w; ++x) {
                const int x0 = width > 1 ? 2 * x : 0, x1 = width > 1 ? 2 * x + 1 : 0;
                for (int k = 0; k < 4; ++k) {
                    auto at = [&](int xx, int yy) { return int(level[(size_t(yy) * size_t(width) + size_t(xx)) * 4 + size_t(k)]); };
                    next[(size_t(y) * size_t(w) + size_t(x)) * 4 + size_t(k)] =
                        (unsigned char)((at(x0, y0) + at(x1, y0) + at(x0, y1) + at(x1, y1) + 2) / 4);
                }
            }
        }
        level.swap(next);
        width = w;
        height = h;
    }
}

}  // namespace

void ModelTexture::upload() {
    // Returns when a texture name already exists or the pixels are gone, so a second upload does
    // nothing.
    if (name || rgba.empty()) return;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    uploadMipmaps(width, height, rgba);
    // Restores the unpack alignment to GL's default of 4 for other uploads.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
    // Swapping with an empty vector frees the memory, which clear() would keep.
    std::vector<unsigned char>().swap(rgba);
}

void ModelTexture::release() {
    if (name) glDeleteTextures(1, &name);
    name = 0;
}

void Model::upload() {
    if (uploaded) return;
    for (ModelMesh& mesh : meshes) {
        if (mesh.indexCount == 0) continue;
        glGenBuffers(1, &mesh.vertexBuffer);
        glGenBuffers(1, &mesh.indexBuffer);
        glBindBuffer(GL_ARRAY_BUFFER, mesh.vertexBuffer);
        // Skinned and morphed meshes get dynamic buffers because drawMesh rewrites them; they keep
        // their CPU vertices, while the other meshes give theirs up.
        const bool changing = mesh.isSkinned() || mesh.isMorphed();
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(mesh.vertices.size() * sizeof(float)), mesh.vertices.data(),
                     changing ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indexBuffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mesh.indices.size() * sizeof(uint32_t)), mesh.indices.data(), GL_STATIC_DRAW);
        if (!changing) std::vector<float>().swap(mesh.vertices);   // skins and morphs keep their rest pose
        std::vector<uint32_t>().swap(mesh.indices);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    for (ModelMaterial& mat : materials)
        if (mat.texture) mat.texture->upload();
    // Set after everything is on the card; drawModel draws nothing until this is true.
    uploaded = true;
}

void Model::release() {
    for (ModelMesh& mesh : meshes) {
        if (mesh.vertexBuffer) glDeleteBuffers(1, &mesh.vertexBuffer);
        if (mesh.indexBuffer) glDeleteBuffers(1, &mesh.indexBuffer);
        mesh.vertexBuffer = mesh.indexBuffer = 0;
    }
    // The arrays went to the card: a released model cannot be uploaded again.
}

void poseModels(const Scene& scene) {
    for (const Object& o : scene.objects)
        if (o.model && o.visible) poseModel(*o.model, animationTime(*o.model->file, o.clock.seconds()));
}

void setModelLights(const Scene& scene, int first) {
    int next = first;
    for (const Object& o : scene.objects) {
        if (!o.model || !o.visible) continue;
        const ModelUse& use = *o.model;
        const Mat4 place = placement(o);
        for (const ModelLight& l : use.file->lights) {
            // Lights past the GL limit are dropped, in the order of the objects and their files'
            // lights.
            if (next >= LIGHTS_GL) return;
            // A light on a hidden node is skipped without taking a slot.
            if (!use.visible[size_t(l.node)]) continue;
            const Mat4 w = place * use.pose[size_t(l.node)];
            const GLenum id = GLenum(GL_LIGHT0 + next++);
            const Vec3 d = normalize(w.direction(l.direction), {0, 0, -1});
            const Vec3 p = w.point(l.position);
            // A directional light gets w = 0 and a position pointing towards the light, hence the
            // negated direction; point and spot lights get their placed position with w = 1.
            const GLfloat position[4] = {l.type == LightType::Directional ? -d.x : p.x, l.type == LightType::Directional ? -d.y : p.y,
                                         l.type == LightType::Directional ? -d.z : p.z, l.type == LightType::Directional ? 0.0f : 1.0f};
            const GLfloat colour[4] = {l.colour.r, l.colour.g, l.colour.b, 1};
            const GLfloat direction[3] = {d.x, d.y, d.z};
            glLightfv(id, GL_POSITION, position);
            glLightfv(id, GL_DIFFUSE, colour);
            glLightfv(id, GL_SPECULAR, colour);
            glLightfv(id, GL_AMBIENT, BLACK);
            glLightf(id, GL_CONSTANT_ATTENUATION, l.constant);
            glLightf(id, GL_LINEAR_ATTENUATION, l.linear);
            glLightf(id, GL_QUADRATIC_ATTENUATION, l.quadratic);
            glLightfv(id, GL_SPOT_DIRECTION, direction);
            // A cutoff of 180 turns the cone off, so point and directional lights shine in every
            // direction.
            glLightf(id, GL_SPOT_CUTOFF, l.type == LightType::Spot ? l.cutoffDeg : 180.0f);
            glLightf(id, GL_SPOT_EXPONENT, l.type == LightType::Spot ? 2.0f : 0.0f);
            glEnable(id);
        }
    }
}

void drawModel(const Object& o, const DrawContext& dc, bool blended) {
    // Nothing is drawn until the file is uploaded, since its meshes have no buffers before that.
    if (!o.visible || !o.model || !o.model->file->uploaded) return;
    const ModelUse& use = *o.model;
    Model& m = *use.file;   // skins and morphs are posed into their mesh's arrays
    // Resets the texture matrix so texture coordinates are used as the file gives them.
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glMultMatrixf(placement(o).m);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    for (size_t i = 0; i < m.nodes.size(); ++i) {
        if (!use.visible[i]) continue;
        bool placed = false;
        for (const int k : m.nodes[i].meshes) {
            ModelMesh& mesh = m.meshes[size_t(k)];
            const ModelMaterial& mat = m.materials[size_t(mesh.material)];
            const Blend blend = blendOf(o, mat);
            // Each call draws only the parts of its own pass: with blended false, only opaque
            // parts; with true, only blended ones.
            if ((blend != Blend::Opaque) != blended || !applyMaterial(o, mat, dc, blend)) continue;
            // A node's pose is pushed only once one of its meshes actually draws, and popped after
            // its last.
            if (!placed) {
                glPushMatrix();
                glMultMatrixf(use.pose[i].m);
                placed = true;
            }
            // Once per draw: uses share the mesh. Morphs blend again only when the weights changed.
            if (mesh.isMorphed()) morphFor(mesh, use, int(i));
            if (mesh.isSkinned()) skinMesh(mesh, use.pose, int(i));
            drawMesh(mesh);
        }
        if (placed) glPopMatrix();
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisable(GL_ALPHA_TEST);
    glPopMatrix();
}

View fileCameraView(const Camera& cam, const Scene& scene) {
    View v;
    // An object index out of range, or an object without a model, gives a default View.
    if (cam.object < 0 || size_t(cam.object) >= scene.objects.size() || !scene.objects[size_t(cam.object)].model) return v;
    const Object& o = scene.objects[size_t(cam.object)];
    const Model& m = *o.model->file;
    const ModelCamera& c = m.cameras[size_t(cam.fileCamera)];
    const Mat4 place = placement(o);
    const float t = animationTime(m, cam.clock.seconds());
    const Mat4 w = place * nodeToModel(m, c.node, t);
    v.eye = w.point(c.position);
    if (c.target >= 0) {
        // Aimed at its target; upright in its parent's space (its own node's turn is not used).
        const int parent = m.nodes[size_t(c.node)].parent;
        // The target node's origin, placed in the scene.
        v.target = (place * nodeToModel(m, c.target, t)).point({});
        // The up vector uses the parent's transform, so the camera node's own rotation does not
        // tilt it; the roll is applied separately.
        v.up = normalize((parent >= 0 ? place * nodeToModel(m, parent, t) : place).direction(c.up), {0, 1, 0});
        v.roll = cameraRoll(c, t);
    } else {
        // The look direction may not be unit length, so it is normalised, falling back to straight
        // ahead.
        v.target = v.eye + normalize(w.direction(c.look), {0, 0, -1});
        v.up = normalize(w.direction(c.up), {0, 1, 0});
    }
    v.fov = c.fovY;
    v.nearPlane = c.nearPlane;
    v.farPlane = c.farPlane;
    return v;
}

}  // namespace zyl
