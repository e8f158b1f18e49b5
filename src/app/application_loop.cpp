#include "app/application_loop.h"

#include "app/application.h"
#include "app/edit_mode_reloads.h"
#include "config/application_settings.h"
#include "graphics/graphics_manager.h"
#include "resources/renderer/renderer.h"

namespace zyn::app {

ApplicationLoop& application_loop()
{
    static ApplicationLoop loop;
    return loop;
}

void ApplicationLoop::start_up() { application().start_up(); }

void ApplicationLoop::run_game_frame(float seconds)
{
    // The frame's views start from an empty queue (and the batch records
    // from the first pool): the last frame's were drawn, handed over or
    // dropped before this frame began.
    resources::renderer().clear_render_lists();
    Application& app = application();
    app.frame_time = seconds;
    app.tick();
    if (config::settings::general.bEditMode)
        run_edit_mode_reloads();
    // The close waits for the next window message, so the frame ends first.
    if (app.exit_requested) {
        graphics::graphics_manager().quit_requested = true;
        app.exit_requested = false;
    }
}

void ApplicationLoop::shut_down() { application().shut_down(); }

void ApplicationLoop::hand_character(int32_t character) { application().typed_chars.push_back(character); }

}  // namespace zyn::app
