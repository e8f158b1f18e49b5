#pragma once
// The matrices a view is drawn with: the camera's projection (right-handed,
// depth 0..1) and the oblique near plane that clips a reflection view at
// the water surface.

#include "core/math/matrix4.h"

namespace zyn::core {
struct Camera;
}

namespace zyn::resources {

// A perspective camera's off-centre frustum or an orthographic camera's box,
// from its left, right, bottom, top, near and far.
[[nodiscard]] core::Matrix4 camera_projection(const core::Camera& camera);
// False for a singular matrix (`out` left as it was).
bool invert_matrix(const core::Matrix4& m, core::Matrix4& out);
// The projection with its near plane replaced by the world-space plane
// (a, b, c, d): a point p is kept where a p.x + b p.y + c p.z + d >= 0.
[[nodiscard]] core::Matrix4 oblique_clip_projection(const core::Matrix4& view, const core::Matrix4& projection,
                                                    const float plane[4]);

}  // namespace zyn::resources
