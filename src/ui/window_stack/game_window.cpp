#include "windows/game_window.h"

#include "ui/manager/ui_widgets.h"

namespace zyn::windows {

void GameWindow::close_with_reset()
{
    ui::ui_widgets().reset();
    closed = true;
}

}  // namespace zyn::windows
