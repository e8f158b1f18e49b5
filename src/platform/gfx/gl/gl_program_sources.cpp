#include "platform/gfx/gl/gl_program_sources.h"

#include <iterator>

namespace zyn::platform {
namespace {

// The one place where the original device's conventions become GL's: its
// clip-space depth runs 0..w (GL's -w..w), and its pictures are stored top
// row first, so y is mirrored; mirroring also turns the winding over, which
// the device's cull mapping (gl_device.cpp) accounts for.
constexpr const char* kVertexCommon = R"(#version 330 core
in vec4 zyn_position;
in vec3 zyn_normal;
in vec4 zyn_color;
in vec2 zyn_texcoord0;
in vec3 zyn_tangent;
in vec3 zyn_binormal;
in vec4 zyn_blend_weight;
in vec4 zyn_blend_indices;
in vec3 zyn_instance_origin;
in vec3 zyn_instance_x;
in vec3 zyn_instance_y;
in vec3 zyn_instance_z;
vec4 zyn_clip(vec4 p) { return vec4(p.x, -p.y, 2.0 * p.z - p.w, p.w); }
// From the mesh's space to the world, the view and the projection. An
// instanced draw places each instance by its own record (origin and axes,
// read once per instance) under the view's matrices; any other draw by
// the batch's matrices.
uniform int zyn_instanced;
uniform mat4 matWorldViewProj;
uniform mat4 matWorld;
uniform mat4 matWorldView;
uniform mat4 matViewProj;
uniform mat4 matView;
mat4 zyn_instance_world()
{
    return mat4(vec4(zyn_instance_x, 0.0), vec4(zyn_instance_y, 0.0), vec4(zyn_instance_z, 0.0),
                vec4(zyn_instance_origin, 1.0));
}
vec4 zyn_to_world(vec4 p) { return zyn_instanced != 0 ? zyn_instance_world() * p : matWorld * p; }
vec4 zyn_to_view(vec4 p) { return zyn_instanced != 0 ? matView * (zyn_instance_world() * p) : matWorldView * p; }
vec4 zyn_to_projected(vec4 p)
{
    return zyn_instanced != 0 ? matViewProj * (zyn_instance_world() * p) : matWorldViewProj * p;
}
)";

// Where a vertex lies in the mesh's own space: as stored, or placed by its
// bones. Matrices arrive row by row for row vectors (v * M); GL reads the
// same floats column by column, so M * v here is the original v * M. Bone
// matrices arrive transposed, so GL holds them as they are and v * M is the
// original v * M.
constexpr const char* kRigidModel = R"(
vec4 zyn_model_position() { return zyn_position; }
vec3 zyn_model_vector(vec3 v) { return v; }
)";
constexpr const char* kSkinnedModel = R"(
uniform mat4 matWorldArray[64];
mat4 zyn_skin()
{
    mat4 m = mat4(0.0);
    float total = 0.0;
    for (int i = 0; i < 4; ++i) {
        int bone = int(zyn_blend_indices[i] + 0.5);
        if (bone < 0 || bone >= 64 || zyn_blend_weight[i] <= 0.0) continue;
        m += zyn_blend_weight[i] * matWorldArray[bone];
        total += zyn_blend_weight[i];
    }
    // A vertex no bone holds stays where it was made.
    return total > 0.0001 ? m / total : mat4(1.0);
}
vec4 zyn_model_position() { return zyn_position * zyn_skin(); }
vec3 zyn_model_vector(vec3 v) { return (vec4(v, 0.0) * zyn_skin()).xyz; }
)";

// The alpha test of the device's render states (func is the original
// comparison number, 0: the test is off; ref 0..255 as the device compared),
// the light of the main effect's sun, sky and ambient, and the device's fog
// with the effect's density (squared exponential by distance from the eye).
constexpr const char* kFragmentCommon = R"(#version 330 core
out vec4 zyn_out;
uniform int zyn_alpha_func;
uniform int zyn_alpha_ref;
void zyn_alpha_test(float alpha)
{
    float a = floor(clamp(alpha, 0.0, 1.0) * 255.0 + 0.5);
    float r = float(zyn_alpha_ref);
    bool pass = true;
    if (zyn_alpha_func == 1) pass = false;
    else if (zyn_alpha_func == 2) pass = a < r;
    else if (zyn_alpha_func == 3) pass = a == r;
    else if (zyn_alpha_func == 4) pass = a <= r;
    else if (zyn_alpha_func == 5) pass = a > r;
    else if (zyn_alpha_func == 6) pass = a != r;
    else if (zyn_alpha_func == 7) pass = a >= r;
    if (!pass) discard;
}
uniform vec4 vAmbientColor;
uniform vec3 vSunDir;
uniform vec4 vSunColor;
float zyn_sunlit();  // 0..1: how much of the sun reaches the fragment
vec3 zyn_light(vec3 normal)
{
    return vAmbientColor.rgb + vSunColor.rgb * zyn_sunlit() * max(dot(normal, -vSunDir), 0.0);
}
// What a family writes: its LDR forms the 0..1 an 8-bit target holds,
// wherever they draw (a float target included); its HDR forms linear
// colour, unclamped, into the float target of a high dynamic range frame.
uniform int zyn_hdr_output;
vec4 zyn_output(vec4 color)
{
    if (zyn_hdr_output != 0) return vec4(max(color.rgb, vec3(0.0)), clamp(color.a, 0.0, 1.0));
    return clamp(color, 0.0, 1.0);
}
uniform int zyn_fog_enable;
uniform vec4 zyn_fog_color;
uniform float fFogDensity;
vec3 zyn_fog(vec3 color, float distance)
{
    if (zyn_fog_enable == 0) return color;
    float d = distance * fFogDensity;
    return mix(zyn_fog_color.rgb, color, exp(-d * d));
}
)";

// Whether the sun reaches a fragment: always, or as the sun's shadow map
// says. matSunViewProj carries a world point into the map's texture space
// (u, v with v down, and the sun-space depth); the map holds, per texel,
// the depth (0..1) of the nearest thing the sun sees; a fragment farther
// than that (by more than a bias against the map's own rounding) lies in
// shadow. Four taps half a texel apart soften the edge; outside the map, or
// with no map, all is sunlit.
constexpr const char* kSunAlways = R"(
float zyn_sunlit() { return 1.0; }
)";
constexpr const char* kSunShadowMapped = R"(
uniform sampler2D shadowmap_texture;
uniform int zyn_bound_shadowmap_texture;
uniform float fShadowMapNextPixel;
in vec4 v_sun;
const float kShadowBias = 0.002;
float zyn_sunlit()
{
    if (zyn_bound_shadowmap_texture == 0 || v_sun.w <= 0.0) return 1.0;
    vec3 p = v_sun.xyz / v_sun.w;
    vec2 at = p.xy;
    if (any(lessThan(at, vec2(0.0))) || any(greaterThan(at, vec2(1.0)))) return 1.0;
    float half_texel = 0.5 * fShadowMapNextPixel;
    float lit = 0.0;
    for (int i = 0; i < 4; ++i) {
        vec2 offset = vec2((i & 1) == 0 ? -half_texel : half_texel, i < 2 ? -half_texel : half_texel);
        lit += texture(shadowmap_texture, at + offset).r + kShadowBias >= p.z ? 1.0 : 0.0;
    }
    return lit * 0.25;
}
)";

constexpr const char* kPlainVertex = R"(
out vec4 v_color;
out vec2 v_uv;
void main()
{
    gl_Position = zyn_clip(zyn_to_projected(zyn_position));
    v_color = zyn_color;
    v_uv = zyn_texcoord0;
}
)";
// Every family that draws a colour multiplies in the mesh's colour, which
// the renderer hands each batch as vMaterialColor (tints and fades of UI
// meshes, the colour of text); an effect without it draws as if white.
constexpr const char* kPlainFragment = R"(
uniform sampler2D diffuse_texture;
uniform vec4 vMaterialColor = vec4(1.0);
in vec4 v_color;
in vec2 v_uv;
void main()
{
    vec4 color = v_color * texture(diffuse_texture, v_uv) * vMaterialColor;
    zyn_alpha_test(color.a);
    zyn_out = zyn_output(color);
}
)";

// The lit and the normal-mapped families share their vertex stage; the
// lit fragment stage ignores the tangent frame.
constexpr const char* kLitVertex = R"(
uniform mat4 matSunViewProj;
out vec4 v_color;
out vec2 v_uv;
out vec3 v_normal;
out vec3 v_tangent;
out vec3 v_binormal;
out float v_distance;
out vec4 v_sun;
void main()
{
    vec4 model = zyn_model_position();
    gl_Position = zyn_clip(zyn_to_projected(model));
    v_sun = matSunViewProj * zyn_to_world(model);
    v_normal = zyn_to_world(vec4(zyn_model_vector(zyn_normal), 0.0)).xyz;
    v_tangent = zyn_to_world(vec4(zyn_model_vector(zyn_tangent), 0.0)).xyz;
    v_binormal = zyn_to_world(vec4(zyn_model_vector(zyn_binormal), 0.0)).xyz;
    v_distance = length(zyn_to_view(model).xyz);
    v_color = zyn_color;
    v_uv = zyn_texcoord0;
}
)";
constexpr const char* kLitFragment = R"(
uniform sampler2D diffuse_texture;
uniform vec4 vMaterialColor;
in vec4 v_color;
in vec2 v_uv;
in vec3 v_normal;
in float v_distance;
void main()
{
    vec4 color = texture(diffuse_texture, v_uv) * v_color * vMaterialColor;
    zyn_alpha_test(color.a);
    zyn_out = zyn_output(vec4(zyn_fog(color.rgb * zyn_light(normalize(v_normal)), v_distance), color.a));
}
)";
// The normal texture holds the surface normal in the vertex's tangent
// frame, each component scaled from -1..1 to 0..1.
constexpr const char* kNormalMappedFragment = R"(
uniform sampler2D diffuse_texture;
uniform sampler2D normal_texture;
uniform vec4 vMaterialColor;
in vec4 v_color;
in vec2 v_uv;
in vec3 v_normal;
in vec3 v_tangent;
in vec3 v_binormal;
in float v_distance;
void main()
{
    vec4 color = texture(diffuse_texture, v_uv) * v_color * vMaterialColor;
    zyn_alpha_test(color.a);
    vec3 n = texture(normal_texture, v_uv).rgb * 2.0 - 1.0;
    vec3 normal = normalize(n.x * v_tangent + n.y * v_binormal + n.z * v_normal);
    zyn_out = zyn_output(vec4(zyn_fog(color.rgb * zyn_light(normal), v_distance), color.a));
}
)";

// Glyph textures hold coverage only (A8 reads as 0, 0, 0, a): the text
// takes its colour from the vertices and the mesh colour, its alpha from
// those and the coverage.
constexpr const char* kFontFragment = R"(
uniform sampler2D diffuse_texture;
uniform vec4 vMaterialColor = vec4(1.0);
in vec4 v_color;
in vec2 v_uv;
void main()
{
    vec4 tint = v_color * vMaterialColor;
    vec4 color = vec4(tint.rgb, tint.a * texture(diffuse_texture, v_uv).a);
    zyn_alpha_test(color.a);
    zyn_out = zyn_output(color);
}
)";

constexpr const char* kPreShadedFragment = R"(
uniform sampler2D diffuse_texture;
uniform vec4 vMaterialColor;
in vec4 v_color;
in vec2 v_uv;
in float v_distance;
void main()
{
    vec4 color = texture(diffuse_texture, v_uv) * v_color * vMaterialColor;
    zyn_alpha_test(color.a);
    zyn_out = zyn_output(vec4(zyn_fog(color.rgb, v_distance), color.a));
}
)";

// A leaf is a thin card seen from both sides: the sun lights whichever
// face it falls on.
constexpr const char* kFloraFragment = R"(
uniform sampler2D diffuse_texture;
uniform vec4 vMaterialColor;
in vec4 v_color;
in vec2 v_uv;
in vec3 v_normal;
in float v_distance;
void main()
{
    vec4 color = texture(diffuse_texture, v_uv) * v_color * vMaterialColor;
    zyn_alpha_test(color.a);
    vec3 normal = normalize(v_normal);
    vec3 light = vAmbientColor.rgb + vSunColor.rgb * zyn_sunlit() * abs(dot(normal, -vSunDir));
    zyn_out = zyn_output(vec4(zyn_fog(color.rgb * light, v_distance), color.a));
}
)";

// The reflection view drew the scene mirrored in the water's plane into
// env_texture; matWaterWorldViewProj places a vertex in that picture. The
// reflection weighs more the flatter the eye looks across the water (a
// Schlick curve of the angle), raised by the renderer's reflection_factor;
// without a reflection texture the water is only lit.
constexpr const char* kWaterVertex = R"(
uniform mat4 matWaterWorldViewProj;
out vec4 v_color;
out vec2 v_uv;
out vec3 v_normal;
out vec3 v_world;
out vec4 v_reflection;
out float v_distance;
void main()
{
    gl_Position = zyn_clip(zyn_to_projected(zyn_position));
    v_normal = zyn_to_world(vec4(zyn_normal, 0.0)).xyz;
    v_world = zyn_to_world(zyn_position).xyz;
    v_reflection = matWaterWorldViewProj * zyn_position;
    v_distance = length(zyn_to_view(zyn_position).xyz);
    v_color = zyn_color;
    v_uv = zyn_texcoord0;
}
)";
constexpr const char* kWaterFragment = R"(
uniform sampler2D diffuse_texture;
uniform sampler2D env_texture;
uniform int zyn_bound_env_texture;
uniform vec4 vMaterialColor;
uniform vec4 vCameraPos;
uniform float reflection_factor;
in vec4 v_color;
in vec2 v_uv;
in vec3 v_normal;
in vec3 v_world;
in vec4 v_reflection;
in float v_distance;
void main()
{
    vec4 color = texture(diffuse_texture, v_uv) * v_color * vMaterialColor;
    zyn_alpha_test(color.a);
    vec3 normal = normalize(v_normal);
    vec3 rgb = color.rgb * zyn_light(normal);
    if (zyn_bound_env_texture != 0 && v_reflection.w > 0.0) {
        // Clip space to the picture's coordinates, its top row first.
        vec2 at = vec2(v_reflection.x, -v_reflection.y) / v_reflection.w * 0.5 + 0.5;
        float facing = abs(dot(normal, normalize(vCameraPos.xyz - v_world)));
        float weight = clamp(pow(1.0 - facing, 5.0) + reflection_factor, 0.0, 1.0);
        rgb = mix(rgb, texture(env_texture, at).rgb, weight);
    }
    zyn_out = zyn_output(vec4(zyn_fog(rgb, v_distance), color.a));
}
)";

constexpr const char* kDepthVertex = R"(
out float v_depth;
void main()
{
    vec4 p = zyn_to_projected(zyn_model_position());
    v_depth = p.z / p.w;
    gl_Position = zyn_clip(p);
}
)";
constexpr const char* kDepthFragment = R"(
in float v_depth;
void main()
{
    zyn_out = vec4(v_depth, v_depth, v_depth, 1.0);
}
)";

constexpr const char* kFixedVertex = R"(
out vec4 v_color;
out vec2 v_uv;
void main()
{
    gl_Position = zyn_clip(zyn_position);
    v_color = zyn_color;
    v_uv = zyn_texcoord0;
}
)";
constexpr const char* kFixedFragment = R"(
uniform sampler2D diffuse_texture;
uniform int zyn_stage0_texture;
in vec4 v_color;
in vec2 v_uv;
void main()
{
    vec4 color = v_color;
    if (zyn_stage0_texture != 0) color *= texture(diffuse_texture, v_uv);
    zyn_alpha_test(color.a);
    zyn_out = zyn_output(color);
}
)";

struct ProgramFamilySource {
    const char* model;  // how vertices are placed in the mesh's space
    const char* vertex;
    const char* sun;  // whether the sun reaches a fragment
    const char* fragment;
};
// In the order of GlProgramFamily.
constexpr ProgramFamilySource kGlProgramSources[] = {
    {kRigidModel, kPlainVertex, kSunAlways, kPlainFragment},
    {kRigidModel, kLitVertex, kSunAlways, kLitFragment},
    {kSkinnedModel, kLitVertex, kSunAlways, kLitFragment},
    {kRigidModel, kLitVertex, kSunAlways, kNormalMappedFragment},
    {kSkinnedModel, kLitVertex, kSunAlways, kNormalMappedFragment},
    {kRigidModel, kPlainVertex, kSunAlways, kFontFragment},
    {kRigidModel, kLitVertex, kSunAlways, kPreShadedFragment},
    {kRigidModel, kLitVertex, kSunAlways, kFloraFragment},
    {kRigidModel, kLitVertex, kSunShadowMapped, kLitFragment},
    {kSkinnedModel, kLitVertex, kSunShadowMapped, kLitFragment},
    {kRigidModel, kLitVertex, kSunShadowMapped, kNormalMappedFragment},
    {kSkinnedModel, kLitVertex, kSunShadowMapped, kNormalMappedFragment},
    {kRigidModel, kLitVertex, kSunShadowMapped, kFloraFragment},
    {kRigidModel, kWaterVertex, kSunAlways, kWaterFragment},
    {kRigidModel, kDepthVertex, kSunAlways, kDepthFragment},
    {kSkinnedModel, kDepthVertex, kSunAlways, kDepthFragment},
    {kRigidModel, kFixedVertex, kSunAlways, kFixedFragment},
};
static_assert(std::size(kGlProgramSources) == static_cast<size_t>(GlProgramFamily::fixed) + 1);

}  // namespace

const char* gl_vertex_common_source() { return kVertexCommon; }
const char* gl_model_source(bool skinned) { return skinned ? kSkinnedModel : kRigidModel; }

GlProgramSource gl_program_source(GlProgramFamily family)
{
    if (family > GlProgramFamily::fixed)
        return gl_post_program_source(family);
    const ProgramFamilySource& source = kGlProgramSources[static_cast<size_t>(family)];
    return {kVertexCommon, source.model, source.vertex, kFragmentCommon, source.sun, source.fragment};
}

}  // namespace zyn::platform
