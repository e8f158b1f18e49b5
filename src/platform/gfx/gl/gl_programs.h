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

namespace zyn::platform {

enum class GlProgramFamily : uint8_t {
    plain,          // vertex and mesh colour times the diffuse texture: UI, sky, simple meshes
    lit,            // sun, sky light and ambient on the diffuse texture, fogged: meshes
    lit_skinned,    // lit, the vertices placed by up to four of 64 bones
    normal_mapped,  // lit with the normal from the normal texture in the vertex's tangent frame
    normal_mapped_skinned,
    font,        // vertex and mesh colour with the glyph texture's coverage as alpha: text
    pre_shaded,  // the light baked into the vertex colour, on the diffuse texture, fogged: far flora
    flora,       // lit from either side of the leaf, fogged; the device's alpha test cuts the leaves
    // The lit families' shadowed forms: the sun's light blocked where the
    // sun's shadow map holds something nearer the sun.
    lit_shadowed,
    lit_skinned_shadowed,
    normal_mapped_shadowed,
    normal_mapped_skinned_shadowed,
    flora_shadowed,
    water,       // lit, with the reflection view's picture mixed in by the view angle
    depth_only,  // depth (and its value as colour) for shadow maps and depth passes
    depth_skinned,
    fixed,  // no effect in use: positions already in clip space, vertex colour and stage 0
    // The depth pre-pass for depth of field: the distance from the eye as a
    // fraction of the far clip, with or without the alpha test's cut.
    early_z,
    early_z_alpha,
    early_z_skinned,
    early_z_skinned_alpha,
    // The post-effect passes: full-screen quads over the view's pictures
    // (gl_post_program_sources.cpp says what each computes).
    post_convert,           // the float picture at half size, scaled into the integer targets' range
    post_bright,            // what is brighter than the threshold
    post_bright_luminance,  // the same, the threshold moved by the eye's adapted luminance
    post_blur_x,            // separable Gaussian blur, across
    post_blur_y,            // and down
    post_dof_hdr,           // the picture blurred for depth of field, from the converted picture
    post_dof_ldr,           // the same from the plain picture
    post_average,           // log-average and largest luminance of the picture in 64 x 64 blocks
    post_average_max,       // the same over 4 x 4 blocks of a previous average
    post_average_smooth,    // the 1 x 1 average, the eye adapting to it over the frame time
    post_final,             // the final pass: the plain picture
    post_final_dof,         // with depth of field
    post_final_hdr,         // tone-mapped with the bloom and a fixed exposure
    post_final_hdr_dof,
    post_final_hdr_auto,  // tone-mapped with the bloom and the eye's adapted exposure
    post_final_hdr_auto_dof,
    post_process,     // FXAA and the colour balance after the final pass
    post_true_color,  // the overlay colour
    count,
};

// Whether a technique is the high dynamic range form of its family: the
// family's program writes its colour unclamped into the float target.
[[nodiscard]] bool gl_technique_is_hdr(const std::string& technique);

// The family a technique of the main effect belongs to, by its name.
[[nodiscard]] GlProgramFamily gl_program_family(const std::string& technique);

// Whether a technique samples its textures clamped at the edge whatever
// their parameter: the fake shadows under figures lay their blob or
// silhouette once over the ground, where a repeat would stamp copies of it
// all over the faces under the figure.
[[nodiscard]] bool gl_technique_clamps_textures(const std::string& technique);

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
constexpr uint32_t kGlAttributeInstance = 9;  // texture coordinates 1..4: an instance's origin and axes
constexpr uint32_t kGlAttributeCount = 16;

// A program's int uniform of this name followed by a texture parameter's
// name says whether the effect has a texture in that parameter (a unit the
// effect leaves empty still holds what was bound there before).
constexpr const char* kGlTextureBoundPrefix = "zyn_bound_";

// The device's states as a program's uniforms last took them (-1: never
// sent), so that a draw sends only what changed.
struct GlStateUniforms {
    int32_t alpha_func = -1;
    int32_t alpha_ref = -1;
    int32_t fog_enable = -1;
    int64_t fog_color = -1;  // ARGB
    int32_t instanced = -1;
    int32_t stage0_texture = -1;
};

struct GlProgram {
    GlProgramFamily family = GlProgramFamily::plain;
    uint32_t name = 0;
    int32_t hdr_output = -1;  // 1 for the HDR forms: the colour is written unclamped
    int32_t instanced = -1;   // 1 while the draw's instances come from an instance stream
    int32_t alpha_func = -1;  // the device's alpha test, applied in the fragment shader
    int32_t alpha_ref = -1;
    int32_t fog_enable = -1;  // the device's fog switch and colour, applied by the lit families
    int32_t fog_color = -1;
    int32_t stage0_texture = -1;  // the fixed program's: whether stage 0 holds a texture
    mutable GlStateUniforms sent;
    mutable std::map<std::string, int32_t> uniforms;  // location by name, -1 when the program has none
    mutable const void* values_from = nullptr;        // the effect whose values the uniforms hold
    mutable uint64_t values_sent_at = 0;              // that effect's change count at its last send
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

// How a unit's texture is sampled when an effect binds it.
struct GlTextureSampling {
    bool clamped = false;  // addresses clamp at the edge (else they wrap)
    bool point = false;    // nearest texel (else filtered)
};
[[nodiscard]] GlTextureSampling gl_texture_sampling(const std::string& parameter);

}  // namespace zyn::platform
