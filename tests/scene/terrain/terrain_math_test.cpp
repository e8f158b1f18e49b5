#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "scene/terrain/terrain_math.h"

namespace zyn::scene {

namespace {

// Distance in units of the last place between two finite floats of one sign.
int32_t ulps_apart(float a, float b)
{
    if (a == b)
        return 0;
    int32_t ia = 0;
    int32_t ib = 0;
    std::memcpy(&ia, &a, 4);
    std::memcpy(&ib, &b, 4);
    return std::abs(ia - ib);
}

// The C library's results are not the same on every processor, but they are
// within a unit of the last place of the true value, and so are these.
TEST(TerrainMathTest, StableFunctionsAgreeWithTheLibraryToTheLastPlace)
{
    struct Case {
        const char* what;
        float (*stable)(float);
        double (*reference)(double);
        float from;
        float to;
    };
    const Case cases[] = {
        {"cos", &stable_cos, [](double x) { return std::cos(x); }, -10.0f, 10.0f},
        {"sin", &stable_sin, [](double x) { return std::sin(x); }, -10.0f, 10.0f},
        {"exp2", &stable_exp2, [](double x) { return std::exp2(x); }, -20.0f, 20.0f},
        {"log", &stable_log, [](double x) { return std::log(x); }, 1e-3f, 1e6f},
    };
    for (const Case& c : cases) {
        int32_t worst = 0;
        for (int i = 0; i <= 200000; ++i) {
            const float x = c.from + (c.to - c.from) * static_cast<float>(i) / 200000.0f;
            const float expected = static_cast<float>(c.reference(x));
            if (std::fabs(expected) < 1e-6f)
                continue;  // near a zero the last place of the result is not meaningful
            worst = std::max(worst, ulps_apart(c.stable(x), expected));
        }
        EXPECT_LE(worst, 1) << c.what;
    }
    EXPECT_EQ(stable_cos(0.0f), 1.0f);
    EXPECT_EQ(stable_sin(0.0f), 0.0f);
    EXPECT_EQ(stable_exp2(3.0f), 8.0f);
    EXPECT_EQ(stable_log(1.0f), 0.0f);
    EXPECT_EQ(stable_log(0.0f), -INFINITY);
    EXPECT_TRUE(std::isnan(stable_log(-1.0f)));
    // ln 2 x 1.442695 rounds to exactly 1 in float: two octave levels of hills, not one.
    EXPECT_EQ(static_cast<int32_t>(stable_log(2.0f) * 1.442695f), 1);
}

}  // namespace

}  // namespace zyn::scene
