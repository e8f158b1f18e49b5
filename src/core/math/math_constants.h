#pragma once
// The circle's constants: in float, which the engine computes with, and in
// double for the few double-precision paths and the tools. The degree
// factors are the nearest floats to pi/180 and 180/pi (0.017453292f and
// 57.29578f); stored results and replays depend on those exact values.

#include <numbers>

namespace zyn::core {

inline constexpr float kPi = std::numbers::pi_v<float>;
inline constexpr float kTwoPi = 2.0f * kPi;
inline constexpr float kHalfPi = 0.5f * kPi;
inline constexpr float kDegreesToRadians = static_cast<float>(std::numbers::pi / 180.0);
inline constexpr float kRadiansToDegrees = static_cast<float>(180.0 / std::numbers::pi);

inline constexpr double kPiDouble = std::numbers::pi;
inline constexpr double kTwoPiDouble = 2.0 * kPiDouble;
inline constexpr double kHalfPiDouble = 0.5 * kPiDouble;
inline constexpr double kDegreesToRadiansDouble = kPiDouble / 180.0;

}  // namespace zyn::core
