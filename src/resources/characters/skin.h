#pragma once
// Skin: one kind of body of the module (a man, a woman): its body-part
// meshes, its half head with the hair and beard styles that fit it, face
// textures with their hair-colour ramps, face keys (morph sliders) with their
// limits and mutual constraints, voices, skeleton and scale. One record of
// skins.txt each; the module's skins live in FaceParams (face_params.h).
//
// Files: skin_reading.cpp (the skins.txt record), skin_morphs.cpp (face keys,
// bindings to the head, morphing, constraints), head_building.cpp (a head for
// one face), half_mesh_mirror.cpp.
//
// The skins.txt record, whitespace-separated tokens:
//   name  flags(uint)
//   body  left_calf  left_hand  head            mesh names (the right calf and
//                                               hand are the left names with
//                                               the last character 'l' -> 'r',
//                                               anything else -> 'R')
//   K(uint)  K x { id  morph_frame(int)  word(uint)  min(float)  max(float)  text }
//   H(int)   H x hair mesh name
//   B(int)   B x beard mesh name
//   HT(int)  HT x hair material name;   BT(int)  BT x beard material name
//   FT(uint) FT x { material  colour(uint ARGB)  n(int)  m(int)
//                   n x hair material name  m x ramp colour(uint ARGB) }
//   V(int)   V x { type(int 0..7)  sound name }
//   skeleton name  scale(float)  int  int
//   C(int)   C x { threshold(float)  mode(int)  T(uint)  T x { coefficient(float)  face key(int) } }

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/math/vec3.h"
#include "core/text/engine_string.h"
#include "resources/characters/face_key.h"

namespace zyn::core {
class TextFileReader;
}

namespace zyn::resources {

class Material;
class Mesh;
class MetaMesh;
class Skeleton;

constexpr int32_t kSkinVoiceCount = 8;
constexpr uint32_t kSkinGenderBits = 0x7;  // flags bits 0-2
constexpr int32_t kMaxHairRampColors = 8;
constexpr int32_t kBindingLodSlots = 5;

enum class DeformGroup : int32_t { head = 0, body = 1 };

struct FaceKeyDef {
    core::EngineString text;  // shown to the player; underscores become blanks
    core::EngineString id;
    int32_t morph_frame = 0;  // the head mesh's vertex-animation key time holding this key's shape
    uint32_t word = 0;        // kept
    float minimum = 0.0f;
    float maximum = 0.0f;
    std::vector<core::Vec3> offsets;  // one per position of the deformed mesh
    int32_t deform_group = 0;         // DeformGroup
};

struct HairRampColor {
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 1.0f;
};

struct FaceTexture {
    core::EngineString material_name;
    Material* material = nullptr;
    Material* lod_material = nullptr;  // material_name + ".LOD"
    uint32_t color = 0xFFFFFFFF;       // ARGB, converted on reading (the skin's tone)
    std::vector<int32_t> allowed_hair_textures;
    std::array<HairRampColor, kMaxHairRampColors> ramp{{{1, 1, 1, 1},
                                                        {1, 1, 1, 1},
                                                        {0, 0, 0, 1},
                                                        {0, 0, 0, 1},
                                                        {0, 0, 0, 1},
                                                        {0, 0, 0, 1},
                                                        {0, 0, 0, 1},
                                                        {0, 0, 0, 1}}};
    int32_t ramp_size = 2;  // 2..8

    // The ramp at value (0..1; 0.99 and above take the ramp's end) as opaque ARGB.
    [[nodiscard]] uint32_t hair_color(float value) const;
};

struct BeardEntry {
    MetaMesh* mesh = nullptr;
    bool accessory = false;  // named "accessory_...": keeps its own material and colour
};

struct FaceKeyTerm {
    float coefficient = 0.0f;
    int32_t face_key = -1;  // -1: no term
};

struct FaceKeyConstraint {
    float threshold = 0.0f;
    int32_t mode = 0;  // -1: the weighted sum must not fall below the threshold; 1: not rise above; else none
    std::vector<FaceKeyTerm> terms;
};

// For each position of a bound mesh, the nearest position of the half head
// (the mirror image for x < 0), per level-of-detail slot.
struct MeshBinding {
    core::EngineString mesh_name;
    std::array<int32_t, kBindingLodSlots> position_counts{};
    std::array<std::vector<int32_t>, kBindingLodSlots> head_positions;
};

struct MorphBinding {
    core::EngineString source_name;
    int32_t key = 0;  // 0 for hair and beards
    std::vector<MeshBinding> meshes;
};

// What one head is built for: the face values and choices.
struct HeadChoice {
    const float* face_values = nullptr;  // one per face key, 0..1
    int32_t hair = -1;
    int32_t beard = -1;
    int32_t face_texture = 0;
    int32_t hair_texture = 0;
    float age = 0.0f;         // 0..1
    float hair_color = 0.0f;  // 0..1
    bool covered_hair = false;
};

class Skin {
public:
    Skin();
    ~Skin();
    Skin(const Skin&) = delete;
    Skin& operator=(const Skin&) = delete;

    // One skins.txt record. Missing head, hair or beard meshes and a missing
    // skeleton end the program; bad voice types and constraint terms are
    // refused with a warning naming the skin.
    void read(core::TextFileReader& reader);

    // Copies of the head, hair and beard for one face; any output may be null.
    void build_head(std::unique_ptr<MetaMesh>* head, std::unique_ptr<MetaMesh>* hair, std::unique_ptr<MetaMesh>* beard,
                    const HeadChoice& choice);
    // Moves values (0..1 per face key) until every constraint holds (30 passes at most each).
    void apply_face_key_constraints(float* values, int32_t count) const;
    // Morphs a copy of any mesh along with the head, binding it on first use.
    void morph_mesh_by_key(MetaMesh& mesh, const float* values, int32_t key);

    // Face values come as one per face key, for the first kFaceMorphCount
    // keys: a face holds no more morphs, so further keys never move a mesh.
    [[nodiscard]] int32_t morph_key_count() const;

    void prepare_face_key(FaceKeyDef& key);
    void bind_mesh_to_head(MorphBinding& binding, const MetaMesh& mesh, int32_t key) const;
    void morph_head(Mesh& head, const float* values) const;
    void morph_bound_mesh(MetaMesh& mesh, const MorphBinding& binding, const float* values) const;
    // The first mesh of level 0 of the head meta mesh (null without one).
    [[nodiscard]] Mesh* head_mesh() const;

    core::EngineString name;
    uint32_t flags = 0;  // bits 0-2: the gender bits
    MetaMesh* body = nullptr;
    MetaMesh* left_calf = nullptr;
    MetaMesh* right_calf = nullptr;
    MetaMesh* left_hand = nullptr;
    MetaMesh* right_hand = nullptr;
    MetaMesh* head = nullptr;
    std::vector<FaceKeyDef> face_keys;
    std::vector<MetaMesh*> hair_meshes;
    std::vector<MorphBinding> hair_bindings;
    std::vector<BeardEntry> beards;
    std::vector<MorphBinding> beard_bindings;
    std::vector<core::EngineString> hair_textures;
    std::vector<core::EngineString> beard_textures;
    std::vector<FaceTexture> face_textures;
    std::array<int32_t, kSkinVoiceCount> voices{};  // sound ids, -1 when none
    Skeleton* skeleton = nullptr;
    float scale = 1.0f;
    std::array<int32_t, 2> extra_values{};  // read after the scale, kept
    std::vector<FaceKeyConstraint> constraints;
    std::vector<MorphBinding> extra_bindings;
    uint32_t color = 0xFF660202;
};

// The right-side name of a left calf or hand: the last character becomes
// 'r' when it is 'l', else 'R'.
[[nodiscard]] core::EngineString right_side_mesh_name(const core::EngineString& left);
// The material of that name with the fallbacks and warnings of a skin's materials.
Material* find_skin_material(const core::EngineString& name);
// Completes a mesh modelled as its half with x >= 0 by its mirror image.
void mirror_half_mesh(Mesh& mesh, bool flip_u);

}  // namespace zyn::resources
