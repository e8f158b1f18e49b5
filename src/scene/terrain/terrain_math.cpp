#include "scene/terrain/terrain_math.h"

#include <cmath>
#include <limits>

#include "core/math/math_constants.h"

namespace zyn::scene {

namespace {

// pi / 2 in two parts, so that n * part_1 is exact for the n of small inputs.
constexpr double kHalfPiHigh = 1.5707963267341256;
constexpr double kHalfPiLow = 6.0771005065061922e-11;
constexpr double kLn2 = 0.6931471805599453;
constexpr double kSqrtHalf = 0.7071067811865476;
constexpr double kReciprocals[] = {0.0,      1.0,      1.0 / 2,  1.0 / 3,  1.0 / 4,  1.0 / 5,  1.0 / 6,  1.0 / 7,
                                   1.0 / 8,  1.0 / 9,  1.0 / 10, 1.0 / 11, 1.0 / 12, 1.0 / 13, 1.0 / 14, 1.0 / 15,
                                   1.0 / 16, 1.0 / 17, 1.0 / 18, 1.0 / 19, 1.0 / 20, 1.0 / 21, 1.0 / 22, 1.0 / 23,
                                   1.0 / 24, 1.0 / 25, 1.0 / 26, 1.0 / 27, 1.0 / 28, 1.0 / 29};

// Taylor coefficients (-1)^k / (2k + 1)! and (-1)^k / (2k)!, k = 1..8: on
// |r| <= pi / 4 the first term left out is below 1e-16 of the result.
constexpr double kSin[] = {-1.0 / 6,
                           1.0 / 120,
                           -1.0 / 5040,
                           1.0 / 362880,
                           -1.0 / 39916800,
                           1.0 / 6227020800.0,
                           -1.0 / 1307674368000.0,
                           1.0 / 355687428096000.0};
constexpr double kCos[] = {-1.0 / 2,       1.0 / 24,          -1.0 / 720,           1.0 / 40320,
                           -1.0 / 3628800, 1.0 / 479001600.0, -1.0 / 87178291200.0, 1.0 / 20922789888000.0};

// Horner's rule on r^2 from the highest term down.
double series(const double (&coefficients)[8], double r2)
{
    double sum = 0.0;
    for (int k = 7; k >= 0; --k)
        sum = (sum + coefficients[k]) * r2;
    return sum;
}

double sin_near_zero(double r) { return r + r * series(kSin, r * r); }
double cos_near_zero(double r) { return 1.0 + series(kCos, r * r); }

// x = n * pi / 2 + r with |r| <= pi / 4; the quadrant n mod 4.
double reduce(double x, int& quadrant)
{
    const double n = std::nearbyint(x / core::kHalfPiDouble);
    quadrant = static_cast<int>(static_cast<long long>(n) & 3);
    return (x - n * kHalfPiHigh) - n * kHalfPiLow;
}

}  // namespace

float stable_sin(float x)
{
    int quadrant = 0;
    const double r = reduce(x, quadrant);
    switch (quadrant) {
    case 0:
        return static_cast<float>(sin_near_zero(r));
    case 1:
        return static_cast<float>(cos_near_zero(r));
    case 2:
        return static_cast<float>(-sin_near_zero(r));
    default:
        return static_cast<float>(-cos_near_zero(r));
    }
}

float stable_cos(float x)
{
    int quadrant = 0;
    const double r = reduce(x, quadrant);
    switch (quadrant) {
    case 0:
        return static_cast<float>(cos_near_zero(r));
    case 1:
        return static_cast<float>(-sin_near_zero(r));
    case 2:
        return static_cast<float>(-cos_near_zero(r));
    default:
        return static_cast<float>(sin_near_zero(r));
    }
}

float stable_exp2(float x)
{
    const double whole = std::floor(static_cast<double>(x));
    const double t = (static_cast<double>(x) - whole) * kLn2;  // in [0, ln 2)
    // Taylor series of e^t from the highest term down: 1 + t (1 + t/2 (1 + t/3 (...))).
    double sum = 1.0;
    for (int k = 17; k >= 1; --k)
        sum = 1.0 + t * sum * kReciprocals[k];
    return static_cast<float>(std::ldexp(sum, static_cast<int>(whole)));
}

float stable_log(float x)
{
    if (!(x > 0.0f))
        return x == 0.0f ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::quiet_NaN();
    int exponent = 0;
    double m = std::frexp(static_cast<double>(x), &exponent);  // m in [0.5, 1)
    if (m < kSqrtHalf) {
        m *= 2.0;
        --exponent;
    }
    // log m = 2 atanh(s), s = (m - 1) / (m + 1), |s| <= 0.172.
    const double s = (m - 1.0) / (m + 1.0);
    const double s2 = s * s;
    double sum = 0.0;
    for (int k = 29; k >= 3; k -= 2)
        sum = (sum + kReciprocals[k]) * s2;
    return static_cast<float>(2.0 * s * (1.0 + sum) + static_cast<double>(exponent) * kLn2);
}

}  // namespace zyn::scene
