#pragma once
// The GLSL programs of the GL device, one per technique family: the main
// effect's techniques are grouped by what their shaders do, and each group
// gets one program of our own. Every program reads its inputs at the same
// attribute locations (gl_vertex_attributes below), takes the effect's
// parameters as uniforms of the same names, and converts the original
// device's conventions in one place (the vertex shaders' zyn_clip): clip
// depth 0..1, pictures stored top row first, matrices set row by row and
// multiplied from the left.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/gfx/gfx_draw_types.h"

namespace platform {

enum class GlProgramFamily : uint8_t {
    plain,            // vertex colour times the diffuse texture: UI, fonts, sky, simple meshes
    lit,              // sun, sky light and ambient on the diffuse texture, fogged: meshes
    lit_skinned,      // lit, the vertices placed by up to four of 64 bones
    normal_mapped,    // lit with the normal from the normal texture in the vertex's tangent frame
    normal_mapped_skinned,
    font,             // vertex colour with the glyph texture's coverage as alpha: text
    pre_shaded,       // the light baked into the vertex colour, on the diffuse texture, fogged: far flora
    flora,            // lit from either side of the leaf, fogged; the device's alpha test cuts the leaves
    // The lit families' shadowed forms: the sun's light blocked where the
    // sun's shadow map holds something nearer the sun.
    lit_shadowed,
    lit_skinned_shadowed,
    normal_mapped_shadowed,
    normal_mapped_skinned_shadowed,
    flora_shadowed,
    water,            // lit, with the reflection view's picture mixed in by the view angle
    depth_only,       // depth (and its value as colour) for shadow maps and depth passes
    depth_skinned,
    fixed,            // no effect in use: positions already in clip space, vertex colour and stage 0
    count,
};

// The family a technique of the main effect belongs to, by its name.
[[nodiscard]] GlProgramFamily gl_program_family(const std::string& technique);

// Attribute locations by vertex element usage; -1 for one the programs do not read.
[[nodiscard]] int32_t gl_attribute_location(VertexElementUsage usage, uint8_t usage_index);
constexpr uint32_t kGlAttributePosition = 0;
constexpr uint32_t kGlAttributeNormal = 1;
constexpr uint32_t kGlAttributeColor = 2;
constexpr uint32_t kGlAttributeTexcoord0 = 3;
constexpr uint32_t kGlAttributeColor2 = 4;
constexpr uint32_t kGlAttributeTangent = 5;
constexpr uint32_t kGlAttributeBinormal = 6;
constexpr uint32_t kGlAttributeBlendWeight = 7;
constexpr uint32_t kGlAttributeBlendIndices = 8;
constexpr uint32_t kGlAttributeCount = 16;

// A program's int uniform of this name followed by a texture parameter's
// name says whether the effect has a texture in that parameter (a unit the
// effect leaves empty still holds what was bound there before).
constexpr const char* kGlTextureBoundPrefix = "zyn_bound_";

struct GlProgram {
    GlProgramFamily family = GlProgramFamily::plain;
    uint32_t name = 0;
    int32_t alpha_func = -1;  // the device's alpha test, applied in the fragment shader
    int32_t alpha_ref = -1;
    int32_t fog_enable = -1;  // the device's fog switch and colour, applied by the lit families
    int32_t fog_color = -1;
    mutable std::map<std::string, int32_t> uniforms;  // location by name, -1 when the program has none
    mutable const void* values_from = nullptr;         // the effect whose values the uniforms hold
    [[nodiscard]] int32_t uniform(const std::string& uniform_name) const;
};

// Compiles each family once per device (the device's context is current).
class GlProgramCache {
public:
    ~GlProgramCache();
    // Null with the compiler's text in `errors` when the family does not build.
    const GlProgram* get(GlProgramFamily family, std::string& errors);
    void release_all();
    // The effect is going: no program holds its values any more.
    void forget_values_from(const void* effect);

private:
    std::unique_ptr<GlProgram> m_programs[static_cast<int>(GlProgramFamily::count)];
};

// The texture units the programs' samplers read, by the effect's texture
// parameter names; -1 for a name no program samples.
[[nodiscard]] int32_t gl_texture_unit(const std::string& parameter);

}  // namespace platform
