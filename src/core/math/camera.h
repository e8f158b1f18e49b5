#pragma once
// A camera: its frame in the world, its view extents and the six frustum
// planes built from them. The frame's s points right, f up on the screen and
// u backwards: the camera looks along -u. A user that changes the frame or
// the extents calls update_frustum; nothing recomputes the planes by itself.

#include "core/math/matrix4.h"
#include "core/math/plane_set.h"
#include "core/math/position.h"

namespace zyn::core {

// Frustum plane order.
constexpr int32_t kFrustumTop = 0;
constexpr int32_t kFrustumBottom = 1;
constexpr int32_t kFrustumRight = 2;
constexpr int32_t kFrustumLeft = 3;
constexpr int32_t kFrustumFar = 4;
constexpr int32_t kFrustumNear = 5;

struct Camera {
    bool perspective = true;  // false: orthographic
    PlaneSet frustum;         // built by update_frustum, count 6
    Position frame;
    // View extents along s (left, right) and f (bottom, top) from the camera
    // origin: on the near plane for a perspective camera, the edges of the
    // view box for an orthographic one.
    float left = -1.0f;
    float right = 1.0f;
    float top = 1.0f;
    float bottom = -1.0f;
    float near = 1.0f;           // distance of the near plane along -u
    float far = 1000.0f;         // distance of the far plane along -u
    float field_of_view = 0.0f;  // horizontal, radians; set by set_perspective only

    Camera();

    // ratio is height over width (0.75 for a 4:3 view).
    void set_perspective(float fov, float ratio, float near_distance, float far_distance);
    void update_frustum();
    // The world in the camera frame: a world point p maps to view space as
    // (p, 1) times this matrix.
    Matrix4 get_view_matrix() const;
    // The point in the camera frame; for an orthographic camera scaled so
    // that the view box is [0, 1] on all three axes.
    Vec3 world_to_view(const Vec3& point) const;
};

}  // namespace zyn::core
