// Flora with a collision body: each placed tree or bush gets a copy of its
// variation's body in the scene's physics, and a sound occluder that muffles
// less than a wall.

#include <algorithm>
#include <memory>

#include "core/position.h"
#include "resources/body.h"
#include "scene/scene.h"
#include "scene/scene_static_collision.h"
#include "scene/terrain_generator.h"
#include "scene/terrain_scene_target.h"
#include "script/flora_kind.h"

namespace {

constexpr uint32_t kFloraBodyFlag = 0x200;  // what flora bodies are to the queries that skip them
constexpr float kFloraSoundOcclusion = 0.5f;

}  // namespace

void TerrainGenerator::build_flora_bodies(FloraList& list, bool with_physics)
{
    const std::vector<FloraKind>& kinds = flora_kinds();
    for (FloraInstance& instance : list.instances) {
        if (instance.kind < 0 || instance.kind >= static_cast<int32_t>(kinds.size()))
            continue;
        const FloraKind& kind = kinds[static_cast<size_t>(instance.kind)];
        const auto variations = static_cast<int32_t>(kind.variations.size());
        if (kind.variation_count <= 0 || variations <= 0)
            continue;  // never placed: such kinds are skipped (warned about) when chosen or added
        const int32_t count = std::min(kind.variation_count, variations);
        instance.variation = (instance.variation % count + count) % count;
        const FloraVariation& variation = *kind.variations[static_cast<size_t>(instance.variation)];
        if (!with_physics || !variation.body_shape || !m_scene)
            continue;
        std::unique_ptr<Body> body = variation.body_shape->clone();
        body->scale(instance.scale);
        body->set_frame(instance.frame);
        if (!(kind.flags & kFloraOnPlane))
            body->add_flags(kFloraBodyFlag, false);
        // The body's own points carry the scale already.
        (void)create_entity_sound_geometry(*body, instance.frame, Vec3{1.0f, 1.0f, 1.0f}, kFloraSoundOcclusion);
        (void)m_scene->scene().add_physics_body(std::move(body), instance.frame, false);
    }
}
