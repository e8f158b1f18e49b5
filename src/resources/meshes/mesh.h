#pragma once
// Mesh: indexed triangles over vertices that refer to shared positions, with
// skin records for up to 64 bones, vertex-animation keys, one material, a
// colour and a bounding box. Loaded meshes belong to the resource manager;
// game code draws copies (create_copy) that share the loaded geometry until
// their first change (copy on write: every operation that writes vertices or
// positions calls unshare_geometry first, every one that writes faces
// unshare_faces).
//
// Files: mesh.cpp (life, sharing, material, bounds, sort key),
// mesh_record.cpp (the resource-file record), mesh_geometry.cpp (normals,
// tangents, skinning data), mesh_vertex_anim.cpp, mesh_building.cpp (quads,
// lines, triangles, tiled bars), mesh_merging.cpp, mesh_transforms.cpp,
// mesh_colors.cpp, mesh_marks.cpp, mesh_upload.cpp (vertex layouts into GPU buffers),
// mesh_submission.cpp (to a render view).
//
// The "mesh" record of a resource file (little-endian; strings are an int32
// length and the bytes):
//   name       string
//   flags      uint32      bits 16 and 17 select vertex fields (below)
//   material   string
//   P          uint32      positions, P × 3 float32 (x, y, z)
//   S          uint32      skin records, each { int32 bone (kept in 8 bits);
//                          uint32 n; n × { int32 position index; float32 weight } }
//   F          int32       vertex-animation keys, each { int32 time;
//                          uint32 n; n × 3 float32 positions (n = P);
//                          uint32 m; m × 3 float32 normals (m = V) }
//   V          uint32      vertices, each:
//                            int32 position index (below P), uint32 colour (ARGB),
//                            3 float32 normal,
//                            [3 float32 tangent, 1 byte binormal sign]  when the
//                              file's version is 1 and flags bit 16 is set,
//                            2 float32 uv,
//                            [2 float32 second uv, dropped]  unless version 1
//                              and flags bit 17
//   T          uint32      faces, T × 3 int32 vertex indices (below V)

#include <cstdint>
#include <memory>
#include <vector>

#include "core/math/bounding_box.h"
#include "core/math/light.h"
#include "core/math/matrix4.h"
#include "core/math/position.h"
#include "core/math/vec3.h"
#include "resources/meshes/mesh_marks.h"
#include "resources/renderer/gpu_buffer_slots.h"
#include "resources/resource.h"

namespace zyn::resources {

class Material;
class MeshParticleSystem;
class RenderView;
class ResourceFileReader;

// Resource flag word bits of a mesh.
constexpr uint32_t kMeshVertexTangents = 0x10000;  // flags bit 16: the file carries tangents
constexpr uint32_t kMeshNoSecondUv = 0x20000;      // flags bit 17: the file carries one uv pair
constexpr uint32_t kMeshColorsLinear = 0x1000000;  // vertex colours already converted to linear
constexpr int32_t kMaxMeshBones = 64;
// Faces index vertices in 16 bits: merging stops below this many vertices.
constexpr int32_t kMaxMergedMeshVertices = 65536;
// A dynamic mesh grown past this many vertices by merging moves to a static buffer.
constexpr int32_t kMaxDynamicMergedVertices = 30000;
constexpr int32_t kDefaultRenderOrderBase = 128;

struct MeshVertex {
    core::Vec3 normal;  // the rest normal
    core::Vec3 tangent;
    core::Vec3 binormal;
    core::Vec3 current_normal;  // the one drawn (vertex animation and skinning write it)
    float uv[2] = {0.0f, 0.0f};
    uint32_t color = 0xFFFFFFFF;  // ARGB
    uint32_t color2 = 0;
    uint16_t position_index = 0;
};
static_assert(sizeof(MeshVertex) == 68, "the vertex record the buffers are filled from");

struct MeshPosition {
    core::Vec3 rest;     // as loaded
    core::Vec3 current;  // as drawn
};

struct SkinWeight {
    uint16_t position = 0;
    float weight = 0.0f;
};

struct SkinRecord {
    uint8_t bone = 0;
    std::vector<SkinWeight> weights;
};

struct SkinningData {
    float weights[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    uint8_t bones[4] = {0, 0, 0, 0};
    float bone_numbers[4] = {0.0f, 0.0f, 0.0f, 0.0f};  // the bones as floats, for the vertex layouts
};

struct MeshFace {
    uint16_t vertices[3] = {0, 0, 0};
};
static_assert(sizeof(MeshFace) == 6, "faces are copied into 16-bit index buffers whole");

struct VertexAnimFrame {
    std::vector<core::Vec3> positions;  // one per mesh position
    std::vector<core::Vec3> normals;    // one per vertex
};

// Assignment replaces the whole set (the vectors copy deeply).
struct VertexAnimKeys {
    std::vector<VertexAnimFrame> frames;
    std::vector<int32_t> times;  // ascending
    int32_t count = 0;
};

// A light carried by a mesh (a torch's flame): the light and where it sits
// in the mesh's local frame.
struct MeshLight {
    core::Light light;
    core::Vec3 offset;
};

// The normal compute_normals gives each corner of a quad that shares no
// vertex with another face (faces 0 1 2 and 0 2 3 of the corners).
void lone_quad_normals(const core::Vec3 (&corners)[4], core::Vec3 (&normals)[4]);

class Mesh final : public Resource {
public:
    Mesh();
    ~Mesh() override;

    [[nodiscard]] ResourceType get_type() const override { return ResourceType::mesh; }

    // The record body; `version` is the file's format version (0 without a
    // header). Reading refuses a mesh whose faces, skin weights or animation
    // keys do not fit its vertices and positions: false with the reason in
    // `refusal` (the reader stays in step; the mesh is not filed).
    template <class Io>
    void transfer(Io& io, int32_t version);
    [[nodiscard]] bool read(ResourceFileReader& reader, int32_t version);
    core::EngineString refusal;

    // Copies. The copy's base is the loaded mesh (chains stay one level deep);
    // it shares the loaded geometry, or, when this mesh is a copy that has
    // changed its own, starts with a copy of that.
    [[nodiscard]] std::unique_ptr<Mesh> create_copy() const;
    // The same without the word after the colours, skinned_on_cpu, the local
    // frame, the bounds and the visibility mask.
    [[nodiscard]] std::unique_ptr<Mesh> create_light_copy() const;
    void unshare_geometry();
    void unshare_faces();
    // Empties this mesh's own vertices, skinning data, positions, skin
    // records and faces (the animation keys stay).
    void clear_geometry();

    // What the first mesh up the base chain that owns it holds.
    [[nodiscard]] const Mesh& geometry_owner() const;
    [[nodiscard]] Mesh& geometry_owner();
    [[nodiscard]] const Mesh& face_owner() const;
    [[nodiscard]] Mesh& face_owner();
    [[nodiscard]] const std::vector<MeshVertex>& get_vertices() const { return geometry_owner().vertices; }
    [[nodiscard]] const std::vector<MeshPosition>& get_positions() const { return geometry_owner().positions; }
    [[nodiscard]] const std::vector<SkinningData>& get_skinning_data() const { return geometry_owner().skinning; }
    [[nodiscard]] const VertexAnimKeys& get_vertex_anim_keys() const { return geometry_owner().anim_keys; }
    [[nodiscard]] const std::vector<MeshFace>& get_faces() const { return face_owner().faces; }
    [[nodiscard]] bool has_vertex_animation() const;

    // The same pointer again does nothing; otherwise the user counts move,
    // the sort key is invalidated and, when the shader asks for another
    // vertex layout, the vertex data is marked to be written again.
    void set_material(Material* new_material);
    // 0 Regular, 1 NormalMap, 2 Skinning, 3 NormalMapSkinning, 4 Special
    // (from the material's shader; 0 without one).
    [[nodiscard]] int32_t get_vertex_kind() const;

    // Geometry that follows from the rest (mesh_geometry.cpp).
    void compute_normals();
    // What compute_normals leaves besides the normals (the geometry and
    // faces this mesh's own, the vertex data to be written again), for a
    // mesh whose every vertex already has the normal it would compute.
    void mark_normals_computed();
    void compute_tangents();
    void build_skinning_data();
    void ensure_skinning_data();
    void compute_bounds();
    // Per-axis min and max over the rest positions; +FLT_MAX and -FLT_MAX
    // when there are none.
    void get_bounding_box(core::Vec3& min, core::Vec3& max) const;
    // The render sort key, computed once until a change invalidates it.
    uint32_t compute_sort_key();

    // Vertex animation (mesh_vertex_anim.cpp).
    void set_vertex_anim_time(float time);
    // Poses the vertices at the target time unless they stand there already
    // (the check inline: a mesh is submitted every frame, mostly unchanged).
    void apply_vertex_anim()
    {
        if (applied_anim_time != target_anim_time)
            pose_vertex_anim();
    }
    void bake_vertex_anim_frame(float time);

    // On-demand textures: asks for the full version of the material's
    // textures that have none yet; the number of requests.
    int32_t load_pending_textures();

    // Building (mesh_building.cpp). Each returns the index of what it added.
    int32_t add_position(const core::Vec3& p);
    int32_t add_vertex(int32_t position_index, const float uv[2], uint32_t color, const core::Vec3& normal,
                       uint32_t color2 = 0);
    int32_t add_face(int32_t a, int32_t b, int32_t c);
    void add_quad(const core::Vec3& origin, const core::Vec3& size, const float uv_origin[2], const float uv_size[2],
                  uint32_t color);
    void add_quad_white(const core::Vec3& origin, const core::Vec3& size, const float uv_origin[2],
                        const float uv_size[2]);
    void add_quad_between(const core::Vec3& a, const core::Vec3& b, const float uv0[2], const float uv1[2],
                          uint32_t color);
    // The same quad with each vertex's drawn normal already what
    // compute_normals gives a quad that shares no vertex, written in one
    // step: a mesh built only of these needs mark_normals_computed, not
    // compute_normals, once they are in.
    void add_quad_between_with_normals(const core::Vec3& a, const core::Vec3& b, const float uv0[2], const float uv1[2],
                                       uint32_t color);
    void add_triangle(const core::Vec3& p0, const core::Vec3& p1, const core::Vec3& p2, const float uv0[2],
                      const float uv1[2], const float uv2[2]);
    void add_line_quad(const core::Vec3& a, const core::Vec3& b, uint32_t color, float width);
    // User-interface bars: the mesh rebuilt as tiles of its own uv rectangle
    // over the rectangle from..to (x and y), along y or along x; cap > 0 adds
    // end triangles of that size, their outer points at from's side across,
    // or at to's when mirrored.
    void rebuild_tiled_vertical(float cap, const core::Vec3& from, const core::Vec3& to, bool mirrored);
    void rebuild_tiled_horizontal(float cap, const core::Vec3& from, const core::Vec3& to, bool mirrored);

    // Merging (mesh_merging.cpp). append_mesh refuses, changing nothing and
    // returning false, when the vertex counts together reach 65536.
    bool append_mesh(const Mesh& other, const core::Position& frame, int32_t bone, uint32_t color, bool keep_bounds);
    void append_projected(const Mesh& other, const core::Position& plane_frame, uint32_t color);
    void append_posed(const Mesh& other, const core::Position& frame);

    // Transforming (mesh_transforms.cpp).
    void translate(const core::Vec3& d);
    void scale(float s);
    void scale_axes(const core::Vec3& s, bool stretch_uv, float ratio);
    void transform(const core::Position& frame);
    void fit_xy_to_rect(const core::Vec3& min, const core::Vec3& max);
    void flip_winding();
    void inflate(float d);

    // Colours (mesh_colors.cpp); each marks the vertex data to be written again.
    void set_vertex_colors(uint32_t argb);
    void set_vertex_alpha(uint32_t alpha);
    void tint_vertex_colors(float r, float g, float b);
    void gamma_vertex_colors();
    void shade_colors_by_normal();
    void splash_vertex_colors(float radius_squared, const core::Vec3& point, const core::Position& frame,
                              float strength, uint32_t argb);
    void set_color(uint32_t argb);
    void set_alpha(uint32_t alpha);

    // Upload (mesh_upload.cpp): every vertex of the geometry owner in the
    // layout of `kind` (vertex_layouts.h), every face of the face owner as
    // three 16-bit indices. With [Threads] bThreadedVertexBufferWrites (or
    // bThreadedIndexBufferWrites) and immediate false, the fill becomes a
    // task-pool job; the caller waits for the pool before reading target.
    void fill_vertex_buffer(uint8_t* target, int32_t kind, bool immediate);
    void fill_index_buffer(uint8_t* target, bool immediate);
    // slot 0: the vertex slot, 1: the index slot; value 1 rewrites the data
    // into the per-frame dynamic buffer, 0 keeps it in a static buffer.
    void set_static_buffer_flag(int32_t slot, int32_t value);

    // Submission (mesh_submission.cpp).
    void submit_to_view(RenderView& view, const core::Position& frame);
    [[nodiscard]] bool can_batch() const;
    void update_particle_systems(float time, const core::Position& frame, const core::Vec3& camera);
    void attach_particle_system(std::unique_ptr<MeshParticleSystem> system);
    // Those whose kind is `id`, or all for -1.
    void remove_particle_systems(int32_t id);
    void set_light(std::unique_ptr<MeshLight> record);

    // Marks (mesh_marks.cpp): at most kMaxMeshMarks, a new one past the
    // bound replacing the oldest. Copies start without marks.
    void add_mark(const MeshMark& mark);
    void clear_marks();

    Mesh* base = nullptr;  // whose geometry this one shares; null for a mesh of its own
    core::EngineString material_name;
    Material* material = nullptr;
    int32_t marked = 0;  // set by MetaMesh::mark_meshes
    uint8_t extra_byte = 0;
    uint32_t color = 0xFFFFFFFF;   // ARGB
    uint32_t color2 = 0xFFFFFFFF;  // ARGB, carried by copies
    float time_value = 0.0f;       // seconds the mesh's shader animates by (water); carried by copies
    float flow_value = 0.0f;       // how far a river's water has flowed, in texture repeats; carried by copies
    bool skinned_on_cpu = false;   // the animator wrote skinned positions itself
    bool resource_owned = false;   // read from a file: copies and users never delete it
    std::vector<MeshVertex> vertices;
    std::vector<SkinningData> skinning;  // one per vertex once built
    std::vector<MeshPosition> positions;
    std::vector<SkinRecord> skin_records;
    std::vector<MeshFace> faces;
    bool owns_faces = true;
    bool owns_geometry = true;
    std::vector<std::unique_ptr<MeshParticleSystem>> particle_systems;
    std::unique_ptr<MeshLight> light;
    std::vector<MeshMark> marks;      // in the order made until full, then a ring
    int32_t next_mark = 0;            // the ring's oldest once full
    float applied_anim_time = -1.0f;  // key time units
    float target_anim_time = -1.0f;
    VertexAnimKeys anim_keys;
    core::Position local_frame;
    VertexSlot vertex_slot;
    IndexSlot index_slot;
    core::Matrix4 world_matrix;   // filled at submission
    core::Matrix4 second_matrix;  // identity
    int32_t render_order_base = kDefaultRenderOrderBase;
    // How a draw of the mesh is placed: 0 by its frame, 1 billboard, 2 turned
    // to the camera, 3 at the sun (the flare); carried by copies.
    int32_t render_class = 0;
    uint32_t sort_key = 0;
    bool sort_key_valid = false;
    std::unique_ptr<core::Matrix4[]> bone_matrices;  // skin matrices of the animator, null until then
    int32_t bone_count = 0;                          // highest bone of a skin record + 1
    uint32_t bone_mask_low = 0;                      // bones 0..31 that skin records use
    uint32_t bone_mask_high = 0;                     // bones 32..63
    core::BoundingBox bounds;
    uint8_t* pending_fill_target = nullptr;  // of a vertex fill handed to the task pool
    int32_t pending_fill_kind = 0;
    uint8_t* pending_index_target = nullptr;  // of an index fill handed to the task pool

    // The vertex data or the faces must be written to the GPU again.
    void mark_vertices_dirty() { vertex_slot.dirty = true; }
    void mark_faces_dirty() { index_slot.dirty = true; }

    // Drawn only in views whose mask shares a bit. Changes go through the
    // setter so that meta meshes can tell whether their meshes still carry
    // the mask they last gave them (mesh_visibility_changes).
    [[nodiscard]] uint32_t visibility_mask() const { return m_visibility_mask; }
    void set_visibility_mask(uint32_t mask);

private:
    void pose_vertex_anim();

    uint32_t m_visibility_mask = 0xFFFF;
    void copy_shared_fields_to(Mesh& copy, bool light_copy) const;
};

// Inline: the renderer asks for the owners of every batch's mesh several
// times a frame, and most meshes own what they draw.
inline const Mesh& Mesh::geometry_owner() const
{
    const Mesh* mesh = this;
    while (!mesh->owns_geometry && mesh->base)
        mesh = mesh->base;
    return *mesh;
}

inline Mesh& Mesh::geometry_owner() { return const_cast<Mesh&>(static_cast<const Mesh*>(this)->geometry_owner()); }

inline const Mesh& Mesh::face_owner() const
{
    const Mesh* mesh = this;
    while (!mesh->owns_faces && mesh->base)
        mesh = mesh->base;
    return *mesh;
}

inline Mesh& Mesh::face_owner() { return const_cast<Mesh&>(static_cast<const Mesh*>(this)->face_owner()); }

// How many times any mesh's visibility mask has changed value since the
// program started; never goes back.
[[nodiscard]] uint64_t mesh_visibility_changes();

// The identity matrix (mesh matrices start as it).
[[nodiscard]] core::Matrix4 identity_matrix();

}  // namespace zyn::resources
