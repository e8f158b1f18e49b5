#pragma once
// The flora of a generated terrain: per category (trees, bushes, grass) the
// kinds chosen for the region with their noise fields, and the instances
// scattered over the flat ground.

#include <array>
#include <cstdint>
#include <vector>

#include "core/math/position.h"
#include "core/math/vec3.h"

namespace zyn::script {
struct FloraVariation;
}
namespace zyn::resources {
class Mesh;
}

namespace zyn::scene {

class Entity;

// Flora kind flag bits read by placement.
constexpr uint64_t kFloraPlain = 0x4;  // also required in regions 7 and 15
constexpr uint64_t kFloraSteppe = 0x8;
constexpr uint64_t kFloraSnow = 0x10;
constexpr uint64_t kFloraDesert = 0x20;
constexpr uint64_t kFloraForest = 0x400;
constexpr uint64_t kFloraSteppeForest = 0x800;
constexpr uint64_t kFloraSnowForest = 0x1000;
constexpr uint64_t kFloraDesertForest = 0x2000;
constexpr uint64_t kFloraProjected = 0x20000;
constexpr uint64_t kFloraAlignToGround = 0x40000;
constexpr uint64_t kFloraGrass = 0x80000;
constexpr uint64_t kFloraThinnedByLayer2 = 0x100000;
constexpr uint64_t kFloraOnPlane = 0x200000;
constexpr uint64_t kFloraTree = 0x400000;
constexpr uint64_t kFloraGuaranteed = 0x1000000;
constexpr uint64_t kFloraOwnNoise = 0x4000000;

enum class FloraCategory : int32_t { tree = 0, bush = 1, grass = 2 };

struct FloraChoice {
    int32_t kind = 0;
    float noise_scale = 0.0f;  // 50..100 (grass x 0.45)
    float threshold = 0.0f;    // 0..0.05, lowered for grass and forest trees
    core::Vec3 noise_offset;   // 0..10000 each
    float density = 0.0f;
};

struct FloraBatchRange {
    resources::Mesh* mesh = nullptr;
    int32_t first_vertex = 0;
    int32_t end_vertex = 0;
};

struct FloraInstance {
    int32_t kind = 0;
    int32_t cell_x = 0;
    int32_t cell_y = 0;
    int32_t triangle = 0;  // 0 or 1
    core::Position frame;
    core::Vec3 scale{1.0f, 1.0f, 1.0f};
    int32_t variation = 0;
    std::array<FloraBatchRange, 4> batches{};
    int32_t batch_count = 0;
    // 1 for a flora object of the site that keeps its own mission object;
    // the instance then only adds billboards.
    uint8_t from_site = 0;
};

struct FloraList {
    int32_t max_instances = 0;  // from the configuration at every generation
    int32_t max_kinds = 0;
    std::vector<FloraInstance> instances;
    std::vector<FloraChoice> choices;

    [[nodiscard]] bool is_full() const { return static_cast<int32_t>(instances.size()) >= max_instances; }
};

// The batch meshes build_flora_meshes fills. The meshes and entities are
// the scene's; these only find them again while the flora is being built.
struct FloraBatch {
    resources::Mesh* mesh = nullptr;
    int32_t chunk = 0;  // chunk column x 4 + chunk row; -1 for a billboard batch
};

struct FloraMeshBuild {
    std::vector<FloraBatch> batches;           // the last one per material and chunk takes the next meshes
    std::array<Entity*, 16> chunk_entities{};  // [column x 4 + row], made on first use
    std::vector<Entity*> own_entities;         // made for the flora: trees, chunks the terrain left out
    Entity* billboard_entity = nullptr;        // the scene's flora substitute once made
    bool bodies_built = false;                 // the bodies of this generation are in the scene
};

// Grass is built per 20-metre cell, only when the camera first comes near.
constexpr float kGrassCellSize = 20.0f;
constexpr int32_t kMaxGrassCells = 48;  // per axis
constexpr float kGrassViewMargin = 40.0f;

struct GrassCell {
    // In the scene; its one mesh takes the cell's grass. Found again by id
    // and checked against both pointers, so a cleared scene's later entity
    // with the same id is never taken for it.
    int32_t entity_id = 0;
    Entity* entity = nullptr;
    const resources::Mesh* mesh = nullptr;
    std::vector<int32_t> instances;  // indices into the grass list
    bool has_bounds = false;         // some grass instance lies in the cell
    core::Vec3 box_min;
    core::Vec3 box_max;
    core::Vec3 centre;
    float radius = 0.0f;
    bool built = false;
};

struct GrassGrid {
    int32_t columns = 0;
    int32_t rows = 0;
    std::vector<GrassCell> cells;  // column-major: column c holds `rows` cells

    [[nodiscard]] GrassCell& at(int32_t column, int32_t row)
    {
        return cells[static_cast<size_t>(column) * static_cast<size_t>(rows) + static_cast<size_t>(row)];
    }
};

// 1.0 when the kind may grow in the region as a member of the category, else 0.0.
float flora_kind_weight(int32_t kind, int32_t region, FloraCategory category);
// The kind's density in thousandths, kept in bits 32..47 of its flag word.
float flora_kind_density(int32_t kind);
// The instance's variation, its number first taken modulo the kind's
// variation count; null for an unknown kind or one without variations.
const script::FloraVariation* flora_instance_variation(FloraInstance& instance);
// The instance's frame with its axes scaled (x side, y forward, z up).
core::Position scaled_flora_frame(const FloraInstance& instance);

}  // namespace zyn::scene
