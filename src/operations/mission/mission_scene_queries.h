#pragma once
// What the position operations ask of the running mission's scene: a clear
// segment, the mission's area, the terrain and ground heights and the ground
// below a point. Each answers false while no mission with a scene runs.

#include "core/math/vec2.h"
#include "core/math/vec3.h"

namespace zyn::operations {

// A mission with a scene is running.
[[nodiscard]] bool has_mission_scene();
// A ray cast through the scene from a to b (at most 100,000 long): true when
// it finds neither terrain nor a scene body between the points; true as well
// without a scene, which holds nothing to block it.
[[nodiscard]] bool is_segment_clear(const core::Vec3& a, const core::Vec3& b);
// The mission's scene rectangle.
bool get_mission_area(core::Vec2& min, core::Vec2& max);
// The terrain's height at (x, y).
bool get_terrain_height(float x, float y, float& height);
// The ground's height at (x, y) with objects included: the highest ground
// face there, else the terrain's height.
bool get_ground_height(float x, float y, float& height);
// The ground below the point: its height and normal ((0, 0, 1) when no
// ground face lies there).
bool find_ground_below(const core::Vec3& point, float& height, core::Vec3& normal);

}  // namespace zyn::operations
