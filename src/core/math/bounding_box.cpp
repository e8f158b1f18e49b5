/*
 * Grows a box as the union of transformed boxes, starting from the inverted box that reset makes;
 * the sphere is not updated by growing.
 */
#include "core/math/bounding_box.h"

#include <algorithm>
#include <cfloat>

#include "core/math/position.h"

namespace zyn::core {

void BoundingBox::reset()
{
    // With inverted limits, the first point added becomes both min and max.
    min = {FLT_MAX, FLT_MAX, FLT_MAX, 0.0f};
    max = {-FLT_MAX, -FLT_MAX, -FLT_MAX, 0.0f};
    center = {};
    radius = 0.0f;
}

void BoundingBox::add_transformed_box(const BoundingBox& box, const Position& frame)
{
    if (box.is_empty())
        return;
    // Bits 0, 1 and 2 pick max over min for x, y and z: corner 5 is (max, min, max). A rotation
    // can make any corner the outermost.
    for (int corner = 0; corner < 8; ++corner) {
        const Vec3 local((corner & 1) ? box.max.x : box.min.x, (corner & 2) ? box.max.y : box.min.y,
                         (corner & 4) ? box.max.z : box.min.z);
        const Vec3 p = frame.transform_point(local);
        min.x = std::min(min.x, p.x);
        min.y = std::min(min.y, p.y);
        min.z = std::min(min.z, p.z);
        max.x = std::max(max.x, p.x);
        max.y = std::max(max.y, p.y);
        max.z = std::max(max.z, p.z);
    }
}

}  // namespace zyn::core
