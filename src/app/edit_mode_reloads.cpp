/*
 * Turns key chords, read from the shared input state, into reloads while the game runs. One chain
 * of tests runs at most one reload per call and leaves its text for the message at the end. Data
 * reloads run in the calling thread, while effect reloads may be queued for the render thread.
 */
#include "app/edit_mode_reloads.h"

#include <cstdint>

#include "core/text/engine_string.h"
#include "extension/lua/lua_runtime.h"
#include "graphics/render_thread.h"
#include "input/input_state.h"
#include "ui/manager/ui_manager.h"
#include "windows/loading/module_data_loading.h"

namespace zyn::app {

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;

// Keyboard codes the reloads read.
constexpr int32_t kKeyF = 0x21;
constexpr int32_t kKeyM = 0x32;
constexpr int32_t kKeyLeftControl = 0x1D;
constexpr int32_t kKeyRightControl = 0x9D;
constexpr int32_t kKeyLeftShift = 0x2A;
constexpr int32_t kKeyRightShift = 0x36;

// The effect recompile: the main effect, its techniques and the post effects.
constexpr int32_t kEffectReloadCalls[] = {graphics::kRenderCallLoadMainEffect,
                                          graphics::kRenderCallResolveShaderTechniques,
                                          graphics::kRenderCallLoadPostEffects};

}  // namespace

void run_edit_mode_reloads()
{
    const input::InputState& input = input::input_state();
    const bool control = input.is_key_down(kKeyLeftControl) || input.is_key_down(kKeyRightControl);
    const bool shift = input.is_key_down(kKeyLeftShift) || input.is_key_down(kKeyRightShift);
    const char* shown = nullptr;
    // The modifiers may be held, but the letter must go down in this frame, so holding the chord
    // does not repeat the reload.
    if (control && input.is_key_pressed(kKeyF)) {
        // The render thread owns the device while it runs; without it the
        // calls run here and now.
        for (const int32_t kind : kEffectReloadCalls) {
            if (graphics::render_thread_mode()) {
                graphics::queue_render_call(kind);
            } else {
                graphics::RenderCall call;
                call.kind = kind;
                graphics::execute_render_call(call);
            }
        }
        // On the queued path the text is chosen once the calls are handed over, which may be
        // before they have run.
        shown = "Effect file recompiled.";
    } else if (control && shift && input.is_key_pressed(kKeyM)) {
        // The Shift chord has to be tested before plain Control+M, whose test ignores Shift and
        // would otherwise catch this one too.
        windows::module_data_loading().reload_actions();
        shown = "Animation data restored.";
    } else if (control && input.is_key_pressed(kKeyM)) {
        // Engine data comes first, then module data, and the Lua state is created last, when both
        // are already reloaded.
        windows::module_data_loading().load_engine_data();
        windows::module_data_loading().load_module_data();
        extension::create_lua_state();
        shown = "Module data restored.";
    }
    // Without a matching chord the pointer is still null and no message appears.
    if (shown)
        ui::ui_manager().display_message(core::EngineString(shown), kWhite);
}

}  // namespace zyn::app
