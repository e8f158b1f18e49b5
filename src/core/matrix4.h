#pragma once
// A 4x4 float matrix in row-major order, as the renderer takes it: a point
// p maps as the row vector (p, 1) times the matrix.

struct Matrix4 {
    float m[4][4] = {};
};
