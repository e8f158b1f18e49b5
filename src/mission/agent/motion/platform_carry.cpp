/*
 * Carries a world point along with an entity by taking its coordinates in the previous frame and
 * placing them in the current one, so both shift and turn count.
 */
#include "mission/agent/motion/platform_carry.h"

#include "core/math/position.h"
#include "scene/entities/entity.h"

namespace zyn::mission {

namespace {

core::Position unscaled(const core::Position& frame, const core::Vec4& scale)
{
    core::Position result = frame;
    if (scale.x == 1.0f && scale.y == 1.0f && scale.z == 1.0f)
        return result;
    result.s = result.s * (1.0f / scale.x);
    result.f = result.f * (1.0f / scale.y);
    result.u = result.u * (1.0f / scale.z);
    return result;
}

}  // namespace

core::Vec3 carry_with_entity(const scene::Entity& entity, const core::Vec3& point)
{
    const core::Position before = unscaled(entity.previous_frame, entity.scale);
    const core::Position after = unscaled(entity.frame, entity.scale);
    const core::Vec3 offset = point - before.origin.to_vec3();
    // Dot products give local coordinates only with unit rows, hence the unscaling: a row left at
    // length 2 would double its coordinate.
    const core::Vec3 local{offset.dot(before.s.to_vec3()), offset.dot(before.f.to_vec3()),
                           offset.dot(before.u.to_vec3())};
    return after.transform_point(local);
}

}  // namespace zyn::mission
