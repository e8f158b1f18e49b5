/*
 * Resets the widget service, if wired in, then marks the window closed.
 */
#include "app/game_window.h"

#include "app/module_load_services.h"

void GameWindow::close_with_reset()
{
    if (WidgetServices* widgets = module_load_services().widgets)
        widgets->reset();
    closed = true;
}
