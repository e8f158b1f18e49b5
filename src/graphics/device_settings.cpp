// The graphics manager's device choice: the fullscreen and windowed searches
// over the catalogue and the presentation parameters made from the choice.

#include "config/rendering_settings.h"
#include "core/log/log.h"
#include "graphics/graphics_manager.h"
#include "graphics/render_device.h"
#include "graphics/render_thread.h"

namespace zyn::graphics {

// Both searches run whatever the first returns, because toggle_fullscreen later needs the half for
// the other mode. This method writes choice.windowed only to clear it, so a windowed start rests
// on the value already there.
void GraphicsManager::choose_device_settings()
{
    RenderThreadLock thread_lock;
    const bool fullscreen_found = find_best_fullscreen_mode();
    const bool windowed_found = find_best_windowed_mode();
    // Fullscreen is taken when asked for and found, or when it is the sole mode found: with
    // start_fullscreen false and no windowed match, the game still starts fullscreen.
    if ((start_fullscreen && fullscreen_found) || (fullscreen_found && !windowed_found))
        choice.windowed = false;
    if (!fullscreen_found && !windowed_found)
        core::fatal_error("Failed to find any compatible window mode");
}

bool GraphicsManager::find_best_windowed_mode()
{
    platform::DisplayMode current;
    RenderDevice& rd = render_device();
    // A missing graphics system or an unreadable display mode counts as no windowed match, not as
    // an error.
    if (!rd.direct3d || !platform::gfx_succeeded(rd.direct3d->get_adapter_display_mode(0, current)))
        return false;
    return find_windowed_choice(catalogue, current, choice);
}

bool GraphicsManager::find_best_fullscreen_mode()
{
    return find_fullscreen_choice(catalogue, wanted_fullscreen_mode(desktop_mode), choice);
}

// Gathers the inputs for the free function of the same name, whose leading :: keeps the call from
// finding this member again.
void GraphicsManager::build_present_params()
{
    PresentSettings present;
    present.window = m_window.get();
    present.any_post_effect = render_device().post_effect_flags != 0;
    present.multisample_type = static_cast<uint32_t>(multisample_type);
    present.force_vsync = config::settings::graphics.bForceVSync;
    ::zyn::graphics::build_present_params(choice, present, present_params, display_mode_ex);
}

}  // namespace zyn::graphics
