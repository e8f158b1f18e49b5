// The seams of the graphics library, each with its default object. They are
// made while the program starts, so all_seams() lists them from main on.

#include "core/log/log.h"
#include "core/seam.h"
#include "core/text/engine_string.h"
#include "graphics/frame_queries.h"
#include "graphics/game_loop.h"
#include "graphics/renderer_hooks.h"
#include "graphics/screen_ui.h"

namespace zyn::graphics {

void ScriptErrorSink::report_script_error(const core::EngineString& text)
{
    core::log_script_error("%s", text.c_str());
}

core::Seam<GameLoop>& game_loop_seam()
{
    static GameLoop no_game;
    static core::Seam<GameLoop> seam("graphics: game loop", no_game);
    return seam;
}
GameLoop& game_loop() { return game_loop_seam().get(); }
void set_game_loop(GameLoop* loop) { game_loop_seam().set(loop); }

core::Seam<RendererHooks>& renderer_hooks_seam()
{
    static RendererHooks no_renderer;
    static core::Seam<RendererHooks> seam("graphics: renderer", no_renderer);
    return seam;
}
RendererHooks& renderer_hooks() { return renderer_hooks_seam().get(); }
void set_renderer_hooks(RendererHooks* hooks) { renderer_hooks_seam().set(hooks); }

core::Seam<ScreenUi>& screen_ui_seam()
{
    static ScreenUi no_ui;
    static core::Seam<ScreenUi> seam("graphics: screen UI", no_ui);
    return seam;
}
ScreenUi& screen_ui() { return screen_ui_seam().get(); }
void set_screen_ui(ScreenUi* ui) { screen_ui_seam().set(ui); }

core::Seam<ScriptErrorSink>& script_error_sink_seam()
{
    static ScriptErrorSink log_only;
    static core::Seam<ScriptErrorSink> seam("graphics: script errors", log_only);
    return seam;
}
ScriptErrorSink& script_error_sink() { return script_error_sink_seam().get(); }
void set_script_error_sink(ScriptErrorSink* sink) { script_error_sink_seam().set(sink); }

namespace {

// Made now, so all_seams() lists them before any caller reaches them.
[[maybe_unused]] const bool g_seams_made = (game_loop_seam(), renderer_hooks_seam(), screen_ui_seam(),
                                            script_error_sink_seam(), true);

}  // namespace

}  // namespace zyn::graphics
