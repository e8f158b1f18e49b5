#include "mission/removal/entity_fade.h"

#include <algorithm>
#include <cmath>

#include "mission/mission.h"
#include "mission/mission_timer.h"
#include "resources/materials/material.h"
#include "resources/meshes/mesh.h"
#include "resources/meshes/meta_mesh.h"
#include "scene/entities/entity.h"
#include "scene/scene.h"

namespace zyn::mission {

namespace {

constexpr int32_t kShadowFlags = scene::kEntityFakeShadow | scene::kEntitySilhouetteShadow;
constexpr uint32_t kOpaque = 255;
constexpr float kAlphaScale = 255.0f;
// Material blend bits: blended whenever the mesh's alpha is below 255.
constexpr uint32_t kMaterialBlendWhenTranslucent = 0x700;

// The first mesh of the entity's first meta mesh draws blended from now on,
// so that its falling alpha shows.
void blend_first_mesh(scene::Entity& entity)
{
    if (entity.meta_meshes.empty())
        return;
    resources::Mesh* first = entity.meta_meshes.front()->get_mesh(0, 0);
    if (!first)
        return;
    if (first->material)
        first->material->flags |= kMaterialBlendWhenTranslucent;
    first->sort_key_valid = false;
}

}  // namespace

EntityFade::EntityFade()
{
    timer = mission_timer();
    reset();
}

// Every field: a slot a script fade of a few tenths of a second used
// before must not hand its duration, or its entity, to the next fade.
void EntityFade::reset()
{
    timer.reset();
    entity = -1;
    duration = kEntityFadeSeconds;
    remove_at_end = true;
    fade_out = true;
}

void EntityFade::set_entity(scene::Entity& target, bool clear_owner)
{
    entity = target.id;
    if (clear_owner)
        target.kind = 0;
    target.flags &= ~kShadowFlags;
}

void EntityFade::update()
{
    Mission& owner = *mission();
    scene::Entity* target = owner.scene ? owner.scene->find_entity(entity) : nullptr;
    const float elapsed = timer.get_elapsed_seconds();
    if (!target || elapsed > duration || duration <= 0.0f) {
        if (target && remove_at_end)
            owner.scene->remove_entity(target->id);
        else if (target)
            target->set_alpha(fade_out ? 0 : kOpaque);
        entity = -1;
        (void)owner.entity_fade_pool.free(index);
        return;
    }
    float f = std::clamp(1.0f - elapsed / duration, 0.0f, 1.0f);
    if (!fade_out)
        f = 1.0f - f;
    target->set_alpha(static_cast<uint32_t>(f * kAlphaScale));
    blend_first_mesh(*target);
    target->fade_factor = f;
}

}  // namespace zyn::mission
