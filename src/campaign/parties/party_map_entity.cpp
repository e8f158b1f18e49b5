// A party's map entity built from its map icons: the first icon (flag bits
// 0-7) with the second and third icons beside it, each a light copy of its
// icon's mesh that the icon's mesh triggers decorate; its particle systems,
// shadow, visibility masks and bounds. The label mesh, which the map scene
// gave the entity, stays where it is in the entity's list.

#include <algorithm>
#include <memory>

#include "campaign/map/map_icon.h"
#include "campaign/parties/party.h"
#include "config/campaign_settings.h"
#include "core/log/log.h"
#include "core/math/math_constants.h"
#include "core/math/position.h"
#include "resources/meshes/mesh.h"
#include "resources/resource_manager.h"
#include "scene/entities/entity.h"
#include "scene/entities/particle_system.h"
#include "scene/scene.h"
#include "script/triggers/trigger_context.h"

namespace zyn::campaign {

namespace {

constexpr size_t kFirstIcon = 0;
constexpr size_t kSecondIcon = 1;
constexpr size_t kThirdIcon = 2;

// A settlement's second icon (its banner, its walls) is drawn larger and
// turned against the settlement's bearing.
constexpr float kStaticSecondIconScale = 1.5f;

// Shadows of an icon that casts one.
constexpr float kShadowSizePerIconScale = 3.0f;
constexpr float kShadowStrength = 0.5f;
constexpr float kShownDetailFactor = 1.0f;

// Static icons also show in the views of visibility bit 16 (the far map).
constexpr uint32_t kStaticIconVisibility = 0x1FFFF;
constexpr uint32_t kIconVisibility = 0xFFFF;

constexpr float kBoundsCentreZ = 0.5f;
constexpr float kMinEntityRadius = 0.95f;

// The light copy of an icon's mesh, scaled by the icon's scale times
// `scale`, turned about z by `turn` first when asked, then decorated by the
// icon's mesh triggers with the copy as the scripts' current mesh. An id of
// no icon shows the default mesh; null when the resources hold no mesh at all.
std::unique_ptr<resources::Mesh> make_icon_mesh(int32_t icon_id, float scale, const float* turn)
{
    resources::ResourceManager& resources = resources::resource_manager();
    MapIcon* icon = find_map_icon(icon_id);
    if (icon == nullptr)
        core::log_warning_once("Map icon %d is not in map_icons.txt: its parties show the default mesh", icon_id);
    resources::Mesh* source = icon != nullptr ? resources.get_mesh(icon->mesh_name) : resources.get_default_mesh();
    if (source == nullptr)
        return nullptr;
    std::unique_ptr<resources::Mesh> copy = source->create_light_copy();
    if (turn != nullptr) {
        core::Position frame;
        frame.rotate_z(*turn);
        copy->transform(frame);
    }
    copy->scale((icon != nullptr ? icon->scale : 1.0f) * scale);
    if (icon != nullptr) {
        script::TriggerContext& context = script::trigger_context();
        context.current_mesh = copy.get();
        context.current_meta_mesh = nullptr;
        icon->triggers.process(kMapIconMeshTrigger);
    }
    return copy;
}

// The new mesh takes the old one's place in the entity's list (the old one
// is deleted), or is appended; without a new one the old one goes.
void replace_entity_mesh(scene::Entity& entity, resources::Mesh*& slot, std::unique_ptr<resources::Mesh> fresh)
{
    resources::Mesh* const placed = fresh.get();
    const auto old = std::find_if(entity.meshes.begin(), entity.meshes.end(),
                                  [&slot](const std::unique_ptr<resources::Mesh>& mesh) { return mesh.get() == slot; });
    if (slot != nullptr && old != entity.meshes.end()) {
        if (fresh)
            *old = std::move(fresh);
        else
            entity.meshes.erase(old);
    }
    if (fresh)
        entity.meshes.push_back(std::move(fresh));
    slot = placed;
}

void rebuild_particle_systems(Party& party, scene::Entity& entity)
{
    party.particle_systems_dirty = false;
    entity.remove_particle_systems(-1);
    const int32_t clock = entity.scene != nullptr ? entity.scene->particle_clock : 0;
    // A kind beyond the module's table makes no system.
    for (const int32_t kind : party.particle_systems) {
        if (std::unique_ptr<scene::ParticleSystem> system = scene::create_particle_system(kind, core::Vec3(), clock))
            entity.attach_particle_system(std::move(system));
    }
}

bool third_icon_animates(const Party& party)
{
    return party.third_icon_bob_amplitude != 0.0f || party.third_icon_bob_frequency != 0.0f ||
           party.third_icon_spin_frequency != 0.0f || party.third_icon_fade_frequency != 0.0f;
}

void set_bounds(scene::Entity& entity)
{
    float radius = kMinEntityRadius;
    if (config::settings::campaign.bAutoComputePartyRadius) {
        for (const std::unique_ptr<resources::Mesh>& mesh : entity.meshes)
            mesh->compute_bounds();
        entity.update_bounds();
        radius = std::max(entity.bounds.radius, kMinEntityRadius);
    }
    entity.bounds.center = core::Vec4{0.0f, 0.0f, kBoundsCentreZ, 0.0f};
    entity.bounds.radius = radius;
    entity.set_cube_bounds(radius);
}

}  // namespace

void Party::rebuild_map_entity()
{
    if (map_entity == nullptr)
        return;
    scene::Entity& entity = *map_entity;
    if (particle_systems_dirty)
        rebuild_particle_systems(*this, entity);

    const int32_t first_id = get_icon();
    replace_entity_mesh(entity, icon_meshes[kFirstIcon], make_icon_mesh(first_id, 1.0f, nullptr));
    std::unique_ptr<resources::Mesh> second;
    if (second_icon > 0) {
        const float turn = core::kHalfPi - bearing;
        second = is_static() ? make_icon_mesh(second_icon, kStaticSecondIconScale, &turn)
                             : make_icon_mesh(second_icon, 1.0f, nullptr);
    }
    replace_entity_mesh(entity, icon_meshes[kSecondIcon], std::move(second));
    replace_entity_mesh(entity, icon_meshes[kThirdIcon],
                        third_icon > 0 ? make_icon_mesh(third_icon, 1.0f, nullptr) : nullptr);

    const MapIcon* first = find_map_icon(first_id);
    if (first == nullptr || (first->flags & kMapIconWithoutShadow) == 0) {
        entity.flags = (entity.flags & ~scene::kEntityFakeShadow) | scene::kEntitySilhouetteShadow;
        entity.set_detail_factor(kShownDetailFactor);
        entity.shadow_radius = (first != nullptr ? first->scale : 1.0f) * kShadowSizePerIconScale;
        entity.shadow_strength = kShadowStrength;
    } else {
        entity.flags &= ~(scene::kEntityFakeShadow | scene::kEntitySilhouetteShadow);
    }

    const uint32_t shown = is_static() ? kStaticIconVisibility : kIconVisibility;
    const uint32_t third_shown = is_static() && third_icon_animates(*this) ? kIconVisibility : shown;
    for (size_t slot = kFirstIcon; slot <= kThirdIcon; ++slot) {
        if (icon_meshes[slot] != nullptr)
            icon_meshes[slot]->set_visibility_mask(slot == kThirdIcon ? third_shown : shown);
    }
    set_bounds(entity);
}

}  // namespace zyn::campaign
