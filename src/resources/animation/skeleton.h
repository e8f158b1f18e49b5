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

#include "core/math/position.h"
#include "core/math/vec3.h"
#include "resources/resource.h"

namespace zyn::resources {

class ResourceFileReader;

constexpr int32_t kMaxSkeletonBones = 64;

// A capsule around a bone, in the bone's local frame: for the ragdoll, for
// bone hit tests, or for both.
struct BoneCapsule {
    uint32_t flags = 0;  // kCapsuleRagdollOnly, kCapsuleCollisionOnly
    core::Vec3 end1;
    core::Vec3 end2;
    float radius = 0.05f;
};
constexpr uint32_t kCapsuleRagdollOnly = 1;
constexpr uint32_t kCapsuleCollisionOnly = 2;

struct SkeletonBone {
    int32_t parent = -1;
    uint32_t flags = 0;
    core::Position local_frame;
    core::Position model_frame;  // relative to the skeleton root, computed at load
    core::EngineString name;

    // Skeleton-body data (skeleton_bodies.xml) keeps these defaults until
    // that file is read. Limits are degrees; rotate is radians.
    float bone_mass = 2.0f;
    float bone_cone_min = 0.0f;
    float bone_cone_max = 0.0f;
    core::Vec3 rotate;  // side, forward, up
    core::Vec3 socket_dir{0.0f, 1.0f, 0.0f};
    float bone_plane_min = 0.0f;
    float bone_plane_max = 0.0f;
    core::Vec3 plane_dir{1.0f, 0.0f, 0.0f};
    float bone_twist_limit_min = 1.0f;
    float bone_twist_limit_max = -1.0f;
    std::vector<BoneCapsule> capsules;
    // Indices into capsules, rebuilt by split_capsules.
    std::vector<int32_t> ragdoll_capsules;
    std::vector<int32_t> collision_capsules;

    // A ragdoll-only capsule goes to the ragdoll list; any other to the
    // collision list, and to the ragdoll list too unless collision-only.
    void split_capsules();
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
    std::array<core::Vec4, kMaxSkeletonBones> bind_origins{};  // model-space rest origins (w 0)
    int32_t bind_origin_count = 0;
    BoneMask body_mask_a;
    BoneMask body_mask_b;
    BoneMask body_mask_c;

private:
    void finish();
};

}  // namespace zyn::resources
