/*
 * Builds projections for row vectors, with depth 0 at the near plane and 1 at the far plane, and
 * reshapes a projection so that a given plane bounds its depth. oblique_clip_projection uses
 * invert_matrix to carry that plane into clip space.
 */
#include "resources/renderer/view_matrices.h"

#include <cmath>

#include "core/math/camera.h"

namespace zyn::resources {

// Opposite sides must differ, and so must near and far, or a divisor is zero.
core::Matrix4 camera_projection(const core::Camera& camera)
{
    const float l = camera.left, r = camera.right, b = camera.bottom, t = camera.top;
    const float n = camera.near, f = camera.far;
    core::Matrix4 p;
    if (camera.perspective) {
        p.m[0][0] = 2.0f * n / (r - l);
        p.m[1][1] = 2.0f * n / (t - b);
        p.m[2][0] = (l + r) / (r - l);
        p.m[2][1] = (t + b) / (t - b);
        p.m[2][2] = f / (n - f);
        // The camera looks along -z, so w becomes -z. With near 1 and far 101, z = -1 gives depth
        // 0 and z = -101 gives 101 / 101 = 1.
        p.m[2][3] = -1.0f;
        p.m[3][2] = n * f / (n - f);
    } else {
        p.m[0][0] = 2.0f / (r - l);
        p.m[1][1] = 2.0f / (t - b);
        p.m[2][2] = 1.0f / (n - f);
        p.m[3][0] = (l + r) / (l - r);
        p.m[3][1] = (t + b) / (b - t);
        p.m[3][2] = n / (n - f);
        p.m[3][3] = 1.0f;
    }
    return p;
}

// The right half starts as the identity and holds the inverse once the left half has become the
// identity. On false `out` is untouched; m is copied first, so both may be the same matrix.
bool invert_matrix(const core::Matrix4& m, core::Matrix4& out)
{
    // Gauss-Jordan with partial pivoting, in double for the small
    // determinants of far-reaching projections.
    double a[4][8];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            a[i][j] = m.m[i][j];
            a[i][j + 4] = i == j ? 1.0 : 0.0;
        }
    for (int column = 0; column < 4; ++column) {
        int pivot = column;
        for (int row = column + 1; row < 4; ++row)
            if (std::fabs(a[row][column]) > std::fabs(a[pivot][column]))
                pivot = row;
        if (std::fabs(a[pivot][column]) < 1e-12)
            return false;
        if (pivot != column)
            for (int j = 0; j < 8; ++j)
                std::swap(a[pivot][j], a[column][j]);
        const double scale = 1.0 / a[column][column];
        for (int j = 0; j < 8; ++j)
            a[column][j] *= scale;
        for (int row = 0; row < 4; ++row) {
            if (row == column || a[row][column] == 0.0)
                continue;
            const double factor = a[row][column];
            for (int j = 0; j < 8; ++j)
                a[row][j] -= factor * a[column][j];
        }
    }
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out.m[i][j] = static_cast<float>(a[i][j + 4]);
    return true;
}

core::Matrix4 oblique_clip_projection(const core::Matrix4& view, const core::Matrix4& projection, const float plane[4])
{
    float p[4] = {plane[0], plane[1], plane[2], plane[3]};
    const float length = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    if (length > 0.0f)
        for (float& v : p)
            v /= length;
    // A plane maps to clip space by the inverse transpose of the point
    // transform: as a column, c = inverse(view x projection) p.
    core::Matrix4 inverse;
    if (!invert_matrix(view * projection, inverse))
        return projection;
    float c[4];
    for (int j = 0; j < 4; ++j)
        c[j] = inverse.m[j][0] * p[0] + inverse.m[j][1] * p[1] + inverse.m[j][2] * p[2] + inverse.m[j][3] * p[3];
    if (c[3] != 0.0f) {
        const float norm = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2] + c[3] * c[3]);
        for (float& v : c)
            v /= norm;
        // The column becomes (0, 0, 0, 1) minus c, so clip z is w minus the distance and the plane
        // lies at depth 1: (0, 0, -0.6, 0.8) turns into (0, 0, 0.6, 0.2).
        if (c[3] > 0.0f) {
            c[0] = -c[0];
            c[1] = -c[1];
            c[2] = -c[2];
            c[3] = 1.0f - c[3];
        }
    }
    // The clip plane becomes the third column: clip z of a point is its
    // distance to the plane, so depth 0 lies on it.
    core::Matrix4 clip;
    for (int i = 0; i < 4; ++i)
        clip.m[i][i] = 1.0f;
    for (int i = 0; i < 4; ++i)
        clip.m[i][2] = c[i];
    // Outside its third column `clip` is the identity, so x, y and w, and with them the screen
    // positions, stay the same.
    return projection * clip;
}

}  // namespace zyn::resources
