// The UI manager's part of each frame and of the device: messages on screen,
// the cursor flag, the screen size and aspect, the input-method composition.

#include "config/rendering_settings.h"
#include "core/engine_string.h"
#include "core/language_table.h"
#include "core/log.h"
#include "graphics/render_device.h"
#include "ui/ui_manager.h"

// Message lines on screen are not built yet: a message goes to the log.
void UiManager::display_message(const EngineString& text, uint32_t argb) { log_message("%s", text.c_str()); }

// The message lines on screen are not built yet, and the front-end that
// shows a warning or error has logged it already: nothing more to do.
void show_ui_screen_message(const EngineString& text, uint32_t argb)
{
    (void)text;
    (void)argb;
}

void UiManager::queue_message(const EngineString& text, uint32_t argb)
{
    if (!m_message_queue_enabled || m_queued_count >= kQueuedMessageSlots)
        return;
    QueuedMessage& slot = m_queued[(m_queued_head + m_queued_count) % kQueuedMessageSlots];
    slot.text = text;
    slot.argb = argb;
    ++m_queued_count;
}

void UiManager::flush_queued_messages()
{
    while (m_queued_count > 0) {
        const QueuedMessage line = m_queued[m_queued_head];
        m_queued_head = (m_queued_head + 1) % kQueuedMessageSlots;
        --m_queued_count;
        display_message(line.text, line.argb);
    }
}

// A key the table lacks shows as its miss marker, so the gap is seen on screen.
void UiManager::display_localized_message(const char* key, uint32_t argb)
{
    display_message(localize(EngineString(key)), argb);
}

void UiManager::set_cursor_visible(bool visible)
{
    m_cursor_visible = visible;
    if (platform::GraphicsDevice* device = render_device().device.get())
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

// The cursor texture is not built yet: only the visibility is applied.
void UiManager::load_mouse_cursor() { set_cursor_visible(m_cursor_visible); }

void UiManager::set_screen_size(int32_t width, int32_t height)
{
    m_screen_width = width;
    m_screen_height = height;
}

void UiManager::set_aspect_values(float sqrt_aspect, float inverse_sqrt_aspect, float aspect_over_0_75)
{
    m_aspect_values[0] = sqrt_aspect;
    m_aspect_values[1] = inverse_sqrt_aspect;
    m_aspect_values[2] = aspect_over_0_75;
}

bool UiManager::auto_adjust_aspect() const { return settings::graphics.bAutoAdjustAspectRatio; }
