// The UI manager's frame: the buffered mouse of the input layer turned into
// widget input (moves, presses with their double clicks, releases, the
// wheel), typed characters to the focus widget, the input method switched
// with the text boxes' focus, then every top-level widget's update.

#include <algorithm>

#include "graphics/graphics_manager.h"
#include "input/input_state.h"
#include "platform/window/window.h"
#include "ui/manager/ui_manager.h"
#include "ui/widget.h"

namespace zyn::ui {

namespace {

constexpr float kEdgeLow = 0.01f;  // the mouse is at the left or bottom edge
constexpr float kEdgeRightX = 0.99f;
constexpr float kEdgeTopY = 0.74f;
constexpr int32_t kScrollBarKind = 15;
constexpr uint8_t kButtonPressedBit = 0x80;
constexpr int32_t kHighSurrogateFirst = 0xD800, kLowSurrogateFirst = 0xDC00, kSurrogateEnd = 0xE000;
constexpr int32_t kSupplementaryFirst = 0x10000;
constexpr int32_t kSurrogateBits = 10;
constexpr int32_t kMaxReacquireTries = 8;  // the device answers "lost" only while another program holds it

constexpr uint32_t kPressFlags[UiManager::kButtonCount] = {kInputLeftPress, kInputRightPress, kInputMiddlePress};
constexpr uint32_t kReleaseFlags[UiManager::kButtonCount] = {kInputLeftRelease, kInputRightRelease,
                                                             kInputMiddleRelease};
constexpr uint32_t kDoubleClickFlags[UiManager::kButtonCount] = {kInputLeftDoubleClick, kInputRightDoubleClick,
                                                                 kInputMiddleDoubleClick};

}  // namespace

void UiManager::dispatch_input(uint32_t flags)
{
    if (Widget* focused = focus) {
        focused->on_input(flags);
        if (focus == focused)
            return;
    }
    if (Widget* top = topmost())
        top->on_input(flags);
}

void UiManager::dispatch_mouse_move()
{
    if (focus && focus->get_kind() == kScrollBarKind)
        dispatch_input(kInputMouseMove);
    else if (Widget* top = topmost())
        top->on_input(kInputMouseMove);
}

// Movement against an edge the mouse rests at: the last frame's counts
// toward it (y positive upward, as screen space) add up while it stays
// there; movement away from the edge keeps the total; anything else (no
// movement, or the mouse away from the edges) ends it.
void UiManager::update_edge_push()
{
    edge_push = core::Vec2();
    const float dx = static_cast<float>(m_last_motion[0]), dy = static_cast<float>(m_last_motion[1]);
    const bool left = mouse_position.x <= kEdgeLow, right = mouse_position.x >= kEdgeRightX;
    if ((left && dx < 0.0f) || (right && dx > 0.0f)) {
        edge_push.x = dx;
        edge_push_total.x += dx;
    } else if (!((left && dx > 0.0f) || (right && dx < 0.0f))) {
        edge_push_total.x = 0.0f;
    }
    // The device's y counts run downward.
    const bool bottom = mouse_position.y <= kEdgeLow, top = mouse_position.y >= kEdgeTopY;
    if ((bottom && dy > 0.0f) || (top && dy < 0.0f)) {
        edge_push.y = -dy;
        edge_push_total.y -= dy;
    } else if (!((bottom && dy < 0.0f) || (top && dy > 0.0f))) {
        edge_push_total.y = 0.0f;
    }
}

// A device lost to another program is acquired again and read once more;
// if that fails too, the frame has no buffered events.
void UiManager::read_mouse_records()
{
    m_mouse_records.clear();
    platform::MouseDevice* mouse = input::input_state().mouse.get();
    if (!mouse)
        return;
    if (platform::input_succeeded(mouse->get_buffered_events(m_mouse_records, kMaxMouseRecords)))
        return;
    platform::InputResult acquired = mouse->acquire();
    for (int32_t tries = 1; acquired == platform::InputResult::input_lost && tries < kMaxReacquireTries; ++tries)
        acquired = mouse->acquire();
    m_mouse_records.clear();
    if (platform::input_succeeded(acquired) &&
        !platform::input_succeeded(mouse->get_buffered_events(m_mouse_records, kMaxMouseRecords)))
        m_mouse_records.clear();
}

void UiManager::process_mouse_records()
{
    wheel_delta = 0;
    stop_input = false;
    int32_t frame_motion[2] = {0, 0};
    int32_t collected[2] = {0, 0};  // since the last dispatched move
    bool moved = false;
    for (const platform::MouseEvent& record : m_mouse_records) {
        if (stop_input)
            break;
        switch (record.kind) {
        case platform::MouseEventKind::x_motion:
            frame_motion[0] += record.data;
            collected[0] += record.data;
            moved = true;
            break;
        case platform::MouseEventKind::y_motion:
            frame_motion[1] += record.data;
            collected[1] += record.data;
            moved = true;
            break;
        case platform::MouseEventKind::wheel:
            wheel_delta += record.data;
            break;
        case platform::MouseEventKind::button: {
            if (record.button < 0 || record.button >= kButtonCount)
                break;
            if (moved) {
                dispatch_mouse_move();
                collected[0] = collected[1] = 0;
                moved = false;
            }
            const int32_t b = record.button;
            if (record.data & kButtonPressedBit) {
                dispatch_input(kPressFlags[b]);
                // Not restarted on a double click: a third quick press is another one.
                if (button_timers[b].get_elapsed_seconds() >= kDoubleClickSeconds)
                    button_timers[b].reset();
                else
                    dispatch_input(kDoubleClickFlags[b]);
            } else {
                dispatch_input(kReleaseFlags[b]);
            }
            break;
        }
        }
    }
    m_last_motion[0] = frame_motion[0];
    m_last_motion[1] = frame_motion[1];
    input::InputState& input = input::input_state();
    input.buffered_mouse_dx = frame_motion[0];
    input.buffered_mouse_dy = frame_motion[1];
    if (!stop_input && moved)
        dispatch_mouse_move();
}

void UiManager::hand_character(int32_t character)
{
    if (character <= 0)
        return;
    const bool low_half = character >= kLowSurrogateFirst && character < kSurrogateEnd;
    if (low_half && !typed_chars.empty() && typed_chars.back() >= kHighSurrogateFirst &&
        typed_chars.back() < kLowSurrogateFirst) {
        typed_chars.back() = kSupplementaryFirst + ((typed_chars.back() - kHighSurrogateFirst) << kSurrogateBits) +
                             (character - kLowSurrogateFirst);
        return;
    }
    typed_chars.push_back(character);
}

void UiManager::update(float dt)
{
    tooltip_claimed = false;
    if (Widget* top = topmost())
        top->clear_events();
    update_edge_push();
    read_mouse_records();

    previous_cursor_point[0] = cursor_point[0];
    previous_cursor_point[1] = cursor_point[1];
    const graphics::ScreenState& screen = graphics::graphics_manager().screen;
    cursor_point[0] = screen.cursor_x;
    cursor_point[1] = screen.cursor_y;
    previous_mouse_position = mouse_position;
    const core::Vec2 client = client_extent();
    mouse_position = {static_cast<float>(cursor_point[0]) / client.x,
                      (1.0f - static_cast<float>(cursor_point[1]) / client.y) * ui_height};
    dispatch_mouse_move();
    process_mouse_records();

    // The input method composes only while a text box has the focus.
    if (platform::Window* window = graphics::graphics_manager().window()) {
        if (text_input_active) {
            if (!window->has_input_context())
                window->attach_input_context(m_saved_input_context);
        } else if (window->has_input_context()) {
            m_saved_input_context = window->detach_input_context();
        }
    }

    // Every character of the frame, in order (fast typing, an input
    // method's commit); one that gave the focus away goes on to the topmost.
    const std::vector<int32_t> typed = std::move(typed_chars);
    typed_chars.clear();
    for (const int32_t character : typed) {
        typed_char = character;
        if (Widget* focused = focus; focused && typed_char > 0) {
            focused->on_input(kInputCharacterTyped);
            if (focus != focused) {
                if (Widget* top = topmost())
                    top->on_input(kInputCharacterTyped);
            }
        }
    }
    typed_char = -1;

    for (size_t i = 0; i < top_levels.size(); ++i)
        top_levels[i]->update(dt);

    for (MessageSlot& slot : message_slots)
        slot.age += dt;
    message_scroll = std::max(0.0f, message_scroll - kMessageScrollSpeed * dt);

    if (close_top_request)
        close_top_level();
    if (notice_timed && notice_timer.get_elapsed_seconds() > 0.0f)
        show_notice(core::EngineString(), 0, 0.0f);
    update_mouse_position_text();
}

}  // namespace zyn::ui
