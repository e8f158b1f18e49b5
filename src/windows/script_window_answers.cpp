/*
 * Answers script queries by looking up the battle and map windows at the moment of the call,
 * through one shared object.
 */
#include "windows/script_window_answers.h"

#include "ui/widgets/scene_view_widget.h"
#include "ui/window_stack/window_stack.h"
#include "windows/battle/tactical_window.h"
#include "windows/map/map_window.h"

namespace zyn::windows {

bool ScriptWindowAnswers::battle_aim_marker_valid()
{
    const TacticalWindow* battle = get_tactical_window();
    return battle != nullptr && battle->view.order_flag_aimed;
}

bool ScriptWindowAnswers::map_mouse_ray(core::Vec3& start, core::Vec3& end)
{
    // The cast also gives null for a window of another type; on false, start and end are left as
    // the caller set them.
    const auto* map = dynamic_cast<const MapWindow*>(ui::window_stack().window(ui::WindowId::campaign_map));
    if (map == nullptr || map->view == nullptr)
        return false;
    map->view->get_mouse_ray(start, end);
    return true;
}

ScriptWindowAnswers& script_window_answers()
{
    static ScriptWindowAnswers answers;
    return answers;
}

}  // namespace zyn::windows
