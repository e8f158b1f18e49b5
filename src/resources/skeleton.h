#pragma once
// Skeleton: a named bone hierarchy; its bones' rest frames relative to their
// parents and, computed at load, to the skeleton root.
//
// The "skeleton" record (little-endian):
//   name        string
//   B           int32      bone count, at most 64
//   B bones:    int32      parent index, -1 for the root (parents come first)
//               string     bone name
//               uint32     flags
//               12 × float32  local rest frame: side x, y, z; forward x, y, z;
//                             up x, y, z; origin x, y, z

#include <array>
#include <cstdint>
#include <vector>

#include "core/position.h"
#include "resources/resource.h"

class ResourceFileReader;

constexpr int32_t kMaxSkeletonBones = 64;

struct SkeletonBone {
    int32_t parent = -1;
    uint32_t flags = 0;
    Position local_frame;
    Position model_frame;  // relative to the skeleton root, computed at load
    EngineString name;
    // Skeleton-body data (skeleton_bodies.xml) keeps its defaults until that file is read.
    float bone_mass = 2.0f;
};

// A 64-bit mask of bones, as a low and a high word.
struct BoneMask {
    uint32_t low = 0;
    uint32_t high = 0;
};

class Skeleton final : public Resource {
public:
    [[nodiscard]] ResourceType get_type() const override { return ResourceType::skeleton; }

    template <class Io>
    void transfer(Io& io);
    void read(ResourceFileReader& reader) { transfer(reader); }

    std::vector<SkeletonBone> bones;
    std::array<Vec4, kMaxSkeletonBones> bind_origins{};  // model-space rest origins (w 0)
    int32_t bind_origin_count = 0;
    BoneMask body_mask_a;
    BoneMask body_mask_b;
    BoneMask body_mask_c;

private:
    void finish();
};
