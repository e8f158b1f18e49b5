/*
 * Resets the UI, makes the named root, then lets the frame build its shared widgets into that root
 * before a tab adds rows.
 */
#include "windows/options/options_tab_window.h"

#include "core/text/engine_string.h"
#include "ui/manager/ui_manager.h"
#include "ui/widget_container.h"
#include "ui/widget_layout.h"

namespace zyn::windows {

void OptionsTabWindow::start_options_tab(const char* root_name, int32_t own_id, int32_t rows)
{
    ui::ui_manager().reset();
    root = &ui::create_screen_root(core::EngineString(root_name), false);
    frame.create(*root, own_id, next_window, rows);
}

}  // namespace zyn::windows
