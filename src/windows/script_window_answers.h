#pragma once
// What the system operations of module scripts read of the screens: the
// in-battle window's aim marker of this frame and the map view's mouse ray.

#include "extension/system/script_window_queries.h"

namespace zyn::windows {

class ScriptWindowAnswers final : public extension::ScriptWindowQueries {
public:
    [[nodiscard]] bool battle_aim_marker_valid() override;
    bool map_mouse_ray(core::Vec3& start, core::Vec3& end) override;
};

ScriptWindowAnswers& script_window_answers();

}  // namespace zyn::windows
