#pragma once
// The navigation-mesh block of a scene-object file, checked before anything
// is built from it. The block is kept byte for byte (the navigation mesh
// reads it at mission start and scene editing writes it back); this check
// makes sure that reading it can stay inside its lists.
//
// Layout (little-endian, no padding):
//   int32 n; n times: float x, y, z                       vertices
//   int32 m; m times five int32: unused, end a, end b, unused, unused   edges
//   int32 k; k times: int32 c (3 or 4); c int32 vertex indices;
//     c int32 edge indices; int32 t; when t > 0 one more int32, the tag   faces
// Indices are 0-based positions in the block's vertex and edge lists; an
// edge belongs to at most two faces.

#include <cstddef>
#include <cstdint>

namespace zyn::core {
class EngineString;
}

namespace zyn::scene {

constexpr int32_t kMinNavFaceCorners = 3;
constexpr int32_t kMaxNavFaceCorners = 4;

// True when the block follows the layout and every index lies in its list
// (an empty block means no mesh). Otherwise false, with the reason and byte
// position in `error`.
[[nodiscard]] bool check_nav_mesh_blob(const uint8_t* bytes, size_t size, core::EngineString& error);

}  // namespace zyn::scene
