#pragma once
// What the system operations ask of the game windows, which are built above
// the extension library: whether the in-battle window's aim marker met a
// point in this frame, and the mouse ray of the map window's view. The
// windows library answers through this seam; without it no window answers
// (the marker is never valid and there is no ray).

#include "core/math/vec3.h"
#include "core/seam.h"

namespace zyn::extension {

class ScriptWindowQueries {
public:
    virtual ~ScriptWindowQueries() = default;
    // The in-battle window's aim ray reached a point nearer than its marker's
    // hiding distance in this frame.
    [[nodiscard]] virtual bool battle_aim_marker_valid() { return false; }
    // The map view's ray under the mouse, from the eye outwards; false
    // without a map view.
    virtual bool map_mouse_ray(core::Vec3& start, core::Vec3& end)
    {
        (void)start, (void)end;
        return false;
    }
};

core::Seam<ScriptWindowQueries>& script_window_queries_seam();
ScriptWindowQueries& script_window_queries();
void set_script_window_queries(ScriptWindowQueries* queries);  // null restores the default

}  // namespace zyn::extension
