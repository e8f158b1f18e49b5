/*
 * Sorts technique names into program families and turns a family into a linked GL program the
 * first time it is asked for. The name lookups are pure functions over constant tables, while
 * GlProgramCache keeps one program per family, so techniques that fall into the same family share
 * it. Attribute locations are bound before linking and sampler units are written once after it,
 * from the same numbering that gl_attribute_location and gl_texture_unit report, so vertex data
 * and textures can be set up without querying a program. Everything that builds, queries or
 * deletes programs needs the GL context current.
 */
#include "platform/gfx/gl/gl_programs.h"

#include <epoxy/gl.h>

#include <string_view>

#include "platform/gfx/gl/gl_program_sources.h"

namespace zyn::platform {
namespace {

struct AttributeName {
    uint32_t location;
    const char* name;
};
// The instance record fills four consecutive locations, origin first and then the three axes. A
// second colour and texture coordinates 1..7 have locations too (see gl_attribute_location), but
// no name is bound to them here.
constexpr AttributeName kAttributes[] = {
    {kGlAttributePosition, "zyn_position"},
    {kGlAttributeNormal, "zyn_normal"},
    {kGlAttributeColor, "zyn_color"},
    {kGlAttributeTexcoord0, "zyn_texcoord0"},
    {kGlAttributeTangent, "zyn_tangent"},
    {kGlAttributeBinormal, "zyn_binormal"},
    {kGlAttributeBlendWeight, "zyn_blend_weight"},
    {kGlAttributeBlendIndices, "zyn_blend_indices"},
    {kGlAttributeInstance, "zyn_instance_origin"},
    {kGlAttributeInstance + 1, "zyn_instance_x"},
    {kGlAttributeInstance + 2, "zyn_instance_y"},
    {kGlAttributeInstance + 3, "zyn_instance_z"},
};

// Texture parameters in the order the original effect gave their samplers
// registers, then the depth pre-pass's alpha-test texture (a diffuse
// texture); a program's sampler of that name reads that unit. The post
// effects' inputs take the units above those the renderer's sampler blocks
// set (0..15), so that their own clamped sampling stays.
struct TextureUnit {
    std::string_view name;
    int32_t unit;
};
constexpr TextureUnit kTextureUnits[] = {
    {"diffuse_texture", 0},  {"diffuse_texture_2", 1},        {"specular_texture", 2}, {"normal_texture", 3},
    {"env_texture", 4},      {"shadowmap_texture", 5},        {"cubic_texture", 6},    {"depth_texture", 7},
    {"screen_texture", 8},   {"earlyz_alphatest_texture", 9}, {"postFX_texture0", 15}, {"postFX_texture1", 16},
    {"postFX_texture2", 17}, {"postFX_texture3", 18},         {"postFX_texture4", 19},
};
// The post effects' fifth input is a depth texture or a luminance of one
// texel: read texel by texel, as the renderer's post-effect samplers say.
constexpr std::string_view kPointSampledTexture = "postFX_texture4";
// Covers postFX_texture0 to postFX_texture4, so gl_texture_sampling clamps all five without
// listing them.
constexpr std::string_view kPostEffectTexturePrefix = "postFX_texture";

// The high dynamic range forms of the scene techniques.
constexpr std::string_view kHdrSuffix = "_HDR";

// The post-effect passes by technique name; the final passes are named by
// their switches (postFX_final_<depth of field>_<HDR mode>_<auto exposure>).
struct ExactName {
    std::string_view name;
    GlProgramFamily family;
};
// Compared as whole names, not as prefixes, because some begin others: postFX_brightPass also
// starts postFX_brightPass_WithLuminance, and each of the two has its own family.
constexpr ExactName kPostEffectNames[] = {
    {"postFX_Convert_FP2I", GlProgramFamily::post_convert},
    {"postFX_brightPass", GlProgramFamily::post_bright},
    {"postFX_brightPass_WithLuminance", GlProgramFamily::post_bright_luminance},
    {"postFX_blurX", GlProgramFamily::post_blur_x},
    {"postFX_blurY", GlProgramFamily::post_blur_y},
    {"postFX_DofBlurHDR_Depth", GlProgramFamily::post_dof_hdr},
    {"postFX_DofBlurLDR_Depth", GlProgramFamily::post_dof_ldr},
    {"postFX_Average", GlProgramFamily::post_average},
    {"postFX_AverageAvgMax", GlProgramFamily::post_average_max},
    {"postFX_AverageAvgMax_Smooth", GlProgramFamily::post_average_smooth},
    {"postFX_postprocess", GlProgramFamily::post_process},
    {"postFX_TrueColor", GlProgramFamily::post_true_color},
};
constexpr std::string_view kFinalPrefix = "postFX_final_";
// By [depth of field][HDR on][auto exposure].
constexpr GlProgramFamily kFinalFamilies[2][2][2] = {
    {{GlProgramFamily::post_final, GlProgramFamily::post_final},
     {GlProgramFamily::post_final_hdr, GlProgramFamily::post_final_hdr_auto}},
    {{GlProgramFamily::post_final_dof, GlProgramFamily::post_final_dof},
     {GlProgramFamily::post_final_hdr_dof, GlProgramFamily::post_final_hdr_auto_dof}},
};

// The depth pre-pass: earlyz_<normal|skinned>_<solid|alphatested>_shader[_Instanced].
constexpr std::string_view kEarlyZPrefix = "earlyz_";
constexpr std::string_view kEarlyZSkinned = "earlyz_skinned";
constexpr std::string_view kEarlyZAlphaTested = "_alphatested";

// The pre-shaded form of any technique carries its light in the vertex
// colour, whatever its base technique does.
constexpr std::string_view kPreShadedSuffix = "_PRESHADED";
// The shadowed forms (and the form for hardware shadow maps, "_SHDWNVIDIA",
// whose depth texture samples the same way here).
constexpr std::string_view kShadowedMark = "_SHDW";

struct ShadowedForm {
    GlProgramFamily base;
    GlProgramFamily shadowed;
};
// A family with no entry here, such as water or font, keeps its ordinary program even when the
// technique name carries the shadowed mark.
constexpr ShadowedForm kShadowedForms[] = {
    {GlProgramFamily::lit, GlProgramFamily::lit_shadowed},
    {GlProgramFamily::lit_skinned, GlProgramFamily::lit_skinned_shadowed},
    {GlProgramFamily::normal_mapped, GlProgramFamily::normal_mapped_shadowed},
    {GlProgramFamily::normal_mapped_skinned, GlProgramFamily::normal_mapped_skinned_shadowed},
    {GlProgramFamily::flora, GlProgramFamily::flora_shadowed},
};

// The fake shadows' techniques ("shadow", "shadow_new").
constexpr std::string_view kFakeShadowPrefix = "shadow";

// Technique name prefixes by family; the first match holds, the rest are plain.
struct FamilyPrefix {
    std::string_view prefix;
    GlProgramFamily family;
};
// Order matters: a longer prefix must stand before the shorter one it begins with, or
// "diffuse_skin" would be caught by "diffuse" and lose its bones. "shadow" does not catch
// "character_shadow", since the match is made only at the start of the name.
constexpr FamilyPrefix kFamilyPrefixes[] = {
    {"render_to_depth_skin", GlProgramFamily::depth_skinned},
    {"character_shadow_skin", GlProgramFamily::depth_skinned},
    {"render_to_depth", GlProgramFamily::depth_only},
    // The fake shadow under a figure ("shadow", "shadow_new") is no depth
    // pass: its mesh darkens the ground by its vertex colour, shaped by the
    // blob's or the silhouette's texture.
    {kFakeShadowPrefix, GlProgramFamily::plain},
    {"character_shadow", GlProgramFamily::depth_only},
    {"diffuse_skin", GlProgramFamily::lit_skinned},
    {"diffuse", GlProgramFamily::lit},
    {"bump_skin", GlProgramFamily::normal_mapped_skinned},
    {"bump", GlProgramFamily::normal_mapped},
    {"specular", GlProgramFamily::lit},
    {"envmap", GlProgramFamily::lit},
    {"flora", GlProgramFamily::flora},
    {"font", GlProgramFamily::font},
    {"water", GlProgramFamily::water},
};

// GL joins the three strings into one source, so the common part must come first: it holds the
// #version line. Null lengths mean each string has to be null-terminated. On success the caller
// owns the shader; on failure the log is appended to errors and 0 is returned.
uint32_t compile_shader(GLenum kind, const char* common, const char* model, const char* body, std::string& errors)
{
    const GLuint shader = glCreateShader(kind);
    const char* sources[] = {common, model, body};
    glShaderSource(shader, 3, sources, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        errors += log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// substr cuts the count to the text's length, so a text shorter than the prefix compares unequal
// instead of being read past its end.
bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// A final pass's family from the three digits after its prefix; plain when
// the name does not hold them.
GlProgramFamily final_pass_family(std::string_view digits)
{
    // The expected shape is three digits parted by underscores, such as "1_2_0", which is exactly
    // five characters. The size test comes first so that the indexing after it stays in range.
    if (digits.size() != 5 || digits[1] != '_' || digits[3] != '_')
        return GlProgramFamily::plain;
    const char dof = digits[0], hdr = digits[2], automatic = digits[4];
    if ((dof != '0' && dof != '1') || hdr < '0' || hdr > '2' || (automatic != '0' && automatic != '1'))
        return GlProgramFamily::plain;
    // HDR modes 1 and 2 share a family. For "0_2_1" the indices are [0][1][1], which gives
    // post_final_hdr_auto. With HDR off, the last digit makes no difference.
    return kFinalFamilies[dof - '0'][hdr != '0' ? 1 : 0][automatic - '0'];
}

}  // namespace

bool gl_technique_is_hdr(const std::string& technique)
{
    // The size test keeps the subtraction from wrapping round, which would make substr throw. Only
    // the very end of the name counts: "diffuse_HDR" and "diffuse" share the lit family, and the
    // shader's zyn_hdr_output uniform tells their output apart.
    const std::string_view name(technique);
    return name.size() >= kHdrSuffix.size() && name.substr(name.size() - kHdrSuffix.size()) == kHdrSuffix;
}

// Tests run from the most specific naming scheme to the loosest, and the first that fits decides.
// "bump_skin_SHDW", for example, passes the first four tests, matches the prefix "bump_skin" and
// ends as normal_mapped_skinned_shadowed. An empty or unknown name gives plain.
GlProgramFamily gl_program_family(const std::string& technique)
{
    const std::string_view name(technique);
    if (starts_with(name, kFinalPrefix))
        return final_pass_family(name.substr(kFinalPrefix.size()));
    for (const ExactName& entry : kPostEffectNames) {
        if (name == entry.name)
            return entry.family;
    }
    if (starts_with(name, kEarlyZPrefix)) {
        const bool alpha = name.find(kEarlyZAlphaTested) != std::string_view::npos;
        if (starts_with(name, kEarlyZSkinned))
            return alpha ? GlProgramFamily::early_z_skinned_alpha : GlProgramFamily::early_z_skinned;
        return alpha ? GlProgramFamily::early_z_alpha : GlProgramFamily::early_z;
    }
    // Has to come before the prefix table, where "diffuse_PRESHADED" would match "diffuse" and be
    // lit a second time.
    if (name.size() >= kPreShadedSuffix.size() &&
        name.substr(name.size() - kPreShadedSuffix.size()) == kPreShadedSuffix)
        return GlProgramFamily::pre_shaded;
    const bool shadowed = name.find(kShadowedMark) != std::string_view::npos;
    for (const FamilyPrefix& entry : kFamilyPrefixes) {
        if (name.substr(0, entry.prefix.size()) != entry.prefix)
            continue;
        for (const ShadowedForm& form : kShadowedForms) {
            if (shadowed && form.base == entry.family)
                return form.shadowed;
        }
        return entry.family;
    }
    return GlProgramFamily::plain;
}

// Returns -1 for an element that has no location, so callers must check before using the result as
// an attribute index.
int32_t gl_attribute_location(VertexElementUsage usage, uint8_t usage_index)
{
    switch (usage) {
    case VertexElementUsage::position:
        return usage_index == 0 ? kGlAttributePosition : -1;
    case VertexElementUsage::normal:
        return usage_index == 0 ? kGlAttributeNormal : -1;
    case VertexElementUsage::color:
        return usage_index == 0 ? kGlAttributeColor : (usage_index == 1 ? kGlAttributeColor2 : -1);
    // Texture coordinates 1..7 (instance data among them) take 9..15.
    case VertexElementUsage::texcoord:
        // Index 1 gives 8 + 1 = 9 and index 7 gives 15, the last of the sixteen attributes GL
        // guarantees.
        return usage_index == 0 ? kGlAttributeTexcoord0 : (usage_index < 8 ? 8 + usage_index : -1);
    case VertexElementUsage::tangent:
        return usage_index == 0 ? kGlAttributeTangent : -1;
    case VertexElementUsage::binormal:
        return usage_index == 0 ? kGlAttributeBinormal : -1;
    case VertexElementUsage::blend_weight:
        return usage_index == 0 ? kGlAttributeBlendWeight : -1;
    case VertexElementUsage::blend_indices:
        return usage_index == 0 ? kGlAttributeBlendIndices : -1;
    }
    return -1;
}

// Reads the same table GlProgramCache::get uses to set the samplers, so a texture bound to this
// unit is the one the shader reads. The name must match exactly; -1 means the parameter has no
// unit.
int32_t gl_texture_unit(const std::string& parameter)
{
    for (const TextureUnit& entry : kTextureUnits) {
        if (parameter == entry.name)
            return entry.unit;
    }
    return -1;
}

bool gl_technique_clamps_textures(const std::string& technique) { return starts_with(technique, kFakeShadowPrefix); }

GlTextureSampling gl_texture_sampling(const std::string& parameter)
{
    GlTextureSampling sampling;
    // postFX_texture4 is both clamped and point-sampled, as it meets this test and the next.
    sampling.clamped = parameter == "shadowmap_texture" || parameter == "depth_texture" ||
                       parameter == "screen_texture" || starts_with(parameter, kPostEffectTexturePrefix);
    sampling.point = parameter == kPointSampledTexture;
    return sampling;
}

// Asks GL once per name and remembers the answer. A name the program lacks is stored as -1 too, so
// it is not asked for again, and glUniform calls ignore that location. The stored locations hold
// because a program is never linked again after get has made it.
int32_t GlProgram::uniform(const std::string& uniform_name) const
{
    auto found = uniforms.find(uniform_name);
    if (found != uniforms.end())
        return found->second;
    const int32_t location = glGetUniformLocation(name, uniform_name.c_str());
    uniforms.emplace(uniform_name, location);
    return location;
}

// The GL programs are deleted in release_all, which should run before this while the context is
// still current.
GlProgramCache::~GlProgramCache() = default;

// The cache owns the returned program, and the pointer is good until release_all or the cache's
// end. On failure the result is null, the logs are added to errors and the slot stays empty, so
// the next call for that family compiles again.
const GlProgram* GlProgramCache::get(GlProgramFamily family, std::string& errors)
{
    std::unique_ptr<GlProgram>& slot = m_programs[static_cast<int>(family)];
    if (slot)
        return slot.get();
    const GlProgramSource source = gl_program_source(family);
    const uint32_t vertex = compile_shader(GL_VERTEX_SHADER, source.vertex_common, source.model, source.vertex, errors);
    const uint32_t fragment = compile_shader(GL_FRAGMENT_SHADER, source.fragment_common, source.fragment_part,
                                             source.fragment, errors);
    // Checked only after both stages are compiled, so errors collects the logs of both. Deleting
    // shader 0 is silently ignored by GL, so the stage that failed needs no separate case.
    if (vertex == 0 || fragment == 0) {
        glDeleteShader(vertex);
        glDeleteShader(fragment);
        return nullptr;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    // Bindings take effect only at linking, so these calls must come before glLinkProgram. Names
    // the family's shader does not use, such as the blend attributes in a rigid one, do no harm.
    for (const AttributeName& attribute : kAttributes)
        glBindAttribLocation(program, attribute.location, attribute.name);
    glBindFragDataLocation(program, 0, "zyn_out");
    glLinkProgram(program);
    // Attached shaders are only marked for deletion here; GL frees them together with the program.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        errors += log;
        glDeleteProgram(program);
        return nullptr;
    }
    // A uniform the family does not use gets location -1.
    auto made = std::make_unique<GlProgram>();
    made->family = family;
    made->name = program;
    made->alpha_func = glGetUniformLocation(program, "zyn_alpha_func");
    made->alpha_ref = glGetUniformLocation(program, "zyn_alpha_ref");
    made->fog_enable = glGetUniformLocation(program, "zyn_fog_enable");
    made->fog_color = glGetUniformLocation(program, "zyn_fog_color");
    made->hdr_output = glGetUniformLocation(program, "zyn_hdr_output");
    made->instanced = glGetUniformLocation(program, "zyn_instanced");
    made->stage0_texture = glGetUniformLocation(program, "zyn_stage0_texture");
    // The program in use stays what it was: the device keeps track of it.
    GLint in_use = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &in_use);
    // glUniform1i writes to the program in use, so the new one must be current while its samplers
    // are set. The values stay in the program object, so this is done just once.
    glUseProgram(program);
    for (const TextureUnit& entry : kTextureUnits) {
        const GLint location = glGetUniformLocation(program, std::string(entry.name).c_str());
        if (location >= 0)
            glUniform1i(location, entry.unit);
    }
    glUseProgram(static_cast<GLuint>(in_use));
    slot = std::move(made);
    return slot.get();
}

// Compares effect only as an address and never reads through it. Without this, a later effect
// placed at the same address could be taken for the one whose values the program still holds.
void GlProgramCache::forget_values_from(const void* effect)
{
    for (std::unique_ptr<GlProgram>& program : m_programs) {
        if (program && program->values_from == effect)
            program->values_from = nullptr;
    }
}

// Needs the context current and invalidates every pointer get has returned. Empty slots are
// skipped, so a second call does nothing, and a later get builds its program anew.
void GlProgramCache::release_all()
{
    for (std::unique_ptr<GlProgram>& program : m_programs) {
        if (program)
            glDeleteProgram(program->name);
        program.reset();
    }
}

}  // namespace zyn::platform
