#pragma once
// The five vertex layouts the renderer draws, as byte layouts: one record
// per vertex, little-endian floats and ARGB words at fixed offsets. They
// match the vertex declarations of the same names. "v" is written as 1 - v.
//
//   kind 0 vdt_Regular (40 bytes)
//     0 position  3 × f32     12 normal  3 × f32     24 colour u32   28 colour2 u32
//     32 u f32    36 1 - v f32
//   kind 1 vdt_NormalMap (64 bytes), kind 4 vdt_Special (64 bytes)
//     0..39 as kind 0         40 tangent 3 × f32     52 binormal 3 × f32
//   kind 2 vdt_Skinning (68 bytes)
//     0 position  12 normal   24 colour u32          28 u   32 1 - v
//     36 weights 4 × f32      52 bone numbers 4 × f32
//   kind 3 vdt_NormalMapSkinning (92 bytes)
//     0 position  12 normal   24 colour u32          28 u   32 1 - v
//     36 tangent  48 binormal 60 weights 4 × f32     76 bone numbers 4 × f32
//
// "position" is the position's current point, "normal" the vertex's current
// normal; weights and bone numbers come from the mesh's skinning data.

#include <array>
#include <cstddef>
#include <cstdint>

namespace zyn::resources {

enum class VertexKind : int32_t {
    regular = 0,
    normal_map = 1,
    skinning = 2,
    normal_map_skinning = 3,
    special = 4,
};
constexpr int32_t kVertexKindCount = 5;

// Byte offsets of the fields within one record; kAbsent for a field the
// layout does not carry.
struct VertexLayout {
    static constexpr int32_t kAbsent = -1;
    const char* name;
    int32_t stride;
    int32_t position;
    int32_t normal;
    int32_t color;
    int32_t color2;
    int32_t uv;
    int32_t tangent;
    int32_t binormal;
    int32_t weights;
    int32_t bones;
};

inline constexpr std::array<VertexLayout, kVertexKindCount> kVertexLayouts{{
    {"vdt_Regular", 40, 0, 12, 24, 28, 32, -1, -1, -1, -1},
    {"vdt_NormalMap", 64, 0, 12, 24, 28, 32, 40, 52, -1, -1},
    {"vdt_Skinning", 68, 0, 12, 24, -1, 28, -1, -1, 36, 52},
    {"vdt_NormalMapSkinning", 92, 0, 12, 24, -1, 28, 36, 48, 60, 76},
    {"vdt_Special", 64, 0, 12, 24, 28, 32, 40, 52, -1, -1},
}};

// Each layout's last field ends at its stride and no two fields overlap.
constexpr bool layout_is_packed(const VertexLayout& l)
{
    struct Field {
        int32_t offset;
        int32_t size;
    };
    const Field fields[] = {{l.position, 12}, {l.normal, 12},   {l.color, 4},    {l.color2, 4}, {l.uv, 8},
                            {l.tangent, 12},  {l.binormal, 12}, {l.weights, 16}, {l.bones, 16}};
    int32_t covered = 0;
    for (const Field& a : fields) {
        if (a.offset == VertexLayout::kAbsent)
            continue;
        covered += a.size;
        for (const Field& b : fields) {
            if (&a != &b && b.offset != VertexLayout::kAbsent && a.offset < b.offset + b.size &&
                b.offset < a.offset + a.size)
                return false;
        }
        if (a.offset + a.size > l.stride)
            return false;
    }
    return covered == l.stride;
}
static_assert(layout_is_packed(kVertexLayouts[0]) && layout_is_packed(kVertexLayouts[1]) &&
                  layout_is_packed(kVertexLayouts[2]) && layout_is_packed(kVertexLayouts[3]) &&
                  layout_is_packed(kVertexLayouts[4]),
              "every layout is its fields, back to back");
static_assert(kVertexLayouts[0].stride == 40 && kVertexLayouts[1].stride == 64 && kVertexLayouts[2].stride == 68 &&
                  kVertexLayouts[3].stride == 92 && kVertexLayouts[4].stride == 64,
              "the strides of the vertex declarations");

[[nodiscard]] constexpr const VertexLayout& vertex_layout(int32_t kind)
{
    return kVertexLayouts[static_cast<size_t>(kind)];
}

}  // namespace zyn::resources
