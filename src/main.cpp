// zyn2: the game executable. Wires the program's seams, builds the
// application and runs the program entry.

#include <memory>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/program_wiring.h"
#include "app/win_main.h"
#include "core/profiler.h"
#include "platform/window/window.h"

int main(int argc, char** argv)
{
    wire_program();
    Application app;
    set_application(&app);
    std::vector<std::string> arguments(argv + 1, argv + argc);
    const int exit_code = win_main(arguments, std::make_unique<platform::HeadlessWindow>());
    // A profile still being written is completed at exit.
    shutdown_profiler();
    set_application(nullptr);
    return exit_code;
}
