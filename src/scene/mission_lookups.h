#pragma once
// Small tests the mission's set-up and hit resolution share: angles wrapped
// into range, which ammunition fits which weapon, and whether two direction
// codes of an attack and a defence match.

#include <cstdint>

namespace zyn::scene {

// Into [0, 2π): x mod 2π for x above 2π, 2π − ((−x) mod 2π) below 0.
[[nodiscard]] float wrap_angle_positive(float x);
// Into [−π, π] by whole turns.
[[nodiscard]] float wrap_angle_repeated(float x);
// One turn back when above π, one forward when below −π.
[[nodiscard]] float wrap_angle_once(float x);
// Arrows fit bows, bolts crossbows, bullets the firearms (item types).
[[nodiscard]] bool is_ammo_for_weapon(int32_t ammo_type, int32_t weapon_type);
// Whether direction code a answers b: 5 answers everything; codes 1 and 2
// answer each other, 3 answers 3; any other b only a 0 with a 0.
[[nodiscard]] bool directions_match(int32_t a, int32_t b);

}  // namespace zyn::scene
