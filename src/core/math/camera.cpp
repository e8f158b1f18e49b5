/*
 * Derives the frustum planes, the view matrix and view-space points from a camera's frame and
 * extents. The planes are a stored result that update_frustum rebuilds, while the matrix and
 * world_to_view read the frame afresh on each call.
 */
#include "core/math/camera.h"

#include "core/math/numeric_helpers.h"

namespace zyn::core {

namespace {

Vec4 unit_row(const Vec4& row) { return row.to_vec3().normalized().to_vec4(); }

}  // namespace

Camera::Camera() { update_frustum(); }

void Camera::set_perspective(float fov, float ratio, float near_distance, float far_distance)
{
    field_of_view = fov;
    near = near_distance;
    far = far_distance;
    perspective = true;
    // Half the view's width on the near plane: a 90 degree fov with near 1 and ratio 0.75 gives h
    // = 1 and top = 0.75.
    const float h = tan_float(fov / 2.0f) * near_distance;
    left = -h;
    right = h;
    top = h * ratio;
    bottom = -h * ratio;
    update_frustum();
}

void Camera::update_frustum()
{
    const Vec4& S = frame.s;
    const Vec4& F = frame.f;
    const Vec4& U = frame.u;
    const Vec4& o = frame.origin;
    Plane* planes = frustum.planes;
    frustum.count = 6;

    // All six normals point into the view. The top edge lies along F * top - U * near, whose dot
    // product with F * near + U * top is zero; the minus sign turns that normal inward.
    if (perspective) {
        // The side planes pass through the eye and the edges of the view on the near plane.
        planes[kFrustumTop] = {o, unit_row(-(F * near + U * top))};
        planes[kFrustumBottom] = {o, unit_row(F * near + U * bottom)};
        planes[kFrustumRight] = {o, unit_row(-(S * near + U * right))};
        planes[kFrustumLeft] = {o, unit_row(S * near + U * left)};
    } else {
        planes[kFrustumTop] = {o + F * top, -F};
        planes[kFrustumBottom] = {o + F * bottom, F};
        planes[kFrustumRight] = {o + S * right, -S};
        planes[kFrustumLeft] = {o + S * left, S};
    }
    planes[kFrustumFar] = {o - U * far, U};
    planes[kFrustumNear] = {o - U * near, -U};
}

Matrix4 Camera::get_view_matrix() const
{
    const Vec4& s = frame.s;
    const Vec4& f = frame.f;
    const Vec4& u = frame.u;
    const Vec4& o = frame.origin;
    Matrix4 m;
    m.m[0][0] = s.x;
    m.m[0][1] = f.x;
    m.m[0][2] = u.x;
    m.m[0][3] = 0.0f;
    m.m[1][0] = s.y;
    m.m[1][1] = f.y;
    m.m[1][2] = u.y;
    m.m[1][3] = 0.0f;
    m.m[2][0] = s.z;
    m.m[2][1] = f.z;
    m.m[2][2] = u.z;
    m.m[2][3] = 0.0f;
    // Points are row vectors, so the translation sits in the last row; these values move the
    // camera's origin to zero.
    m.m[3][0] = -o.dot3(s);
    m.m[3][1] = -o.dot3(f);
    m.m[3][2] = -o.dot3(u);
    m.m[3][3] = 1.0f;
    return m;
}

Vec3 Camera::world_to_view(const Vec3& point) const
{
    const Vec3 d = point - frame.origin.to_vec3();
    const Vec3 v(frame.s.dot3(d), frame.f.dot3(d), frame.u.dot3(d));
    if (perspective)
        return v;
    // The camera looks along -u, so depth is -v.z: near maps to 0 and far to 1. Opposite extents
    // must differ, or this divides by zero.
    return {(v.x - left) / (right - left), (v.y - bottom) / (top - bottom), (-v.z - near) / (far - near)};
}

}  // namespace zyn::core
