// Choosing the shader a material is drawn with: the shader it names when the
// device and the quality setting can run it, else the nearest alternative;
// the technique records of the main effect behind the shaders; dynamic and
// render-target materials.

#include <algorithm>

#include "config/rendering_settings.h"
#include "core/log/log.h"
#include "platform/gfx/effect.h"
#include "platform/gfx/graphics_device.h"
#include "resources/effects/main_effect.h"
#include "resources/effects/shader.h"
#include "resources/effects/technique_record.h"
#include "resources/gfx_device.h"
#include "resources/materials/material.h"
#include "resources/materials/texture.h"
#include "resources/meshes/mesh.h"
#include "resources/renderer/renderer.h"
#include "resources/resource_manager.h"

namespace zyn::resources {

namespace {

// The starting depth of a search that has found nothing yet. A choice must be shallower than this
// to be taken, and a branch without any shader answers one more, 100001.
constexpr int32_t kNoChoiceDepth = 100000;
constexpr uint32_t kVertexShader3 = 0xFFFE0300;
// has_pixel_shader_level wants all four of these bits at once, which is why it compares the masked
// word with the whole mask instead of testing for non-zero.
constexpr uint32_t kShaderSelectionPs2aBits = platform::kPs20ArbitrarySwizzle | platform::kPs20GradientInstructions |
                                              platform::kPs20Predication | platform::kPs20NoDependentReadLimit;

platform::DeviceCaps device_caps()
{
    // Without a device the answer is a default-constructed DeviceCaps, so is_supported can run its
    // tests without asking whether a device exists.
    platform::DeviceCaps caps;
    if (platform::GraphicsDevice* device = gfx_device())
        (void)device->get_caps(caps);
    return caps;
}

// The pixel-shader level that requirement bit 0x4000 asks for.
bool has_pixel_shader_level(const platform::DeviceCaps& caps)
{
    // Either half is enough: at least 22 temporaries with every bit of the mask, or at least 32
    // with no texture instruction limit. A device with 24 temporaries and three of the four bits
    // fails both.
    return (caps.ps20_num_temps > 21 && (caps.ps20_caps & kShaderSelectionPs2aBits) == kShaderSelectionPs2aBits) ||
           (caps.ps20_num_temps > 31 && (caps.ps20_caps & platform::kPs20NoTexInstructionLimit));
}

// A zero handle means the effect has no technique of that name. Passing the fallback in lets the
// caller chain variants, each one falling back on a handle it has already settled.
platform::EffectHandle technique_or(platform::Effect& effect, const core::EngineString& name, const char* suffix,
                                    platform::EffectHandle fallback)
{
    const platform::EffectHandle handle = effect.get_technique_by_name(name.concat_cstr(suffix).c_str());
    return handle != 0 ? handle : fallback;
}

}  // namespace

bool Shader::is_supported() const
{
    if (!(flags & kShaderValid))
        return false;
    const int32_t quality = config::settings::graphics.iShaderQuality;
    const platform::DeviceCaps caps = device_caps();
    // The three requirement bits are tested separately and ask for a quality of at least 3, 2 and
    // 1. At quality 1 a shader with both 0x1000 and 0x2000 is refused by the 0x2000 test.
    if ((requirements & kShaderNeedsPixelShaderLevel) && !(has_pixel_shader_level(caps) && quality > 2))
        return false;
    if ((requirements & kShaderNeedsQuality2) && quality <= 1)
        return false;
    if ((requirements & kShaderNeedsQuality1) && quality <= 0)
        return false;
    // Instancing needs both the vertex shader version and the renderer's own switch; a shader
    // without the flag skips this test.
    if ((flags & kShaderInstanced) && !(caps.vertex_shader_version >= kVertexShader3 && renderer().instancing))
        return false;
    // A shader with this flag is refused however capable the device is, which sends
    // find_suitable_shader on to its alternatives.
    return !(flags & kShaderNeverSupported);
}

// Depth-first over the alternatives, keeping the shallowest supported one
// (the earlier alternative on a tie). A shader met again on the way down
// ends that branch: alternatives that name each other in a circle would
// otherwise search for ever.
ResourceManager::ShaderChoice ResourceManager::find_suitable_shader(const core::EngineString& name)
{
    // The path holds only the unsupported shaders between the start and the current one, not every
    // shader seen. Two branches may therefore both go through the same shader without being taken
    // for a circle.
    std::vector<const Shader*> path;
    return find_suitable_shader_along(name, path);
}

ResourceManager::ShaderChoice ResourceManager::find_suitable_shader_along(const core::EngineString& name,
                                                                          std::vector<const Shader*>& path)
{
    Shader* shader = get_shader(name);
    if (!shader)
        return {nullptr, kNoChoiceDepth + 1};
    if (shader->is_supported())
        return {shader, 0};
    // This comes after the support test, so it only concerns shaders that cannot run. For A naming
    // B and B naming A, the second visit to A ends here and B goes on with its next alternative.
    if (std::find(path.begin(), path.end(), shader) != path.end()) {
        core::log_warning_once("The alternatives of shader %s lead back to it", shader->name.c_str());
        return {nullptr, kNoChoiceDepth + 1};
    }
    path.push_back(shader);
    ShaderChoice best{nullptr, kNoChoiceDepth};
    // The index is not checked against the array here: the loop relies on alternative_count being
    // at most kMaxShaderAlternatives, the limit that Shader::transfer enforces.
    for (int32_t i = 0; i < shader->alternative_count; ++i) {
        const ShaderChoice choice = find_suitable_shader_along(shader->alternatives[static_cast<size_t>(i)], path);
        // The strict comparison keeps the earlier alternative on a tie. If A names B and C, where
        // B can only offer its alternative D and C runs itself, B answers depth 1 and C depth 0,
        // so A takes C.
        if (choice.shader && choice.depth < best.depth)
            best = choice;
    }
    // Taken off again so that the next alternative of the caller sees only its own ancestors on
    // the path.
    path.pop_back();
    // Each level adds one, so the depth counts the steps from the named shader to the chosen one.
    return {best.shader, best.depth + 1};
}

void Material::bind_shader()
{
    ResourceManager& manager = resource_manager();
    shader = manager.find_suitable_shader(shader_name).shader;
    // Null means that neither the named shader nor anything reachable through its alternatives can
    // run, so the default shader stands in.
    if (!shader) {
        core::log_warning_once("Failed to find suitable shader for %s", shader_name.c_str());
        shader = manager.get_default_shader();
    }
}

void ResourceManager::resolve_material_shaders()
{
    for (Material* material : materials)
        material->bind_shader();
}

// Render-target materials live in a list of their own, which resolve_material_shaders does not
// touch; they need this second pass to follow a change in what is supported.
void ResourceManager::resolve_all_material_shaders()
{
    resolve_material_shaders();
    for (Material* material : render_target_materials)
        material->bind_shader();
}

void ResourceManager::create_technique_records()
{
    for (Shader* shader : shaders) {
        // Shaders that already have a record are passed over, so calling this again after more
        // shaders are loaded only handles the new ones.
        if (!(shader->flags & kShaderValid) || shader->technique)
            continue;
        TechniqueRecord* record = find_technique_record(shader->technique_name);
        if (!record) {
            record = new TechniqueRecord;
            record->name = shader->technique_name;
            // The record joins the list before the next shader is looked at, so a later shader
            // with the same technique name can share it.
            techniques.push_back(record);
        }
        shader->technique = record;
    }
}

void ResourceManager::resolve_shader_techniques()
{
    platform::Effect* effect = main_effect();
    if (!effect)
        return;  // resolved once the effect is loaded
    for (TechniqueRecord* record : techniques) {
        // Resolved records keep their handles until invalidate_techniques clears them, so a
        // repeated call only looks up what is new or cleared.
        if (record->resolved)
            continue;
        record->flags = 0;
        record->base = effect->get_technique_by_name(record->name.c_str());
        if (record->base == 0) {
            core::log_warning_once("Unable to find technique %s", record->name.c_str());
            // The first record lends its base handle. The loop runs from the front, so that record
            // has been handled before any later one borrows from it.
            record->base = techniques.front()->base;
        }
        // The order matters, because each fallback must already be set. With only a "_SHDW"
        // variant in the effect, shadowed_nvidia takes the "_SHDW" handle, while preshaded and hdr
        // end up with base.
        record->shadowed = technique_or(*effect, record->name, "_SHDW", record->base);
        record->shadowed_nvidia = technique_or(*effect, record->name, "_SHDWNVIDIA", record->shadowed);
        record->preshaded = technique_or(*effect, record->name, "_PRESHADED", record->base);
        // The fallback is 0 here, unlike the other variants, so that a real "_HDR" technique can
        // be told from a missing one before base is filled in.
        record->hdr = technique_or(*effect, record->name, "_HDR", 0);
        if (record->hdr != 0)
            record->flags |= kTechniqueHasHdr;
        else
            record->hdr = record->base;
        record->resolved = true;
    }
}

void ResourceManager::invalidate_techniques()
{
    // The records themselves stay, so the technique pointers held by shaders remain valid; the
    // next resolve_shader_techniques fills the handles in again.
    for (TechniqueRecord* record : techniques)
        record->clear_handles();
}

Material* ResourceManager::get_dynamic_material(const core::EngineString& name, const core::EngineString& shader_name,
                                                uint32_t flag_word)
{
    // An existing material is returned as it is: the shader name and flag word passed in have no
    // effect on it.
    if (Material* existing = find_material(name))
        return existing;
    auto material = std::make_unique<Material>();
    material->name = name;
    material->shader_name = shader_name;
    material->flags = flag_word;
    material->specular_colour = {1.0f, 1.0f, 1.0f, 0.0f};
    material->power = 1.0f;
    for (core::EngineString& texture_name : material->texture_names)
        texture_name = "none";
    material->bind_shader();
    // Ownership passes on here, so the shader is bound beforehand and the filed material has to be
    // found again by name.
    add_resource(std::move(material), core::EngineString("dynamic_material"));
    if (Material* filed = find_material(name))
        return filed;
    return get_default_material();  // a blacklisted name is never filed
}

Material* ResourceManager::acquire_render_target_material(uint32_t width, uint32_t height, platform::PixelFormat format,
                                                          uint32_t auto_mipmaps)
{
    // A material is reused only when it is free and its texture matches in kind, mipmap setting,
    // format and both dimensions; a larger target does not serve for a smaller request.
    for (Material* material : render_target_materials) {
        Texture* texture = material->textures[0];
        if (texture && texture->kind == TextureKind::color_target && texture->auto_mipmaps == auto_mipmaps &&
            texture->format == format && material->in_use == 0 && texture->width == width &&
            texture->height == height) {
            material->in_use = 1;
            if (!texture->loaded)
                texture->create_device_resources_async();
            return material;
        }
    }
    auto material = std::make_unique<Material>();
    material->name = "render_target_material";
    material->shader_name = "def_shader";
    Texture* texture = acquire_render_target_texture(width, height, format, TextureKind::color_target, auto_mipmaps, 0);
    texture->flags |= kTextureOwnedByMaterial;
    material->textures[0] = texture;
    material->source_file = -1;
    material->sort_id = material_counter;
    // The ids wrap round: after kMaterialSortIds - 1 comes 0, so an id stays in range but can
    // occur more than once.
    material_counter = (material_counter + 1) % kMaterialSortIds;
    material->in_use = 1;
    // The unique_ptr gives up the material to a list of raw pointers, where later calls find it
    // again once in_use is 0.
    render_target_materials.push_back(material.release());
    return render_target_materials.back();
}

void ResourceManager::report_skinning_mismatches()
{
    for (const Mesh* mesh : meshes) {
        const Material* material = mesh->material;
        const Shader* shader = material ? material->shader : nullptr;
        if (!shader)
            continue;
        // Only the two mismatches are reported, bones without a skinning shader and a skinning
        // shader without bones. Meshes lacking a material or shader were passed over above.
        const bool skinning_shader = (shader->flags & kShaderSkinning) != 0;
        if (mesh->bone_count > 0 && !skinning_shader)
            core::log_performance_warning_once("Mesh %s with material %s and shader %s uses CPU skinning",
                                               mesh->name.c_str(), material->name.c_str(), shader->name.c_str());
        else if (mesh->bone_count == 0 && skinning_shader)
            core::log_performance_warning_once(
                "Mesh %s with material %s and shader %s uses skinning shader without skin data", mesh->name.c_str(),
                material->name.c_str(), shader->name.c_str());
    }
}

}  // namespace zyn::resources
