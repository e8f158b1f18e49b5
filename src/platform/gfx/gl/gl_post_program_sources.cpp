// The GLSL of the depth pre-pass and of the post-effect passes. The chain
// they run in is the renderer's; what each pass computes is ours:
//
// - convert: the float picture, 2 x 2 texels averaged, divided by
//   kHdrRange so the 16-bit integer targets after it hold 0..kHdrRange.
// - bright pass: per channel what lies above the threshold (subtracted),
//   the threshold taken at the eye's exposure.
// - blurs: a separable Gaussian of nine taps (binomial weights) one target
//   texel apart, read filtered, so a smaller target also averages.
// - luminance: the log-average and the largest luminance in blocks
//   (64 x 64, then 16 x 16 and 4 x 4), then one texel that follows this
//   frame's average as an eye adapts (linearly over the frame time).
// - depth of field: the picture blurred at half size; the final pass mixes
//   it in by how far the depth lies from the focus, over the range.
// - final: bloom added, exposure applied (fixed, or middle grey over the
//   adapted luminance), tone-mapped by the settings' operator (Reinhard,
//   extended Reinhard with a white point, exponential, or none).
// - post processing: the compact FXAA edge filter (luma edge direction from
//   the four diagonal neighbours, two or four taps along the edge), then the
//   saturation.
// - the true-colour overlay: the overlay colour, blended by the device.
//
// The post-effect settings reach the programs as the effect's macros
// (uniforms of the same names, see gl_effect.cpp).

#include <iterator>

#include "platform/gfx/gl/gl_program_sources.h"

namespace zyn::platform {
namespace {

// The depth pre-pass writes the distance from the eye (clip w) as a
// fraction of the far clip, so the cleared texture (1.0) lies at the far
// clip; varyings interpolate in perspective, so the fraction is exact.
constexpr const char* kEarlyZVertex = R"(
uniform float far_clip;
out vec2 v_uv;
out float v_depth;
void main()
{
    vec4 p = zyn_to_projected(zyn_model_position());
    v_depth = p.w / max(far_clip, 0.0001);
    gl_Position = zyn_clip(p);
    v_uv = zyn_texcoord0;
}
)";
constexpr const char* kEarlyZCommon = R"(#version 330 core
out vec4 zyn_out;
)";
constexpr const char* kAlphaTested = "#define ZYN_ALPHA_TEST 1\n";
constexpr const char* kEarlyZFragment = R"(
uniform sampler2D earlyz_alphatest_texture;
uniform float alpha_ref;
in vec2 v_uv;
in float v_depth;
void main()
{
#ifdef ZYN_ALPHA_TEST
    if (texture(earlyz_alphatest_texture, v_uv).a < alpha_ref) discard;
#endif
    zyn_out = vec4(v_depth, v_depth, v_depth, 1.0);
}
)";

// The full-screen quad: positions already in clip space.
constexpr const char* kQuadVertex = R"(
out vec2 v_uv;
void main()
{
    gl_Position = zyn_clip(vec4(zyn_position.xy, 0.5, 1.0));
    v_uv = zyn_texcoord0;
}
)";

constexpr const char* kPostCommon = R"(#version 330 core
out vec4 zyn_out;
in vec2 v_uv;
uniform sampler2D postFX_texture0;
uniform sampler2D postFX_texture1;
uniform sampler2D postFX_texture2;
uniform sampler2D postFX_texture3;
uniform sampler2D postFX_texture4;
uniform vec4 g_HalfPixel_ViewportSizeInv;  // (0.5 / w, 0.5 / h, 1 / w, 1 / h) of what the pass draws into
uniform float g_HDR_frameTime;
uniform float g_DOF_Focus;  // fractions of the far clip, as the depth texture holds
uniform float g_DOF_Range;
uniform vec4 color_value;
// The current post-effect settings.
uniform int postfxTonemapOp;  // 0 Reinhard, 1 extended Reinhard, 2 exponential, other: none
uniform vec4 postfxParams1;   // x: bright-pass threshold in 1/128 of white; y: bloom strength
uniform vec4 postfxParams2;   // x: fixed exposure; y: white point of operator 1;
                              // z: the eye's adaptation per second; w: the middle grey it aims for
uniform vec4 postfxParams3;   // xyz: the scene's light factors (the renderer's); w: saturation (post processing)
uniform int FXAA;
uniform int POSTPROCESS;
const float kHdrRange = 16.0;  // the integer targets after convert hold colour / kHdrRange
const float kLuminanceFloor = 0.0001;
float zyn_luminance(vec3 c) { return dot(c, vec3(0.2126, 0.7152, 0.0722)); }
vec4 zyn_fetch(sampler2D t, ivec2 at) { return texelFetch(t, clamp(at, ivec2(0), textureSize(t, 0) - 1), 0); }
// The size in texels of what the pass draws into.
vec2 zyn_target_size() { return 1.0 / g_HalfPixel_ViewportSizeInv.zw; }
float zyn_fixed_exposure() { return postfxParams2.x; }
// Middle grey over the adapted average luminance (the 1 x 1 texture's r).
float zyn_adapted_exposure(sampler2D adapted)
{
    return postfxParams2.w / max(texelFetch(adapted, ivec2(0), 0).r, kLuminanceFloor);
}
vec3 zyn_tone_map(vec3 c)
{
    if (postfxTonemapOp == 0) return c / (1.0 + c);
    if (postfxTonemapOp == 1) {
        float white2 = max(postfxParams2.y * postfxParams2.y, kLuminanceFloor);
        return c * (1.0 + c / white2) / (1.0 + c);
    }
    if (postfxTonemapOp == 2) return 1.0 - exp(-c);
    return c;
}
)";

// Switches of the passes that share a body.
constexpr const char* kNoSwitch = "";
constexpr const char* kLuminanceSwitch = "#define ZYN_LUMINANCE 1\n";
constexpr const char* kAcross = "#define ZYN_BLUR_DIRECTION vec2(1.0, 0.0)\n";
constexpr const char* kDown = "#define ZYN_BLUR_DIRECTION vec2(0.0, 1.0)\n";
constexpr const char* kDof = "#define ZYN_DOF 1\n";
constexpr const char* kHdr = "#define ZYN_HDR 1\n";
constexpr const char* kHdrDof = "#define ZYN_HDR 1\n#define ZYN_DOF 1\n";
constexpr const char* kHdrAuto = "#define ZYN_HDR 1\n#define ZYN_AUTO_EXPOSURE 1\n";
constexpr const char* kHdrAutoDof = "#define ZYN_HDR 1\n#define ZYN_AUTO_EXPOSURE 1\n#define ZYN_DOF 1\n";

// Input 4: the view's colour texture at twice the target's size.
constexpr const char* kConvertFragment = R"(
void main()
{
    ivec2 base = ivec2(floor(v_uv * vec2(textureSize(postFX_texture4, 0)) - 0.5));
    vec3 sum = zyn_fetch(postFX_texture4, base).rgb + zyn_fetch(postFX_texture4, base + ivec2(1, 0)).rgb +
               zyn_fetch(postFX_texture4, base + ivec2(0, 1)).rgb + zyn_fetch(postFX_texture4, base + ivec2(1, 1)).rgb;
    zyn_out = vec4(clamp(0.25 * sum / kHdrRange, 0.0, 1.0), 1.0);
}
)";

// Input 0: the converted picture; input 4 (with luminance): the adapted luminance.
constexpr const char* kBrightFragment = R"(
void main()
{
    vec3 color = texture(postFX_texture0, v_uv).rgb * kHdrRange;
#ifdef ZYN_LUMINANCE
    float exposure = zyn_adapted_exposure(postFX_texture4);
#else
    float exposure = zyn_fixed_exposure();
#endif
    float threshold = postfxParams1.x / 128.0 / max(exposure, kLuminanceFloor);
    zyn_out = vec4(clamp(max(color - threshold, 0.0) / kHdrRange, 0.0, 1.0), 1.0);
}
)";

constexpr const char* kBlurFragment = R"(
const float kWeights[5] = float[](0.2270270270, 0.1945945946, 0.1216216216, 0.0540540541, 0.0162162162);
void main()
{
    vec2 step = ZYN_BLUR_DIRECTION * g_HalfPixel_ViewportSizeInv.zw;
    vec4 sum = texture(postFX_texture0, v_uv) * kWeights[0];
    for (int i = 1; i < 5; ++i)
        sum += (texture(postFX_texture0, v_uv + step * float(i)) + texture(postFX_texture0, v_uv - step * float(i))) *
               kWeights[i];
    zyn_out = vec4(sum.rgb, 1.0);
}
)";

// Input 0: the picture (converted, or the colour texture); a 3 x 3 tent of
// filtered taps one and a half target texels apart.
constexpr const char* kDofFragment = R"(
void main()
{
    vec2 step = 1.5 * g_HalfPixel_ViewportSizeInv.zw;
    vec3 sum = vec3(0.0);
    for (int y = -1; y <= 1; ++y) {
        for (int x = -1; x <= 1; ++x) {
            float weight = float((2 - abs(x)) * (2 - abs(y))) / 16.0;
            sum += texture(postFX_texture0, v_uv + vec2(x, y) * step).rgb * weight;
        }
    }
    zyn_out = vec4(sum, 1.0);
}
)";

// Input 0: the converted picture; r = mean log luminance, g = the largest,
// over sixteen filtered taps spread across the target texel's block.
constexpr const char* kAverageFragment = R"(
void main()
{
    vec2 texel = g_HalfPixel_ViewportSizeInv.zw;
    float sum_log = 0.0;
    float largest = 0.0;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            vec2 at = v_uv + (vec2(x, y) - 1.5) * 0.25 * texel;
            float luminance = zyn_luminance(texture(postFX_texture0, at).rgb * kHdrRange);
            sum_log += log(kLuminanceFloor + luminance);
            largest = max(largest, luminance);
        }
    }
    zyn_out = vec4(sum_log / 16.0, largest, 0.0, 1.0);
}
)";

// Input 0: a previous average; each target texel takes its block of at
// most 4 x 4: the mean of r, the largest g.
constexpr const char* kAverageMaxFragment = R"(
void main()
{
    ivec2 target = ivec2(round(zyn_target_size()));
    ivec2 ratio = clamp(textureSize(postFX_texture0, 0) / max(target, ivec2(1)), ivec2(1), ivec2(4));
    ivec2 base = ivec2(floor(v_uv * vec2(target))) * ratio;
    float sum = 0.0;
    float largest = 0.0;
    for (int y = 0; y < ratio.y; ++y) {
        for (int x = 0; x < ratio.x; ++x) {
            vec2 value = zyn_fetch(postFX_texture0, base + ivec2(x, y)).rg;
            sum += value.r;
            largest = max(largest, value.g);
        }
    }
    zyn_out = vec4(sum / float(ratio.x * ratio.y), largest, 0.0, 1.0);
}
)";

// Input 0: the 4 x 4 average; input 4: the previous frame's adapted
// luminance. The result holds the average luminance itself (r) and the
// largest (g), moved toward this frame's by the frame time at the
// settings' rate; a whole step (or a previous value that means nothing,
// such as the cleared texture's) takes this frame's at once.
constexpr const char* kSmoothFragment = R"(
void main()
{
    ivec2 size = min(textureSize(postFX_texture0, 0), ivec2(4));
    float sum = 0.0;
    float largest = 0.0;
    for (int y = 0; y < size.y; ++y) {
        for (int x = 0; x < size.x; ++x) {
            vec2 value = texelFetch(postFX_texture0, ivec2(x, y), 0).rg;
            sum += value.r;
            largest = max(largest, value.g);
        }
    }
    vec2 now = vec2(exp(sum / float(size.x * size.y)), largest);
    vec2 previous = texelFetch(postFX_texture4, ivec2(0), 0).rg;
    float step = clamp(g_HDR_frameTime * postfxParams2.z, 0.0, 1.0);
    bool unusable = any(isnan(previous)) || any(isinf(previous)) || previous.r <= 0.0;
    zyn_out = vec4(step >= 1.0 || unusable ? now : mix(previous, now, step), 0.0, 1.0);
}
)";

// Input 0: the view's colour texture; 1: the bloom (last blur); 2: the
// adapted luminance; 3: the depth-of-field blur; 4: the depth texture.
constexpr const char* kFinalFragment = R"(
void main()
{
    vec3 color = texture(postFX_texture0, v_uv).rgb;
#ifdef ZYN_DOF
    float depth = texelFetch(postFX_texture4, ivec2(v_uv * vec2(textureSize(postFX_texture4, 0))), 0).r;
    float blur = clamp(abs(depth - g_DOF_Focus) / max(abs(g_DOF_Range), 0.0001), 0.0, 1.0);
    vec3 blurred = texture(postFX_texture3, v_uv).rgb;
#ifdef ZYN_HDR
    blurred *= kHdrRange;
#endif
    color = mix(color, blurred, blur);
#endif
#ifdef ZYN_HDR
    color += texture(postFX_texture1, v_uv).rgb * kHdrRange * postfxParams1.y;
#ifdef ZYN_AUTO_EXPOSURE
    float exposure = zyn_adapted_exposure(postFX_texture2);
#else
    float exposure = zyn_fixed_exposure();
#endif
    color = zyn_tone_map(max(color, 0.0) * exposure);
#endif
    zyn_out = vec4(clamp(color, 0.0, 1.0), 1.0);
}
)";

constexpr const char* kPostProcessFragment = R"(
const float kReduceMin = 1.0 / 128.0;
const float kReduceMul = 1.0 / 8.0;
const float kSpanMax = 8.0;
vec3 zyn_fxaa(vec2 uv, vec2 texel)
{
    vec3 north_west = texture(postFX_texture0, uv + vec2(-1.0, -1.0) * texel).rgb;
    vec3 north_east = texture(postFX_texture0, uv + vec2(1.0, -1.0) * texel).rgb;
    vec3 south_west = texture(postFX_texture0, uv + vec2(-1.0, 1.0) * texel).rgb;
    vec3 south_east = texture(postFX_texture0, uv + vec2(1.0, 1.0) * texel).rgb;
    vec3 middle = texture(postFX_texture0, uv).rgb;
    float nw = zyn_luminance(north_west), ne = zyn_luminance(north_east);
    float sw = zyn_luminance(south_west), se = zyn_luminance(south_east);
    float m = zyn_luminance(middle);
    float lowest = min(m, min(min(nw, ne), min(sw, se)));
    float highest = max(m, max(max(nw, ne), max(sw, se)));
    vec2 direction = vec2(-((nw + ne) - (sw + se)), (nw + sw) - (ne + se));
    float reduce = max((nw + ne + sw + se) * 0.25 * kReduceMul, kReduceMin);
    float scale = 1.0 / (min(abs(direction.x), abs(direction.y)) + reduce);
    direction = clamp(direction * scale, vec2(-kSpanMax), vec2(kSpanMax)) * texel;
    vec3 two = 0.5 * (texture(postFX_texture0, uv + direction * (1.0 / 3.0 - 0.5)).rgb +
                      texture(postFX_texture0, uv + direction * (2.0 / 3.0 - 0.5)).rgb);
    vec3 four = two * 0.5 + 0.25 * (texture(postFX_texture0, uv - direction * 0.5).rgb +
                                    texture(postFX_texture0, uv + direction * 0.5).rgb);
    float four_luminance = zyn_luminance(four);
    return four_luminance < lowest || four_luminance > highest ? two : four;
}
void main()
{
    vec3 color = FXAA != 0 ? zyn_fxaa(v_uv, 1.0 / vec2(textureSize(postFX_texture0, 0)))
                           : texture(postFX_texture0, v_uv).rgb;
    if (POSTPROCESS != 0)
        color = mix(vec3(zyn_luminance(color)), color, postfxParams3.w);
    zyn_out = vec4(clamp(color, 0.0, 1.0), 1.0);
}
)";

constexpr const char* kTrueColorFragment = R"(
void main()
{
    zyn_out = color_value;
}
)";

struct FamilySource {
    bool skinned;
    const char* vertex;
    const char* fragment_common;
    const char* fragment_part;
    const char* fragment;
};
// In the order of GlProgramFamily from early_z on.
constexpr FamilySource kSources[] = {
    {false, kEarlyZVertex, kEarlyZCommon, kNoSwitch, kEarlyZFragment},
    {false, kEarlyZVertex, kEarlyZCommon, kAlphaTested, kEarlyZFragment},
    {true, kEarlyZVertex, kEarlyZCommon, kNoSwitch, kEarlyZFragment},
    {true, kEarlyZVertex, kEarlyZCommon, kAlphaTested, kEarlyZFragment},
    {false, kQuadVertex, kPostCommon, kNoSwitch, kConvertFragment},
    {false, kQuadVertex, kPostCommon, kNoSwitch, kBrightFragment},
    {false, kQuadVertex, kPostCommon, kLuminanceSwitch, kBrightFragment},
    {false, kQuadVertex, kPostCommon, kAcross, kBlurFragment},
    {false, kQuadVertex, kPostCommon, kDown, kBlurFragment},
    {false, kQuadVertex, kPostCommon, kNoSwitch, kDofFragment},
    {false, kQuadVertex, kPostCommon, kNoSwitch, kDofFragment},
    {false, kQuadVertex, kPostCommon, kNoSwitch, kAverageFragment},
    {false, kQuadVertex, kPostCommon, kNoSwitch, kAverageMaxFragment},
    {false, kQuadVertex, kPostCommon, kNoSwitch, kSmoothFragment},
    {false, kQuadVertex, kPostCommon, kNoSwitch, kFinalFragment},
    {false, kQuadVertex, kPostCommon, kDof, kFinalFragment},
    {false, kQuadVertex, kPostCommon, kHdr, kFinalFragment},
    {false, kQuadVertex, kPostCommon, kHdrDof, kFinalFragment},
    {false, kQuadVertex, kPostCommon, kHdrAuto, kFinalFragment},
    {false, kQuadVertex, kPostCommon, kHdrAutoDof, kFinalFragment},
    {false, kQuadVertex, kPostCommon, kNoSwitch, kPostProcessFragment},
    {false, kQuadVertex, kPostCommon, kNoSwitch, kTrueColorFragment},
};
constexpr size_t kFirst = static_cast<size_t>(GlProgramFamily::early_z);
static_assert(std::size(kSources) == static_cast<size_t>(GlProgramFamily::count) - kFirst);

}  // namespace

GlProgramSource gl_post_program_source(GlProgramFamily family)
{
    const FamilySource& source = kSources[static_cast<size_t>(family) - kFirst];
    return {gl_vertex_common_source(),
            gl_model_source(source.skinned),
            source.vertex,
            source.fragment_common,
            source.fragment_part,
            source.fragment};
}

}  // namespace zyn::platform
