/*
 * Answers small rule questions with pure functions that keep no state, so they can be called in
 * any order.
 */
#include "scene/mission_lookups.h"

#include <cmath>

#include "core/math/math_constants.h"

namespace zyn::scene {

namespace {

using core::kPi;
using core::kTwoPi;

}  // namespace

float wrap_angle_positive(float x)
{
    if (x > kTwoPi)
        return std::fmod(x, kTwoPi);
    if (x < 0.0f)
        return kTwoPi - std::fmod(-x, kTwoPi);
    return x;
}

float wrap_angle_repeated(float x)
{
    // An infinite x would never leave the loops below.
    if (!std::isfinite(x))
        return x;  // no number of turns brings it into range
    while (x > kPi)
        x -= kTwoPi;
    while (x < -kPi)
        x += kTwoPi;
    return x;
}

// Lands in range only for x within three half turns of zero: 2.5π becomes 0.5π, but 5π becomes 3π.
float wrap_angle_once(float x)
{
    if (x > kPi)
        return x - kTwoPi;
    if (x < -kPi)
        return x + kTwoPi;
    return x;
}

bool is_ammo_for_weapon(int32_t ammo_type, int32_t weapon_type)
{
    switch (ammo_type) {
    case 5:
        return weapon_type == 8;
    case 6:
        return weapon_type == 9;
    case 18:
        return weapon_type == 16 || weapon_type == 17;
    default:
        return false;
    }
}

// Not symmetric: a = 5 matches every b, while b = 5 is matched only by a = 5.
bool directions_match(int32_t a, int32_t b)
{
    if (a == 5)
        return true;
    switch (b) {
    case 1:
        return a == 2;
    case 2:
        return a == 1;
    case 3:
        return a == 3;
    default:
        return a == 0 && b == 0;
    }
}

}  // namespace zyn::scene
