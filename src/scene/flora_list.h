#pragma once
// The flora of a generated terrain: per category (trees, bushes, grass) the
// kinds chosen for the region with their noise fields, and the instances
// scattered over the flat ground.

#include <array>
#include <cstdint>
#include <vector>

#include "core/position.h"
#include "core/vec3.h"

class Mesh;

// Flora kind flag bits read by placement.
constexpr uint64_t kFloraPlain = 0x4;            // also required in regions 7 and 15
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
    Vec3 noise_offset;         // 0..10000 each
    float density = 0.0f;
};

struct FloraBatchRange {
    Mesh* mesh = nullptr;
    int32_t first_vertex = 0;
    int32_t end_vertex = 0;
};

struct FloraInstance {
    int32_t kind = 0;
    int32_t cell_x = 0;
    int32_t cell_y = 0;
    int32_t triangle = 0;  // 0 or 1
    Position frame;
    Vec3 scale{1.0f, 1.0f, 1.0f};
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

// 1.0 when the kind may grow in the region as a member of the category, else 0.0.
float flora_kind_weight(int32_t kind, int32_t region, FloraCategory category);
// The kind's density in thousandths, kept in bits 32..47 of its flag word.
float flora_kind_density(int32_t kind);
