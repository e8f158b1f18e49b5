#pragma once
// Mesh: indexed triangles over vertices that refer to shared positions, with
// skin records for up to 64 bones, vertex-animation keys, one material, a
// colour and a bounding box. Loaded meshes belong to the resource manager;
// game code draws copies (create_copy) that share the loaded geometry.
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

#include "core/position.h"
#include "core/vec3.h"
#include "resources/resource.h"

class Material;
class ResourceFileReader;

constexpr uint32_t kMeshVertexTangents = 0x10000;     // flags bit 16
constexpr uint32_t kMeshNoSecondUv = 0x20000;         // flags bit 17
constexpr uint32_t kMeshColorsLinear = 0x1000000;     // vertex colours already converted to linear
constexpr int32_t kMaxMeshBones = 64;

struct MeshVertex {
    Vec3 normal;          // as loaded
    Vec3 tangent;
    Vec3 binormal;
    Vec3 current_normal;  // the one drawn (vertex animation and skinning write it)
    float uv[2] = {0.0f, 0.0f};
    uint32_t color = 0xFFFFFFFF;  // ARGB
    uint32_t color2 = 0;
    uint16_t position_index = 0;
};

struct MeshPosition {
    Vec3 rest;     // as loaded
    Vec3 current;  // as drawn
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
    float bone_numbers[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

struct MeshFace {
    uint16_t vertices[3] = {0, 0, 0};
};

struct VertexAnimFrame {
    std::vector<Vec3> positions;  // one per mesh position
    std::vector<Vec3> normals;    // one per vertex
};

struct VertexAnimKeys {
    std::vector<VertexAnimFrame> frames;
    std::vector<int32_t> times;  // ascending
    int32_t count = 0;
};

class Mesh final : public Resource {
public:
    Mesh() = default;
    ~Mesh() override;

    [[nodiscard]] ResourceType get_type() const override { return ResourceType::mesh; }

    // The record body; `version` is the file's format version (0 without a header).
    template <class Io>
    void transfer(Io& io, int32_t version);
    void read(ResourceFileReader& reader, int32_t version) { transfer(reader, version); }

    // A new mesh that shares this one's geometry (its base is the loaded mesh).
    [[nodiscard]] std::unique_ptr<Mesh> create_copy() const;
    // The same pointer again does nothing; otherwise the user counts move and,
    // when the shader asks for another vertex layout, the vertex data is
    // marked to be written again.
    void set_material(Material* new_material);
    [[nodiscard]] int32_t get_vertex_kind() const;

    // The geometry of the first mesh up the base chain that owns it.
    [[nodiscard]] const Mesh& geometry_owner() const;
    [[nodiscard]] Mesh& geometry_owner();
    [[nodiscard]] const Mesh& face_owner() const;

    void compute_tangents();
    void build_skinning_data();
    void compute_bounds();

    Mesh* base = nullptr;
    EngineString material_name;
    Material* material = nullptr;
    int32_t marked = 0;
    uint32_t color = 0xFFFFFFFF;
    uint32_t color2 = 0xFFFFFFFF;
    uint32_t extra_word = 0;
    bool skinned_on_cpu = false;
    bool resource_owned = false;  // read from a file: copies and users never delete it
    std::vector<MeshVertex> vertices;
    std::vector<SkinningData> skinning;
    std::vector<MeshPosition> positions;
    std::vector<SkinRecord> skin_records;
    std::vector<MeshFace> faces;
    bool owns_faces = true;
    bool owns_geometry = true;
    VertexAnimKeys anim_keys;
    Position local_frame;
    uint32_t visibility_mask = 0xFFFF;
    int32_t vertex_kind = 0;      // of the vertex slot the renderer fills
    bool vertex_dirty = true;     // vertex data must be written again
    bool sort_key_valid = false;
    int32_t bone_count = 0;
    uint32_t bone_mask_low = 0;   // bones 0..31 that skin records use
    uint32_t bone_mask_high = 0;  // bones 32..63
    Vec3 bounds_min;
    Vec3 bounds_max;
    Vec3 bounds_center;
    float bounds_radius = 0.0f;
};
