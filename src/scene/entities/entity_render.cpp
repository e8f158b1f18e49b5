// The entity's levels of detail, the weights of its near and far fake
// shadows, and its submission to a render view.

#include <algorithm>

#include "config/application_settings.h"
#include "config/rendering_settings.h"
#include "core/math/light.h"
#include "core/tasks/game_clock.h"
#include "resources/effects/shader.h"
#include "resources/materials/material.h"
#include "resources/meshes/mesh.h"
#include "resources/meshes/meta_mesh.h"
#include "resources/renderer/render_view.h"
#include "resources/renderer/scene_environment.h"
#include "scene/entities/entity.h"
#include "scene/entities/entity_animator.h"
#include "scene/entities/particle_system.h"
#include "scene/rendering/lod_levels.h"
#include "scene/scene.h"

namespace zyn::scene {

namespace {

// The test for positions is more than a filter: note_water() reads the first position without
// checking, so it may be called only for a mesh that passes here.
bool is_water_mesh(const resources::Mesh& mesh)
{
    return mesh.material && mesh.material->shader && (mesh.material->shader->flags & resources::kShaderWater) &&
           !mesh.get_positions().empty();
}

// Water waves run at three quarters of mission time, and stand still while the mission does.
constexpr float kWaterTimeScale = 0.75f;

// A water surface's height (its first position placed by the mesh's frame
// in the world) and the time its waves are drawn at.
void note_water(resources::Mesh& mesh, const core::Position& world_frame, const resources::RenderView& view,
                WaterInfo& water)
{
    water.seen = true;
    // A view with this flag leaves the height as the caller set it, yet seen is true, so render()
    // still hands that height to the fog.
    if (!(view.flags & resources::kViewWaterAtZero))
        water.height = world_frame.transform_point(mesh.get_positions().front().current).z;
    mesh.time_value = kWaterTimeScale * core::get_clock_seconds_wrapped(core::kMissionClock);
}

}  // namespace

int32_t& edit_mode_forced_lod()
{
    static int32_t level = kLodByDistance;
    return level;
}

// Sets the size that render() gives to choose_lod(). A level forced in edit mode comes first, then
// one forced by the entity's flags, and last the distance, so it has to run before render()
// whenever the camera or the entity has moved.
void Entity::update_lod_size(const core::Vec3& camera_position)
{
    if (meta_meshes.empty())
        return;
    const int32_t forced = edit_mode_forced_lod();
    // The flags hold the level plus one: a nibble of 3 forces level 2, and 0 becomes -1, which
    // leaves the choice to the distance.
    int32_t index = config::settings::general.bEditMode && forced >= 0
                        ? forced
                        : ((flags & kEntityForcedLodMask) >> kEntityForcedLodShift) - 1;
    if (index < 0) {
        if (config::settings::general.bEditMode && forced == kLodFrozen)
            return;
        const float d2 = (origin() - camera_position).length_squared();
        // Squared distances under 1 count as 1, which avoids dividing by zero at the camera; at 10
        // units the size is a hundredth of the factor.
        lod_size = (scene ? scene->lod_factor : kDefaultLodFactor) / std::max(d2, 1.0f);
        return;
    }
    // A nibble names levels up to 14; beyond the finest threshold stays the last.
    index = std::min(index, static_cast<int32_t>(resources::kLodThresholds.size()) - 1);
    lod_size = resources::kLodThresholds[static_cast<size_t>(index)] - kForcedLodMargin;
}

// Crossfades the near shadow into the far one as the factor falls. Between 0.25 and 0.0225 the two
// weights add up to 1: 0.13625 gives (0.13625 - 0.0225) / 0.2275 = 0.5 for each. Below 0.0009 the
// far one fades as well and is gone at 0.000225. Each divisor is the width of its range, so a
// changed limit needs a changed divisor.
void Entity::set_detail_factor(float f)
{
    detail_factor = f;
    if (f > 0.25f)
        near_shadow_weight = 1.0f;
    else if (f > 0.0225f)
        near_shadow_weight = (f - 0.0225f) / 0.2275f;
    else
        near_shadow_weight = 0.0f;

    if (f > 0.25f)
        far_shadow_weight = 0.0f;
    else if (f > 0.0225f)
        far_shadow_weight = 1.0f - near_shadow_weight;
    else if (f > 0.0009f)
        far_shadow_weight = 1.0f;
    else if (f > 0.000225f)
        far_shadow_weight = (f - 0.000225f) / 0.000675f;
    else
        far_shadow_weight = 0.0f;
}

void Entity::render(resources::RenderView& view, WaterInfo& water, bool no_shadow)
{
    if (!visible)
        return;
    if (animator)
        animator->render(view, frame, lod_size);

    const bool reflections = config::settings::reflections.iReflectionsMode != 0;
    for (const std::unique_ptr<resources::Mesh>& mesh : meshes) {
        mesh->submit_to_view(view, frame);
        if (reflections && is_water_mesh(*mesh))
            note_water(*mesh, frame.transform_to_global(mesh->local_frame), view, water);
    }

    for (const std::unique_ptr<resources::MetaMesh>& meta : meta_meshes) {
        resources::choose_lod(*meta, lod_size);
        if ((meta->visibility_mask() & view.visibility_mask) == 0 || meta->current_lod >= meta->lod_count)
            continue;
        const core::Position placed = frame.transform_to_global(meta->local_frame);
        for (resources::Mesh* mesh : meta->lod_lists[static_cast<size_t>(meta->current_lod)])
            mesh->submit_to_view(view, placed);
        if (reflections) {
            resources::Mesh* first = meta->get_mesh(0, 0);
            if (first && is_water_mesh(*first))
                note_water(*first, placed, view, water);
        }
    }

    // Water is not reset here, so the height may come from an entity drawn earlier with the same
    // WaterInfo, and of several surfaces the last one noted wins.
    if (water.seen && view.fog)
        view.fog->water_level = water.height;

    if (!no_shadow && (view.visibility_mask & 1) && (flags & (kEntityFakeShadow | kEntitySilhouetteShadow)) &&
        config::settings::fake_character_shadows.bFakeCharacterShadows && scene) {
        const core::Light* sun = scene->find_sun_light();
        if (sun && !(sun->flags & core::kLightNoFakeShadows)) {
            // Both can hold during the crossfade. A weight of 0.1 at strength 0.4 gives 0.04 and
            // draws nothing.
            const bool near = near_shadow_weight * shadow_strength > 0.05f;
            const bool far = far_shadow_weight * shadow_strength > 0.05f;
            const core::Vec3 camera = scene->camera_position.to_vec3();
            if ((near || far) && (origin() - camera).length_squared() < scene->fake_shadow_distance_sq) {
                update_fake_shadow(view, near, far);
                fake_shadow_drawn = true;
                ++scene->fake_shadows_last_frame;
            }
        }
    }

    if (view.is_full_scene()) {
        for (const std::unique_ptr<ParticleSystem>& system : particle_systems)
            system->render(view);
    }
}

}  // namespace zyn::scene
