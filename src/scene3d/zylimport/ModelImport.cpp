/*
 * Loads a model file into a Model through Assimp. importModel reads the bytes from the show
 * folder, runs the pre-checks, gives Assimp a ShowIO so that every file the format pulls in passes
 * the same gate, and then lets a Reader copy the scene. Reader::read fills nodes first, because
 * bones, cameras, lights and animation channels all find their node by name through nodeIndex_.
 * Materials come before meshes, meshes before animation, and the glTF and 3DS additions, read from
 * the raw bytes, come last. Broken limits end the import with an error; smaller losses become
 * notes.
 */
#include "ModelImport.h"

#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <sys/stat.h>

#include <algorithm>
#include <assimp/Importer.hpp>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "GltfExtras.h"
#include "PreChecks.h"
#include "ShowIO.h"
#include "ThreeDsCameras.h"
#include "files/ShowFolder.h"
#include "model/ModelCache.h"
#include "model/ModelLimits.h"

namespace zyl {

namespace {

Vec3 vec(const aiVector3D& v) { return {v.x, v.y, v.z}; }
bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Keeps the trailing slash, so folder and file name join directly: "a/b/m.obj" gives "a/b/", and a
// path without a slash gives an empty folder.
std::string folderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Copies one aiScene into a Model. It holds references to the caller's path, bytes, IO handler,
// cache and notes, so it must not outlive them.
class Reader {
public:
    Reader(const std::string& path, const std::string& bytes, const ShowIO& io, ModelCache& cache, std::vector<std::string>& notes)
        : path_(path), bytes_(bytes), io_(io), cache_(cache), notes_(notes) {}

    // A picture the model names that is no accident (outside the folder, a FIFO, too large):
    // the model is refused with it.
    const std::string& refused() const { return io_.refused(); }

    // The order is needed: nodeIndex_ serves every later name lookup, the material count bounds
    // mesh material indices, mesh target counts size the morph tracks, and tracks must exist
    // before readGltfExtras marks them stepped. A refusal that io_ records while textures load
    // turns an otherwise complete read into a failure whose error is the refusal.
    bool read(const aiScene* s, Model& m, std::string& error) {
        if (!s->mRootNode) return fail(error, "has no node tree");
        if (s->mNumMeshes > MESHES_MAX) return fail(error, "has more than 65536 meshes");
        if (!readNodes(s->mRootNode, m, error)) return false;
        readMaterials(s, m);
        if (!readMeshes(s, m, error)) return false;
        readCameras(s, m);
        readLights(s, m);
        if (!readAnimation(s, m, error)) return false;
        // Reads the JSON only when it can change something: a track that may be marked stepped, or
        // a morphed mesh whose node may carry weights of its own.
        if (gltf() && (!m.tracks.empty() || morphed(m))) readGltfExtras(m);
        // Runs after readAnimation because it turns frames into seconds with ticks_ and appends
        // nodes and tracks after those already read.
        if (extensionOf(path_) == "3ds") aimThreeDsCameras(m);
        return refused().empty() || fail(error, refused());
    }

private:
    bool gltf() const {
        const std::string ext = extensionOf(path_);
        return ext == "gltf" || ext == "glb";
    }

    // Returns false so that callers can end with `return fail(...)`, and so that read can use it
    // after `||`.
    bool fail(std::string& error, const std::string& why) {
        error = why;
        return false;
    }

    // The first node of that name.
    int nodeNamed(const aiString& name) const {
        // emplace in readNodes keeps the first entry, so a duplicated name always resolves to the
        // node read first. Unknown names give -1.
        const auto it = nodeIndex_.find(name.C_Str());
        return it == nodeIndex_.end() ? -1 : it->second;
    }

    // Depth first, so that a parent always comes before its children.
    bool readNodes(const aiNode* root, Model& m, std::string& error) {
        struct Pending {
            const aiNode* node;
            int parent, depth;
        };
        // The root has no parent (-1) and depth 0. The node limit is checked before each node is
        // added.
        std::vector<Pending> stack = {{root, -1, 0}};
        while (!stack.empty()) {
            const Pending p = stack.back();
            stack.pop_back();
            if (m.nodes.size() >= NODES_MAX) return fail(error, "has more than 65536 nodes");
            if (p.depth > DEPTH_MAX) return fail(error, "nests its nodes deeper than 256");
            ModelNode n;
            const char* name = p.node->mName.C_Str();
            n.name.set(name);
            // nodeIndex_ still holds the full name, so lookups by the file's own names keep
            // working, but the stored name is cut short. The note quotes only the first 40
            // characters.
            if (std::strlen(name) > size_t(NAME_CHARS))
                notes_.push_back("node name \"" + std::string(name).substr(0, 40) + "...\" is longer than 31 characters; it cannot be called by name");
            n.parent = p.parent;
            aiVector3D s, t;
            aiQuaternion q;
            // Splits the matrix into scale, rotation and translation; any shear is lost.
            p.node->mTransformation.Decompose(s, q, t);
            n.translation = vec(t);
            n.scale = vec(s);
            n.rotation = normalized({q.x, q.y, q.z, q.w});
            // A non-finite translation or scale resets both to identity, while the normalized
            // rotation is kept.
            if (!finite(n.translation) || !finite(n.scale)) n.translation = {}, n.scale = {1, 1, 1};
            // Mesh indices are copied unchecked here; readMeshes later drops those with no mesh.
            for (unsigned i = 0; i < p.node->mNumMeshes; ++i) n.meshes.push_back(int(p.node->mMeshes[i]));
            const int index = int(m.nodes.size());
            m.nodes.push_back(std::move(n));
            nodeIndex_.emplace(name, index);
            // Children are pushed last to first, so they pop in file order. With children A and B,
            // B is pushed first, so A and its whole subtree are read before B.
            for (unsigned c = p.node->mNumChildren; c-- > 0;)
                if (p.node->mChildren[c]) stack.push_back({p.node->mChildren[c], index, p.depth + 1});
        }
        return true;
    }

    // An embedded picture comes first, otherwise a file. The cache key joins the model path and
    // the picture's name with "*", so embedded pictures of different models never share an entry.
    std::shared_ptr<ModelTexture> texture(const aiScene* s, const aiString& file) {
        std::string error;
        std::shared_ptr<ModelTexture> t;
        std::string shown = file.C_Str();
        if (const aiTexture* embedded = s->GetEmbeddedTexture(file.C_Str())) {
            const std::string key = path_ + "*" + shown;
            // Assimp marks compressed embedded data with a height of 0; mWidth is then its length
            // in bytes.
            if (embedded->mHeight == 0) {
                t = cache_.encodedTexture(key, reinterpret_cast<const unsigned char*>(embedded->pcData), embedded->mWidth, error);
            } else if (embedded->mWidth <= 8192 && embedded->mHeight <= 8192) {
                std::vector<unsigned char> rgba(size_t(embedded->mWidth) * embedded->mHeight * 4);
                for (size_t i = 0; i < size_t(embedded->mWidth) * embedded->mHeight; ++i) {
                    const aiTexel& x = embedded->pcData[i];
                    rgba[i * 4] = x.r, rgba[i * 4 + 1] = x.g, rgba[i * 4 + 2] = x.b, rgba[i * 4 + 3] = x.a;
                }
                t = cache_.rgbaTexture(key, int(embedded->mWidth), int(embedded->mHeight), std::move(rgba));
            } else {
                error = "too big";
            }
        } else {
            // Backslashes become slashes, so names written on Windows split into folder and file
            // name.
            std::replace(shown.begin(), shown.end(), '\\', '/');
            // Files exported elsewhere often name a folder that did not travel (or a place on the
            // exporter's machine): then the picture is looked for beside the model.
            std::string where = folderOf(path_) + shown, path;
            // An absolute name is never used as written; only its file name is looked for beside
            // the model.
            if (!shown.empty() && shown[0] == '/') where.clear();
            if (where.empty() || !files::inShowFolder(where).ok() || !present(where))
                where = folderOf(path_) + shown.substr(shown.find_last_of('/') + 1);
            // usable may record a refusal on io_; the error then reads "refused" instead of "not
            // found".
            if (io_.usable(where, path)) t = cache_.fileTexture(path, error);
            else error = refused().empty() ? "not found" : "refused";
        }
        // No note after a refusal, because read then fails with the refusal as its error.
        if (!t && refused().empty()) notes_.push_back("texture \"" + shown.substr(0, 80) + "\": " + error + "; drawn without it");
        return t;
    }

    // One ModelMaterial per aiMaterial at the same index, so a mesh's mMaterialIndex can be used
    // directly.
    void readMaterials(const aiScene* s, Model& m) {
        for (unsigned i = 0; i < s->mNumMaterials; ++i) {
            const aiMaterial* a = s->mMaterials[i];
            ModelMaterial mat;
            aiColor4D c;
            if (aiGetMaterialColor(a, AI_MATKEY_BASE_COLOR, &c) == AI_SUCCESS ||
                aiGetMaterialColor(a, AI_MATKEY_COLOR_DIFFUSE, &c) == AI_SUCCESS)
                mat.base = {c.r, c.g, c.b, c.a};
            // Readers that put the alpha in the colour often state it as the opacity too (glTF):
            // the smaller of the two, not their product.
            float opacity = 1;
            // Example: colour alpha 0.5 with opacity 0.5 stays 0.5, not 0.25. An opacity of 1 or
            // above leaves the colour's alpha as it is.
            if (a->Get(AI_MATKEY_OPACITY, opacity) == AI_SUCCESS && opacity < 1) mat.base.a = std::min(mat.base.a, clampf(opacity, 0, 1));
            if (aiGetMaterialColor(a, AI_MATKEY_COLOR_EMISSIVE, &c) == AI_SUCCESS) {
                float strength = 1;
                a->Get(AI_MATKEY_EMISSIVE_INTENSITY, strength);
                // Intensity scales the colour before clamping: colour 0.5 with intensity 4 gives
                // 1.
                mat.emissive = {clampf(c.r * strength, 0, 1), clampf(c.g * strength, 0, 1), clampf(c.b * strength, 0, 1), 1};
            }
            float metallic = 0, roughness = 1, shininess = 0;
            // Metallic-roughness is turned into a specular strength and a shininess exponent, with
            // roughness 1 when it is not stated. Example: metallic 0 and roughness 0.5 give smooth
            // 0.5, specular 0.04 + 0.8 × 0.5 × 0.3 = 0.16 and shininess 2 + 126 × 0.25 = 33.5.
            // Metallic 1 and roughness 0 give 0.84 and 128.
            if (a->Get(AI_MATKEY_METALLIC_FACTOR, metallic) == AI_SUCCESS) {
                a->Get(AI_MATKEY_ROUGHNESS_FACTOR, roughness);
                const float smooth = 1 - clampf(roughness, 0, 1);
                mat.specular = clampf(0.04f + 0.8f * smooth * (0.3f + 0.7f * clampf(metallic, 0, 1)), 0, 1);
                mat.shininess = 2 + 126 * smooth * smooth;
            } else if (a->Get(AI_MATKEY_SHININESS, shininess) == AI_SUCCESS && shininess > 0) {
                mat.shininess = clampf(shininess, 1, 128);
                if (aiGetMaterialColor(a, AI_MATKEY_COLOR_SPECULAR, &c) == AI_SUCCESS)
                    mat.specular = clampf(luminance({c.r, c.g, c.b, 1}), 0, 1);
            }
            aiString mode;
            // "OPAQUE" or any other value leaves the default mode. The cutoff is read only for
            // files that state a glTF alpha mode.
            if (a->Get("$mat.gltf.alphaMode", 0, 0, mode) == AI_SUCCESS) {
                if (std::strcmp(mode.C_Str(), "MASK") == 0) mat.alpha = AlphaMode::Mask;
                if (std::strcmp(mode.C_Str(), "BLEND") == 0) mat.alpha = AlphaMode::Blend;
                a->Get("$mat.gltf.alphaCutoff", 0, 0, mat.cutoff);
            } else if (mat.base.a < 1) {
                mat.alpha = AlphaMode::Blend;
            }
            int twoSided = 0;
            if (a->Get(AI_MATKEY_TWOSIDED, twoSided) == AI_SUCCESS) mat.doubleSided = twoSided != 0;
            int shading = 0;
            if (a->Get(AI_MATKEY_SHADING_MODEL, shading) == AI_SUCCESS)
                mat.lit = shading != aiShadingMode_NoShading && shading != aiShadingMode_Unlit;
            aiString file;
            if (a->GetTexture(aiTextureType_BASE_COLOR, 0, &file) == AI_SUCCESS ||
                a->GetTexture(aiTextureType_DIFFUSE, 0, &file) == AI_SUCCESS)
                mat.texture = texture(s, file);
            m.materials.push_back(std::move(mat));
        }
        // At least one material always exists, so the fallback index 0 in readMeshes is always
        // valid.
        if (m.materials.empty()) m.materials.emplace_back();
    }

    bool readMeshes(const aiScene* s, Model& m, std::string& error) {
        size_t vertices = 0;
        bool skinned = false, unmorphed = false;
        for (unsigned i = 0; i < s->mNumMeshes; ++i) {
            const aiMesh* a = s->mMeshes[i];
            ModelMesh mesh;
            // An out-of-range material index falls back to material 0.
            mesh.material = a->mMaterialIndex < m.materials.size() ? int(a->mMaterialIndex) : 0;
            // Every mesh's vertices count toward the limit, even those skipped below as not
            // triangles.
            vertices += a->mNumVertices;
            if (vertices > VERTICES_MAX) return fail(error, "has more than 4 million vertices");
            // Meshes without triangles are still appended, empty, so mesh indices keep matching
            // the file's and the nodes' references.
            if (a->mPrimitiveTypes & aiPrimitiveType_TRIANGLE) {
                // Eight floats per vertex: position, normal and the first UV set.
                mesh.vertices.resize(size_t(a->mNumVertices) * 8);
                for (unsigned v = 0; v < a->mNumVertices; ++v) {
                    float* out = &mesh.vertices[size_t(v) * 8];
                    const aiVector3D p = a->mVertices[v];
                    // A mesh without normals gets an up normal, and one without UVs gets (0, 0).
                    const aiVector3D n = a->mNormals ? a->mNormals[v] : aiVector3D(0, 1, 0);
                    const aiVector3D uv = a->mTextureCoords[0] ? a->mTextureCoords[0][v] : aiVector3D();
                    const float values[8] = {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y};
                    for (int k = 0; k < 8; ++k) out[k] = std::isfinite(values[k]) ? values[k] : 0.0f;
                }
                for (unsigned f = 0; f < a->mNumFaces; ++f) {
                    const aiFace& face = a->mFaces[f];
                    // Faces that are not triangles or that point past the vertex array are dropped
                    // one by one, not the whole mesh.
                    if (face.mNumIndices != 3) continue;
                    if (face.mIndices[0] >= a->mNumVertices || face.mIndices[1] >= a->mNumVertices ||
                        face.mIndices[2] >= a->mNumVertices)
                        continue;
                    mesh.indices.insert(mesh.indices.end(), face.mIndices, face.mIndices + 3);
                }
            }
            mesh.indexCount = uint32_t(mesh.indices.size());
            mesh.vertexCount = uint32_t(mesh.vertices.size() / 8);
            // The triangle total accumulates over all meshes, so the limit applies to the whole
            // model.
            m.triangles += mesh.indices.size() / 3;
            if (m.triangles > TRIANGLES_MAX) return fail(error, "has more than 4 million triangles");
            // Bones and targets are read only for meshes that have vertices; a failure only sets
            // the flag for a single shared note.
            if (a->HasBones() && !mesh.vertices.empty() && !readBones(a, mesh)) skinned = true;
            if (a->mNumAnimMeshes > 0 && !mesh.vertices.empty() && !readTargets(a, mesh)) unmorphed = true;
            // meshNames_ stays parallel to m.meshes, which lets morphedNode map a mesh name to a
            // mesh index.
            meshNames_.push_back(a->mName.C_Str());
            m.meshes.push_back(std::move(mesh));
        }
        for (size_t i = 0; i < m.nodes.size(); ++i) {
            ModelNode& n = m.nodes[i];
            // Drops node references to meshes that do not exist. A mesh's node is set only while
            // it is still negative, so the first node in depth-first order that draws it wins.
            n.meshes.erase(std::remove_if(n.meshes.begin(), n.meshes.end(), [&](int k) { return k < 0 || size_t(k) >= m.meshes.size(); }),
                           n.meshes.end());
            for (int k : n.meshes)
                if (m.meshes[size_t(k)].node < 0) m.meshes[size_t(k)].node = int(i);
        }
        if (skinned) notes_.push_back("a skin names bones that are not nodes of the file; drawn in its rest pose");
        if (unmorphed) notes_.push_back("morph targets beyond 256 a mesh or 8 million vertices in all, or not the size of their mesh, are not played");
        return true;
    }

    // Each target as moves from the rest pose (the importer gives whole shapes). False when
    // they are left out: too many, or not the size of their mesh.
    bool readTargets(const aiMesh* a, ModelMesh& mesh) {
        const size_t count = a->mNumAnimMeshes, n = a->mNumVertices;
        // Targets are counted before the checks, so a refused mesh still uses up part of the
        // model-wide budget for later meshes.
        targetVertices_ += count * n;
        if (count > TARGETS_MAX || targetVertices_ > TARGET_VERTICES_MAX) return false;
        for (size_t t = 0; t < count; ++t) {
            const aiAnimMesh* target = a->mAnimMeshes[t];
            if (!target || target->mNumVertices != n || !target->mVertices) return false;
        }
        // Six floats per target vertex: the position delta followed by the normal delta.
        mesh.targetDeltas.assign(count * n * 6, 0.0f);
        mesh.defaultWeights.assign(count, 0.0f);
        for (size_t t = 0; t < count; ++t) {
            const aiAnimMesh* target = a->mAnimMeshes[t];
            mesh.defaultWeights[t] = std::isfinite(target->mWeight) ? target->mWeight : 0.0f;
            for (size_t v = 0; v < n; ++v) {
                float* d = &mesh.targetDeltas[(t * n + v) * 6];
                const aiVector3D p = target->mVertices[v] - a->mVertices[v];
                // When either the target or the mesh lacks normals, the normal delta stays zero.
                const aiVector3D q = target->mNormals && a->mNormals ? target->mNormals[v] - a->mNormals[v] : aiVector3D();
                const float moves[6] = {p.x, p.y, p.z, q.x, q.y, q.z};
                for (int k = 0; k < 6; ++k) d[k] = std::isfinite(moves[k]) ? moves[k] : 0.0f;
            }
        }
        mesh.targetCount = uint32_t(count);
        // morphed starts as a copy of the rest vertices; blendedWeights is filled with NaN, which
        // compares unequal to every weight.
        mesh.morphed = mesh.vertices;
        mesh.blendedWeights.assign(count, std::nanf(""));
        return true;
    }

    // False when a bone is not a node (the mesh then stays in its rest pose).
    bool readBones(const aiMesh* a, ModelMesh& mesh) {
        std::vector<Bone> bones;
        for (unsigned i = 0; i < a->mNumBones; ++i) {
            const aiBone* ab = a->mBones[i];
            Bone b;
            b.node = nodeNamed(ab->mName);
            if (b.node < 0) return false;
            // Transposes the row-major matrix into column-major order, replacing any non-finite
            // entry with 0.
            const aiMatrix4x4& o = ab->mOffsetMatrix;   // row-major
            const float columnMajor[16] = {o.a1, o.b1, o.c1, o.d1, o.a2, o.b2, o.c2, o.d2,
                                           o.a3, o.b3, o.c3, o.d3, o.a4, o.b4, o.c4, o.d4};
            for (int k = 0; k < 16; ++k) b.offset.m[k] = std::isfinite(columnMajor[k]) ? columnMajor[k] : 0.0f;
            for (unsigned w = 0; w < ab->mNumWeights; ++w) {
                const aiVertexWeight& vw = ab->mWeights[w];
                // Skips vertex ids past the mesh, and weights that are zero, negative or NaN; `!(w
                // > 0)` catches NaN.
                if (vw.mVertexId >= a->mNumVertices || !(vw.mWeight > 0)) continue;
                b.vertices.push_back(vw.mVertexId);
                b.weights.push_back(vw.mWeight);
            }
            bones.push_back(std::move(b));
        }
        // Marks with 1 every vertex that at least one bone moves.
        mesh.weighted.assign(a->mNumVertices, 0);
        for (const Bone& b : bones)
            for (uint32_t v : b.vertices) mesh.weighted[v] = 1;
        mesh.bones = std::move(bones);
        // skinned starts as a copy of the rest vertices.
        mesh.skinned = mesh.vertices;
        return true;
    }

    void readCameras(const aiScene* s, Model& m) {
        // Cameras beyond MODEL_CAMERAS_MAX are ignored, and so is any camera whose name matches no
        // node.
        for (unsigned i = 0; i < s->mNumCameras && m.cameras.size() < MODEL_CAMERAS_MAX; ++i) {
            const aiCamera* a = s->mCameras[i];
            ModelCamera c;
            c.node = nodeNamed(a->mName);
            if (c.node < 0) continue;
            c.name.set(a->mName.C_Str());
            const float aspect = a->mAspect > 0.01f ? a->mAspect : 4.0f / 3.0f;
            // glTF cameras arrive with the vertical angle times the aspect; others with half the
            // horizontal angle.
            const float fovY = gltf() ? a->mHorizontalFOV / (a->mAspect > 0.01f ? a->mAspect : 1.0f)
                                    : 2 * std::atan(std::tan(a->mHorizontalFOV) / aspect);
            // Converts to degrees and clamps the result to 5..170; a missing or non-finite angle
            // gives 45.
            c.fovY = a->mHorizontalFOV > 0 && std::isfinite(fovY) ? clampf(fovY / DEG, 5, 170) : 45.0f;
            if (a->mOrthographicWidth > 0) notes_.push_back("orthographic camera \"" + std::string(c.name.text) + "\" is shown in perspective");
            c.nearPlane = a->mClipPlaneNear > 0 && std::isfinite(a->mClipPlaneNear) ? a->mClipPlaneNear : 0.1f;
            // The far plane must be more than twice the near plane, otherwise it becomes 4000
            // times the near plane: near 0.1 gives far 400.
            c.farPlane = a->mClipPlaneFar > c.nearPlane * 2 && std::isfinite(a->mClipPlaneFar) ? a->mClipPlaneFar : c.nearPlane * 4000;
            // glTF cameras and lights sit at their node's origin; the reader also copies the node's
            // place into them, which would count it twice.
            c.position = gltf() ? Vec3{} : vec(a->mPosition);
            c.look = normalize(vec(a->mLookAt), {0, 0, -1});
            c.up = normalize(vec(a->mUp), {0, 1, 0});
            if (!finite(c.position)) c.position = {};
            m.cameras.push_back(c);
        }
    }

    void readLights(const aiScene* s, Model& m) {
        for (unsigned i = 0; i < s->mNumLights && m.lights.size() < MODEL_LIGHTS_MAX; ++i) {
            const aiLight* a = s->mLights[i];
            ModelLight l;
            l.node = nodeNamed(a->mName);
            if (l.node < 0) continue;
            l.name.set(a->mName.C_Str());
            // Ambient, area and other light types are noted and skipped.
            if (a->mType == aiLightSource_DIRECTIONAL) l.type = LightType::Directional;
            else if (a->mType == aiLightSource_POINT) l.type = LightType::Point;
            else if (a->mType == aiLightSource_SPOT) l.type = LightType::Spot;
            else {
                notes_.push_back("light \"" + std::string(l.name.text) + "\" is neither directional, point nor spot; not used");
                continue;
            }
            l.colour = {a->mColorDiffuse.r, a->mColorDiffuse.g, a->mColorDiffuse.b, 1};
            l.position = gltf() ? Vec3{} : vec(a->mPosition);
            l.direction = gltf() ? Vec3{0, 0, -1} : normalize(vec(a->mDirection), {0, 0, -1});
            // Negative attenuation terms become 0. When all three are 0, the constant term becomes
            // 1, so attenuation is never all zero.
            l.constant = std::max(0.0f, a->mAttenuationConstant);
            l.linear = std::max(0.0f, a->mAttenuationLinear);
            l.quadratic = std::max(0.0f, a->mAttenuationQuadratic);
            if (l.constant + l.linear + l.quadratic <= 0) l.constant = 1;
            l.cutoffDeg = clampf(a->mAngleOuterCone / DEG, 1, 90);
            // A light with a non-finite place or colour is dropped without a note.
            if (!finite(l.position) || !std::isfinite(l.colour.r + l.colour.g + l.colour.b)) continue;
            m.lights.push_back(l);
        }
    }

    // Every key in `in` counts toward `total` before filtering, shared over all channels. Times
    // are turned into seconds: at 25 ticks a second, tick 50 is 2 s. A key earlier than the last
    // one kept is dropped, so times never decrease; equal times are kept.
    template <typename Key, typename Value, typename Convert>
    bool keys(const Key* in, unsigned count, double ticks, std::vector<float>& times, std::vector<Value>& values,
              Convert convert, size_t& total) {
        total += count;
        if (total > KEYS_MAX) return false;
        for (unsigned k = 0; k < count; ++k) {
            const float t = float(in[k].mTime / ticks);
            if (!std::isfinite(t) || (!times.empty() && t < times.back())) continue;
            times.push_back(t);
            values.push_back(convert(in[k].mValue));
        }
        return true;
    }

    bool readAnimation(const aiScene* s, Model& m, std::string& error) {
        if (s->mNumAnimations == 0) return true;
        // Only the first animation is read; a note names it when there are more.
        const aiAnimation* a = s->mAnimations[0];
        if (s->mNumAnimations > 1)
            notes_.push_back(std::to_string(s->mNumAnimations) + " animations; the first (\"" + a->mName.C_Str() + "\") is played");
        // Falls back to 25 ticks a second when the file gives none. ticks_ keeps the value for the
        // 3DS camera keys.
        const double ticks = a->mTicksPerSecond > 0 ? a->mTicksPerSecond : 25.0;
        ticks_ = ticks;
        size_t total = 0;
        float last = 0;
        for (unsigned i = 0; i < a->mNumChannels; ++i) {
            const aiNodeAnim* ch = a->mChannels[i];
            const int node = nodeNamed(ch->mNodeName);
            // Channels for nodes that do not exist are skipped.
            if (node < 0) continue;
            NodeTrack t;
            // Non-finite translation or scale keys become the zero vector.
            const auto v3 = [](const aiVector3D& v) { return finite(vec(v)) ? vec(v) : Vec3{}; };
            const auto q4 = [](const aiQuaternion& q) { return normalized({q.x, q.y, q.z, q.w}); };
            if (!keys(ch->mPositionKeys, ch->mNumPositionKeys, ticks, t.positionTimes, t.positions, v3, total) ||
                !keys(ch->mRotationKeys, ch->mNumRotationKeys, ticks, t.rotationTimes, t.rotations, q4, total) ||
                !keys(ch->mScalingKeys, ch->mNumScalingKeys, ticks, t.scaleTimes, t.scales, v3, total))
                return fail(error, "has more than a million animation keys");
            // last becomes the latest key time over all channels, for the duration below.
            for (const auto* times : {&t.positionTimes, &t.rotationTimes, &t.scaleTimes})
                if (!times->empty()) last = std::max(last, times->back());
            // If two channels name the same node, the node keeps the index of the later track.
            m.nodes[size_t(node)].track = int(m.tracks.size());
            m.tracks.push_back(std::move(t));
        }
        if (!readMorphChannels(a, ticks, m, total, last)) return fail(error, "has more than a million animation keys");
        const float stated = float(a->mDuration / ticks);
        // The stated length is used only if it runs past the last key. Keys ending at 2 s with a
        // stated 1.5 s give 2.
        m.duration = std::isfinite(stated) && stated > last ? stated : last;
        return true;
    }

    // 3DS cameras look at their targets, which the importer leaves out: each becomes a node
    // "<camera>.Target" with its keys beside the camera, and the camera is aimed at it.
    void aimThreeDsCameras(Model& m) {
        const std::vector<ThreeDsCamera> found = threeDsCameras(bytes_);
        for (ModelCamera& c : m.cameras) {
            const ThreeDsCamera* t = nullptr;
            for (const ThreeDsCamera& f : found)
                if (!t && f.name == c.name.text) t = &f;
            // A camera with no matching 3DS camera, or one found when the node limit is reached,
            // is left as read.
            if (!t || m.nodes.size() >= NODES_MAX) continue;
            // The keyframer's place is the node's; the importer copies the editor's into the
            // camera too.
            if (t->keyframed) c.position = {};
            // Treats the file's angle as horizontal at 4:3. Example: 60° gives tan 30° × 3/4 ≈
            // 0.433, so 2 × atan(0.433) ≈ 46.8° vertical.
            if (t->fovDeg > 0) c.fovY = clampf(2 * std::atan(std::tan(t->fovDeg * DEG / 2) * 3 / 4) / DEG, 5, 170);
            c.up = {0, 0, 1};   // the file's up axis
            // Roll frames are turned into seconds with ticks_.
            for (size_t k = 0; k < t->rolls.size(); ++k) c.rollTimes.push_back(float(t->rollFrames[k] / ticks_)), c.rolls.push_back(t->rolls[k]);
            ModelNode target;
            target.name.set((t->name + ".Target").c_str());
            const int parent = t->targetParent.empty() ? -1 : nodeNamed(aiString(t->targetParent));
            // Without a known target parent, the target node shares the camera node's parent.
            target.parent = parent >= 0 ? parent : m.nodes[size_t(c.node)].parent;
            target.translation = t->targets.empty() ? t->target : t->targets[0];
            // A single target key gives a fixed place; only two or more keys get a track, which
            // can lengthen the animation.
            if (t->targets.size() > 1) {
                NodeTrack track;
                for (size_t k = 0; k < t->targets.size(); ++k)
                    track.positionTimes.push_back(float(t->targetFrames[k] / ticks_)), track.positions.push_back(t->targets[k]);
                m.duration = std::max(m.duration, track.positionTimes.back());
                target.track = int(m.tracks.size());
                m.tracks.push_back(std::move(track));
            }
            // c.target is the index the new node gets on the next line.
            c.target = int(m.nodes.size());
            m.nodes.push_back(std::move(target));
        }
    }

    static bool morphed(const Model& m) {
        for (const ModelMesh& mesh : m.meshes)
            if (mesh.isMorphed()) return true;
        return false;
    }

    // Stepped channels and nodes' own morph weights, from the file's JSON.
    void readGltfExtras(Model& m) const {
        const GltfExtras extras = gltfExtras(path_, bytes_);
        for (const SteppedChannel& c : extras.stepped) {
            const int node = nodeNamed(aiString(c.node));
            if (node < 0) continue;
            const ModelNode& n = m.nodes[size_t(node)];
            // The weights flag is set on the node's morph track even when the node has no
            // transform track.
            if (c.path == "weights" && n.morphTrack >= 0) m.morphTracks[size_t(n.morphTrack)].step = true;
            if (n.track < 0) continue;
            NodeTrack& t = m.tracks[size_t(n.track)];
            if (c.path == "translation") t.positionStep = true;
            if (c.path == "rotation") t.rotationStep = true;
            if (c.path == "scale") t.scaleStep = true;
        }
        for (const NodeWeights& w : extras.nodeWeights) {
            const int node = nodeNamed(aiString(w.node));
            // Weights longer than TARGETS_MAX are ignored.
            if (node >= 0 && w.weights.size() <= TARGETS_MAX) m.nodes[size_t(node)].stillWeights = w.weights;
        }
    }

    // The node a morph channel names: a node, or else the node drawing a mesh of that name.
    int morphedNode(const aiString& name, const Model& m) const {
        // A mesh name is matched only when no node has that name. The first mesh of that name
        // decides, and its node may be -1 if no node draws it.
        const int node = nodeNamed(name);
        if (node >= 0) return node;
        for (size_t k = 0; k < meshNames_.size(); ++k)
            if (meshNames_[k] == name.C_Str()) return m.meshes[k].node;
        return -1;
    }

    // Weight keys for the morphed meshes of a node: each key names some targets and their weights,
    // the others weigh 0.
    bool readMorphChannels(const aiAnimation* a, double ticks, Model& m, size_t& total, float& last) {
        for (unsigned i = 0; i < a->mNumMorphMeshChannels; ++i) {
            const aiMeshMorphAnim* ch = a->mMorphMeshChannels[i];
            const int node = ch ? morphedNode(ch->mName, m) : -1;
            // Only the first morph channel that resolves to a node is read; later ones for the
            // same node are skipped.
            if (node < 0 || m.nodes[size_t(node)].morphTrack >= 0) continue;
            MorphTrack track;
            track.node = node;
            // The track has as many weights per key as the node's mesh with the most targets.
            for (int k : m.nodes[size_t(node)].meshes) track.targetCount = std::max(track.targetCount, m.meshes[size_t(k)].targetCount);
            if (track.targetCount == 0 || ch->mNumKeys == 0) continue;
            // Each key counts once per target toward the shared key limit.
            total += size_t(ch->mNumKeys) * track.targetCount;
            if (total > KEYS_MAX) return false;
            for (unsigned k = 0; k < ch->mNumKeys; ++k) {
                const aiMeshMorphKey& key = ch->mKeys[k];
                const float t = float(key.mTime / ticks);
                if (!std::isfinite(t) || (!track.times.empty() && t < track.times.back())) continue;
                track.times.push_back(t);
                // Each kept key adds a zeroed row, and only the targets it lists are set. With 3
                // targets, values {2} and weights {0.7} give the row 0, 0, 0.7. Indices past the
                // row are ignored.
                track.weights.resize(track.weights.size() + track.targetCount, 0.0f);
                float* w = &track.weights[track.weights.size() - track.targetCount];
                for (unsigned j = 0; j < key.mNumValuesAndWeights && key.mValues && key.mWeights; ++j)
                    if (key.mValues[j] < track.targetCount && std::isfinite(key.mWeights[j])) w[key.mValues[j]] = float(key.mWeights[j]);
            }
            if (track.times.empty()) continue;
            last = std::max(last, track.times.back());
            // Tracks share one flat weight array: a first track of 3 targets takes offset 0, and
            // the next one starts at 3.
            track.offset = m.morphWeightCount;
            m.morphWeightCount += track.targetCount;
            m.nodes[size_t(node)].morphTrack = int(m.morphTracks.size());
            m.morphTracks.push_back(std::move(track));
        }
        return true;
    }

    static bool present(const std::string& path) {
        struct stat st {};
        // lstat does not follow links. Any error other than ENOENT, such as a permission error,
        // counts as present, so the named path is kept instead of the fallback.
        return ::lstat(path.c_str(), &st) == 0 || errno != ENOENT;
    }

    const std::string& path_;
    const std::string& bytes_;
    const ShowIO& io_;
    ModelCache& cache_;
    std::vector<std::string>& notes_;
    std::unordered_map<std::string, int> nodeIndex_;   // full names, which nodes keep cut short
    // Mesh names, in the order of m.meshes.
    std::vector<std::string> meshNames_;
    // Target vertices counted so far over all meshes of the model.
    size_t targetVertices_ = 0;
    double ticks_ = 25.0;   // the animation's ticks a second
};

}  // namespace

std::shared_ptr<Model> importModel(const std::string& path, ModelCache& cache, std::string& error,
                                   std::vector<std::string>& notes) {
    // The bytes are shared with ShowIO, so they stay alive for as long as the importer's handler
    // lives.
    auto bytes = std::make_shared<std::string>();
    if (!files::readShowFile(path, files::Kind::Model, *bytes, error)) return nullptr;
    if (bytes->empty()) {
        error = "is empty";
        return nullptr;
    }
    // The pre-checks see the bytes before Assimp parses anything.
    if (!fitsBeforeImport(path, *bytes, error)) return nullptr;
    Assimp::Importer importer;
    auto* io = new ShowIO(path, bytes);
    importer.SetIOHandler(io);   // the importer owns it
    // Together with SortByPType, removes point and line primitives, so only triangle meshes keep
    // faces.
    importer.SetPropertyInteger(AI_CONFIG_PP_SBP_REMOVE, aiPrimitiveType_POINT | aiPrimitiveType_LINE);
    // Triangulates polygons, makes smooth normals where missing, joins identical vertices,
    // validates the scene, flips V for top-left UVs and limits bone weights per vertex.
    const unsigned flags = aiProcess_Triangulate | aiProcess_GenSmoothNormals | aiProcess_JoinIdenticalVertices |
                           aiProcess_SortByPType | aiProcess_ValidateDataStructure | aiProcess_FlipUVs |
                           aiProcess_LimitBoneWeights;
    const aiScene* scene = importer.ReadFile(path, flags);
    // A refusal is checked before the scene, so it is reported even when Assimp read the scene.
    if (!io->refused().empty()) {
        error = io->refused();
        return nullptr;
    }
    if (!scene) {
        error = importer.GetErrorString();
        if (error.empty()) error = "cannot be read";
        return nullptr;
    }
    // An incomplete scene is refused outright.
    if (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE) {
        error = "is incomplete (no meshes, or a part the reader could not finish)";
        return nullptr;
    }
    auto model = std::make_shared<Model>();
    model->path = path;
    // The reader refers to `io` and `bytes`, which stay alive until importModel returns.
    Reader reader(path, *bytes, *io, cache, notes);
    if (!reader.read(scene, *model, error)) return nullptr;
    return model;
}

}  // namespace zyl
