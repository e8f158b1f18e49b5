#pragma once
// Axis-aligned box that grows by transformed boxes, with the bounding
// sphere its owners keep beside it (in the box's own frame). Empty when
// min.x > max.x.

#include "core/math/vec4.h"

namespace zyn::core {

struct Position;

struct BoundingBox {
    Vec4 min;             // smallest x, y, z
    Vec4 max;             // largest x, y, z
    Vec4 center;          // centre of the bounding sphere, kept by the box's owners
    float radius = 0.0f;  // radius of that sphere

    // The empty box: min at +FLT_MAX, max at -FLT_MAX; sphere cleared.
    void reset();
    bool is_empty() const { return min.x > max.x; }
    // Grows to include the eight corners of the box mapped by the frame;
    // an empty box adds nothing.
    void add_transformed_box(const BoundingBox& box, const Position& frame);
};

}  // namespace zyn::core
