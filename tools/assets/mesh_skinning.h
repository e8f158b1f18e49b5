#pragma once
// Skin weights for the resource-file writer: every position of a mesh
// modelled in a skeleton's model space is weighted to the bone whose
// segment lies nearest, and near a joint shared with the next nearest, so
// that the mesh bends with the skeleton.
//
// A bone's segment runs from its rest origin to the mean origin of its
// children; a bone without children reaches on from its parent by half the
// parent's reach. A position whose two nearest segments lie within
// kSkinBlendDistance of each other is shared between them: half and half at
// equal distance, all to the nearer as the difference grows to that
// distance (a share below kMinSharedWeight goes to the nearer too). The
// weights of a position sum to 1.

#include <cstdint>
#include <string>
#include <vector>

#include "resources/animation/skeleton.h"
#include "resources/meshes/mesh.h"

constexpr float kSkinBlendDistance = 0.05f;  // metres
constexpr float kMinSharedWeight = 0.01f;

// The mesh's skin records, one per bone that holds any position, weighting
// each position to its nearest one or two of `bones` (all bones of the
// skeleton when empty). False, with the reason in `error`, for a bone
// outside the skeleton.
bool nearest_bone_skin(const zyn::resources::Mesh& mesh, const zyn::resources::Skeleton& skeleton,
                       const std::vector<int32_t>& bones, std::vector<zyn::resources::SkinRecord>& records,
                       std::string& error);
