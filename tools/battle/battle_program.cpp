#include "battle_program.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

#include "app/application.h"
#include "app/application_loop.h"
#include "app/program_wiring.h"
#include "app/win_main.h"
#include "core/log/profiler.h"
#include "core/random/crt_random.h"
#include "graphics/game_loop.h"
#include "graphics/graphics_manager.h"
#include "platform/gfx/graphics_device.h"
#include "platform/gfx/video_backend.h"
#include "platform/window/window.h"
#include "ui/window_stack/window_stack.h"
#include "windows/loading/loading_window.h"

namespace zyn::tools {

namespace {

// Any fixed number serves: one run of the runner prepares the troops as
// every other does.
constexpr uint32_t kModuleLoadSeed = 1;

// The application's game frame until the module is loaded; then the
// runner's work, and the program is asked to close.
class BattleRunnerLoop final : public graphics::GameLoop {
public:
    BattleRunnerLoop(const std::function<bool()>& work, platform::Window& window) : m_work(work), m_window(window) {}

    // The start-up seeds the C runtime sequence from the clock; the runner
    // seeds it with a number of its own instead, so that the new game of
    // module loading draws the same campaign seed, and prepares the troops
    // alike, in every run.
    void start_up() override
    {
        app::application_loop().start_up();
        core::crt_srand(kModuleLoadSeed);
    }
    void run_game_frame(float seconds) override
    {
        app::application_loop().run_game_frame(seconds);
        if (m_done || !module_loaded())
            return;
        m_done = true;
        m_succeeded = m_work();
        std::fflush(stdout);
        // Closed as the user would close it: the usual shutdown follows.
        m_window.post_message(platform::WindowMessage{platform::WindowMessageKind::close, 0, 0, 0});
    }
    void shut_down() override { app::application_loop().shut_down(); }
    void hand_character(int32_t character) override { app::application_loop().hand_character(character); }

    [[nodiscard]] bool succeeded() const { return m_done && m_succeeded; }

private:
    static bool module_loaded()
    {
        const auto* loading = dynamic_cast<const windows::LoadingWindow*>(
            ui::window_stack().window(ui::WindowId::loading));
        return loading && loading->stage() == windows::LoadStage::done;
    }

    const std::function<bool()>& m_work;
    platform::Window& m_window;
    bool m_done = false;
    bool m_succeeded = false;
};

}  // namespace

bool parse_whole_number(const char* text, long long low, long long high, long long& value)
{
    char* end = nullptr;
    errno = 0;
    value = std::strtoll(text, &end, 10);
    return end != text && *end == '\0' && errno == 0 && value >= low && value <= high;
}

int run_battle_program(const std::string& module, const std::function<bool()>& work, const char* video_backend,
                       const char* program)
{
    // No window and no sound device: the runner checks what the battle does
    // (pictures, when asked for, are drawn by the OpenGL device without a window).
    setenv("ZYN2_VIDEO", video_backend, 1);
    setenv("ZYN2_AUDIO", "silent", 1);
    app::wire_program();
    app::Application application;
    app::set_application(&application);
    platform::VideoSetup video = platform::create_video_setup();
    BattleRunnerLoop runner(work, *video.window);
    graphics::set_game_loop(&runner);
    graphics::graphics_manager().set_graphics_backend(std::move(video.graphics), std::move(video.note));
    const int exit_code = app::win_main({"--module", module, "--no-intro"}, std::move(video.window));
    core::shutdown_profiler();
    graphics::set_game_loop(nullptr);
    app::set_application(nullptr);
    if (!runner.succeeded()) {
        std::fprintf(stderr, "%s: the module was not loaded, or its work could not run\n", program);
        return 1;
    }
    return exit_code;
}

}  // namespace zyn::tools
