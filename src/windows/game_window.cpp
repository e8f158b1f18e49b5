/*
 * Resets the shared widgets before marking the window closed.
 */
#include "windows/game_window.h"

#include "ui/ui_widgets.h"

void GameWindow::close_with_reset()
{
    ui_widgets().reset();
    closed = true;
}
