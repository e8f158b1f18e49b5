/*
 * Picks the lights for one batch in a single walk over the view's lights, keeping the chosen ones
 * sorted by falling influence as it goes. A light that earns a place is inserted into two parallel
 * arrays, and the weakest entry falls off the end once they are full. The indices returned are
 * positions among the view's point lights, not in the list passed in.
 */
#include "resources/renderer/batch_lights.h"

#include <cstddef>

#include "core/math/light.h"

namespace zyn::resources {

BatchLights select_batch_lights(const std::vector<core::Light*>& lights, const core::Vec3& origin, float radius,
                                bool instanced_shader)
{
    BatchLights chosen;
    int32_t point_number = 0;
    for (const core::Light* light : lights) {
        if (point_number >= kMaxViewPointLights)
            break;
        if (!light || light->kind == core::kLightDirectional)
            continue;
        // Numbered before the reach test, so a rejected light still uses up its number: of two
        // point lights with the first out of reach, the second is 1.
        const int32_t n = point_number++;
        const float dx = light->position.x - origin.x;
        const float dy = light->position.y - origin.y;
        const float dz = light->position.z - origin.z;
        const float d2 = dx * dx + dy * dy + dz * dz;
        if (!(light->radius * light->radius > d2 - radius * radius) && !instanced_shader)
            continue;
        const float influence = (light->color.r + light->color.g + light->color.b) / d2;
        // Ahead of the first entry it is not below: a later light of equal
        // influence goes first.
        int32_t at = 0;
        while (at < chosen.count && chosen.influence[static_cast<size_t>(at)] > influence)
            ++at;
        if (at >= kMaxBatchLights)
            continue;
        // With four entries held and at = 1, slot 2 moves to 3 and slot 1 to 2, and the old slot 3
        // is lost.
        const int32_t last = chosen.count < kMaxBatchLights ? chosen.count : kMaxBatchLights - 1;
        for (int32_t i = last; i > at; --i) {
            chosen.indices[static_cast<size_t>(i)] = chosen.indices[static_cast<size_t>(i - 1)];
            chosen.influence[static_cast<size_t>(i)] = chosen.influence[static_cast<size_t>(i - 1)];
        }
        chosen.indices[static_cast<size_t>(at)] = n;
        chosen.influence[static_cast<size_t>(at)] = influence;
        if (chosen.count < kMaxBatchLights)
            ++chosen.count;
    }
    return chosen;
}

}  // namespace zyn::resources
