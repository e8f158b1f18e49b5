// The UI manager's part of the device: the cursor flag, the screen size and
// aspect and the input-method composition.

#include "graphics/render_device.h"
#include "ui/manager/ui_manager.h"

namespace zyn::ui {

void UiManager::set_cursor_visible(bool visible)
{
    m_cursor_visible = visible;
    if (platform::GraphicsDevice* device = graphics::render_device().device.get())
        device->show_cursor(visible);
}

void UiManager::set_composition(const char16_t* text, int32_t count)
{
    constexpr int32_t kCapacity = kCompositionBytes / 2 - 1;
    const int32_t kept = text ? (count < kCapacity ? count : kCapacity) : 0;
    for (int32_t i = 0; i < kept; ++i)
        m_composition[i] = text[i];
    m_composition[kept] = 0;
}

// The device has no cursor picture of the game's: the desktop's cursor
// stays, and only its visibility is applied.
void UiManager::load_mouse_cursor() { set_cursor_visible(m_cursor_visible); }

void UiManager::set_screen_size(int32_t width, int32_t height)
{
    client_size[0] = width;
    client_size[1] = height;
}

void UiManager::set_aspect_values(float sqrt_aspect, float inverse_sqrt_aspect, float aspect_over_0_75)
{
    root_aspect = sqrt_aspect;
    inverse_root_aspect = inverse_sqrt_aspect;
    aspect_ratio_value = aspect_over_0_75;
}

}  // namespace zyn::ui
