// The on-screen message lines: short coloured notifications that slide in
// at the configured position, fade and stay in the log the game log window
// shows; lines deferred until a game screen flushes them; and the log's
// on-screen warnings and errors.

#include <algorithm>
#include <cmath>

#include "config/application_settings.h"
#include "core/text/language_table.h"
#include "resources/meshes/mesh.h"
#include "resources/meshes/meta_mesh.h"
#include "resources/renderer/render_view.h"
#include "resources/resource_manager.h"
#include "ui/manager/ui_manager.h"
#include "ui/text/ui_font.h"

namespace zyn::ui {

namespace {

constexpr float kMessageBaseline = -0.03f;
const core::Vec2 kMessageCharSize{0.017f, 0.017f};
constexpr float kMessageLeft = 0.02f;
constexpr float kMessageRight = 0.8f;
constexpr float kMessageDepth = 0.3f;
constexpr float kMessageLifetime = 10.0f;    // seconds after which a line is gone
constexpr float kMessageDisplayTime = 6.0f;  // seconds a line stays whole among the newest
constexpr float kLateLineFactor = 0.6f;      // lines beyond the configured count fade sooner
constexpr uint32_t kNoTint = 0xFFFFFFFF;
constexpr uint32_t kOpaqueBlack = 0xFF000000;
constexpr uint32_t kGreyStep = 0x010101;

}  // namespace

void UiManager::display_message(const core::EngineString& message, uint32_t argb)
{
    if (!messages_enabled)
        return;
    const core::EngineString text = message.strip_tags_except_images();
    while (static_cast<int32_t>(message_log.size()) >= kMaxMessageLogEntries)
        message_log.pop_front();
    // A long line is shown as two at its last blank before the limit.
    const int32_t length = text.get_length();
    if (length > kMaxMessageBytes) {
        int32_t blank = -1;
        for (int32_t p = 1; p < kMaxMessageBytes; ++p) {
            if (text.c_str()[p] == ' ')
                blank = p;
        }
        if (blank > 0) {
            display_message(text.substring(0, blank), argb);
            display_message(text.substring(blank + 1, length), argb);
            return;
        }
    }
    show_message_line(text, argb);
    message_log.push_back(core::EngineString::format("<c=%d>%s", static_cast<int32_t>(argb), text.c_str()));
}

void UiManager::show_message_line(const core::EngineString& line, uint32_t argb)
{
    const zyn::ui::UiFont* font = zyn::ui::message_font();
    if (!font || !zyn::ui::main_font())
        return;
    message_head = (message_head + kMessageSlots - 1) % kMessageSlots;
    MessageSlot& slot = message_slots[message_head];
    if (!slot.text)
        slot.text = std::make_unique<resources::MetaMesh>();
    if (!slot.background)
        slot.background = std::make_unique<resources::Mesh>();
    core::Vec2 extent;
    font->layout_message_text(kMessageBaseline, extent, line, kMessageCharSize, *slot.text, kMessageLeft, kMessageRight,
                              kMessageDepth);
    resources::Mesh* text_mesh = slot.text->get_mesh(0, 0);
    slot.background->clear_geometry();
    float height = 0.0f;
    if (text_mesh) {
        (void)slot.background->append_mesh(*text_mesh, core::Position(), -1, kNoTint, false);
        core::Vec3 min, max;
        text_mesh->get_bounding_box(min, max);
        height = min.y <= max.y ? max.y - min.y : 0.0f;
        text_mesh->set_material(resources::resource_manager().get_ui_font_material());
    }
    slot.background->set_material(resources::resource_manager().get_ui_font_background_material());
    slot.color = argb;
    slot.age = 0.0f;
    slot.height = height;
    message_scroll += height;
}

void show_ui_screen_message(const core::EngineString& text, uint32_t argb)
{
    UiManager& ui = ui_manager();
    if (ui.defer_messages)
        ui.queue_message(text, argb);
    else
        ui.display_message(text, argb);
}

void UiManager::reset_script_points()
{
    script_point_1 = kScriptPoint1;
    script_point_2 = kScriptPoint2;
    script_flag = false;
}

void UiManager::queue_message(const core::EngineString& text, uint32_t argb)
{
    if (!messages_enabled || m_queued_count >= kQueuedMessageSlots)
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

void UiManager::reset_messages()
{
    for (MessageSlot& slot : message_slots) {
        slot.age = 1e6f;
        slot.height = 0.1f;
        if (slot.text)
            slot.text->clear();
        if (slot.background)
            slot.background->clear_geometry();
    }
    message_scroll = 0.0f;
    message_head = 0;
}

// The newest line lowest, older ones stacked above it; each line stays whole
// for its display time and then fades, its background from black toward
// white as its text's alpha drops.
void UiManager::draw_messages(float depth, resources::RenderView& view)
{
    const core::Vec2 base = config::settings::messages.vNotificationMessagesPosition;
    const float x = base.x;
    float y = base.y - (config::settings::messages.bFixNotificationMessages ? 0.0f : message_scroll);
    const int32_t kept = config::settings::messages.iMaxNumNotificationMessages;
    for (int32_t i = 0; i < kMessageSlots; ++i) {
        MessageSlot& slot = message_slots[(message_head + i) % kMessageSlots];
        if (slot.age >= kMessageLifetime || !slot.text)
            continue;
        y += slot.height;
        float lifetime = kMessageDisplayTime;
        if (i > kept) {
            const float left = kMessageLifetime - static_cast<float>(i - kept);
            lifetime = left < 1.0f ? kLateLineFactor : left * kLateLineFactor;
        }
        const float faded = std::max(slot.age - lifetime, 0.0f);
        int32_t alpha = static_cast<int32_t>((1.0f - faded / lifetime) * 256.0f);
        alpha = alpha < 0 ? 0 : (alpha >= 255 ? 254 : alpha);
        const uint32_t a = static_cast<uint32_t>(alpha);
        const uint32_t grey = std::min<uint32_t>((2 * (255 - a)) / 3, 254);
        const uint32_t background_color = a == 0 ? kNoTint : kOpaqueBlack + grey * kGreyStep;
        slot.text->set_color(a << 24 | 0xFFFFFF);
        if (resources::Mesh* text_mesh = slot.text->get_mesh(0, 0))
            text_mesh->set_color((slot.color & 0xFFFFFF) | a << 24);
        if (slot.background)
            slot.background->set_color(background_color);

        core::Position frame;
        frame.origin = core::Vec4{x, y, depth, 1.0f};
        // The view draws in the order queued: the background goes first, behind the text at the same depth.
        if (slot.background)
            slot.background->submit_to_view(view, frame);
        if ((view.visibility_mask & slot.text->visibility_mask()) != 0) {
            const int32_t level = std::clamp(slot.text->current_lod, 0, resources::kMetaMeshLevels - 1);
            for (resources::Mesh* mesh : slot.text->lod_lists[static_cast<size_t>(level)])
                mesh->submit_to_view(view, frame);
        }
    }
}

}  // namespace zyn::ui
