/*
 * Resets the UI's widgets, then merely flags the window as closed.
 */
#include "ui/window_stack/game_window.h"

#include "ui/manager/ui_widgets.h"

namespace zyn::ui {

void GameWindow::close_with_reset()
{
    ui_widgets().reset();
    closed = true;
}

}  // namespace zyn::ui
