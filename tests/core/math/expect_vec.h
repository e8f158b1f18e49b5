#pragma once
// Near-equality checks of vectors and rows for the math tests.

#include <gtest/gtest.h>

#include "core/math/vec3.h"
#include "core/math/vec4.h"

namespace zyn::core {

inline void expect_vec3_near(const Vec3& actual, const Vec3& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

inline void expect_row_near(const Vec4& actual, const Vec3& expected, float tolerance = 1e-5f)
{
    expect_vec3_near(actual.to_vec3(), expected, tolerance);
}

}  // namespace zyn::core
