#pragma once
// A 4x4 float matrix in row-major order, as the renderer takes it: a point
// p maps as the row vector (p, 1) times the matrix.

namespace zyn::core {

struct Matrix4 {
    float m[4][4] = {};
    [[nodiscard]] const float* data() const { return &m[0][0]; }
};

// a then b: a point maps through a first.
[[nodiscard]] inline Matrix4 operator*(const Matrix4& a, const Matrix4& b)
{
    Matrix4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    return r;
}

[[nodiscard]] inline Matrix4 transposed(const Matrix4& a)
{
    Matrix4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a.m[j][i];
    return r;
}

}  // namespace zyn::core
