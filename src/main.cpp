// zyn2: the game executable. Wires the program's seams, builds the
// application and runs the program entry.

#include <memory>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/program_wiring.h"
#include "app/win_main.h"
#include "core/log/profiler.h"
#include "graphics/graphics_manager.h"
#include "platform/gfx/graphics_device.h"
#include "platform/gfx/video_backend.h"
#include "platform/window/window.h"

int main(int argc, char** argv)
{
    zyn::app::wire_program();
    zyn::app::Application app;
    zyn::app::set_application(&app);
    std::vector<std::string> arguments(argv + 1, argv + argc);
    // The window and the device: a real window where a display is, offscreen
    // pictures through EGL where none is, else the headless pair.
    zyn::platform::VideoSetup video = zyn::platform::create_video_setup();
    zyn::graphics::graphics_manager().set_graphics_backend(std::move(video.graphics), std::move(video.note));
    const int exit_code = zyn::app::win_main(arguments, std::move(video.window));
    // A profile still being written when the program ends another way is
    // completed at exit.
    zyn::core::shutdown_profiler();
    zyn::app::set_application(nullptr);
    return exit_code;
}
