// The focus widget's focus and editing: typed characters and the input
// method's text appended as UTF-8, backspace, the numeric mode, and the
// commit on Enter, Escape or a click elsewhere.

#include "ui/widgets/focus_widget.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "core/tasks/game_clock.h"
#include "core/text/language_table.h"
#include "graphics/graphics_manager.h"
#include "resources/meshes/mesh.h"
#include "ui/manager/ui_manager.h"

namespace zyn::ui {
namespace {

constexpr int32_t kBackspace = 8;
constexpr int32_t kEnter = 13;
constexpr int32_t kEscape = 27;
constexpr int32_t kLastControlCode = 31;
constexpr int32_t kUpSlot = 4;
constexpr int32_t kDownSlot = 3;
constexpr int32_t kHighlightSlot = 5;
constexpr uint32_t kTypedTextColor = 0xFF000000;
constexpr int32_t kCompositionUnits = graphics::ScreenState::kCompositionUnits;
constexpr float kUiHeight = 0.75f;
constexpr float kTextScalePerSize = 0.02f;
constexpr float kTextOffsetPerHeight = 0.009f;

// Languages whose typed multi-byte characters are followed by a blank, so
// that their lines can break between them.
bool spaced_language()
{
    const core::EngineString& language = core::language_table().language();
    return language == "cns" || language == "cnt";
}

bool is_surrogate(uint32_t code) { return code >= 0xD800 && code <= 0xDFFF; }

// The code point as UTF-8; the number of bytes appended (0 for a lone surrogate,
// which no UTF-8 text may hold).
int32_t append_utf8(core::EngineString& text, uint32_t code)
{
    char bytes[4];
    int32_t count = 0;
    if (code < 0x80) {
        bytes[count++] = static_cast<char>(code);
    } else if (code < 0x800) {
        // For example, 0xE9 gives 0xC0 | 3 = 0xC3 and then 0x80 | 0x29 = 0xA9.
        bytes[count++] = static_cast<char>(0xC0 | (code >> 6));
        bytes[count++] = static_cast<char>(0x80 | (code & 0x3F));
    } else if (is_surrogate(code) || code > 0x10FFFF) {
        // Nothing has been appended yet, so the text stays as it was, and the callers add no blank
        // for a result of 0.
        return 0;
    } else if (code < 0x10000) {
        // For example, 0x4E2D becomes the bytes 0xE4, 0xB8, 0xAD.
        bytes[count++] = static_cast<char>(0xE0 | (code >> 12));
        bytes[count++] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        bytes[count++] = static_cast<char>(0x80 | (code & 0x3F));
    } else {
        bytes[count++] = static_cast<char>(0xF0 | (code >> 18));
        bytes[count++] = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        bytes[count++] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        bytes[count++] = static_cast<char>(0x80 | (code & 0x3F));
    }
    text.append_bytes(bytes, count);
    return count;
}

// The text as a base-10 number (0 for none), held to the 32-bit range.
int64_t parse_number(const core::EngineString& text)
{
    // strtoll itself stops at the 64-bit limits, so even a very long run of digits reaches the
    // clamp as a defined value.
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    return std::clamp<long long>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
}

}  // namespace

FocusWidget::FocusWidget()
{
    caret_timer.init(core::kApplicationClock);
    mouse_over = false;
}

FocusWidget::~FocusWidget()
{
    // Without this the UI manager's focus would keep pointing to a deleted widget.
    if (focused)
        release_focus();
}

void FocusWidget::release_focus()
{
    focused = false;
    UiManager& ui = ui_manager();
    ui.text_input_active = false;
    // Leaves the manager's focus alone when it already names another widget.
    if (ui.focus == this)
        ui.focus = nullptr;
    raise_event(kEventActivated);
}

void FocusWidget::render(resources::RenderView& view, float& depth, core::Vec2 clip_min, core::Vec2 clip_max)
{
    // The looks are derived from focused on each render, so one of the up and down meshes is
    // visible and never both.
    shows_up = !focused;
    mesh_visible[kHighlightSlot] = false;
    mesh_visible[kDownSlot] = focused;
    mesh_visible[kUpSlot] = !focused;
    Widget::render(view, depth, clip_min, clip_max);
}

void FocusWidget::set_int_value(int32_t value)
{
    if (!numeric)
        return;
    // Widened to 64 bits because the difference of two 32-bit limits can overflow. The upper limit
    // is exclusive, so equal limits already make an empty range.
    if (static_cast<int64_t>(int_max) - int_min < 1) {
        int_value = -1;
        set_text(core::EngineString());
        return;
    }
    // With int_min 0 and int_max 100, 250 becomes 99 and -5 becomes 0.
    int_value = value < int_min ? int_min : (value >= int_max ? int_max - 1 : value);
    set_text(core::EngineString(int_value));
}

void FocusWidget::take_focus()
{
    UiManager& ui = ui_manager();
    if (ui.focus == this)
        return;
    // The old holder must let go first: a FocusWidget's release clears both focus and
    // text_input_active, so doing it after the lines below would leave typing switched off.
    if (ui.focus)
        ui.focus->on_focus_lost();
    focused = true;
    caret_timer.reset();
    ui.focus = this;
    ui.text_input_active = true;
}

void FocusWidget::on_focus_lost() { release_focus(); }

bool FocusWidget::on_input(uint32_t flags)
{
    UiManager& ui = ui_manager();
    if (flags == kInputMouseEnter)
        hovered = true;
    else if (flags == kInputMouseLeave)
        hovered = false;

    if (!focused) {
        if (flags == kInputLeftPress) {
            take_focus();
            ui.play_click_sound();
            if (clear_on_focus) {
                set_text(core::EngineString());
                set_text_color(kTypedTextColor);
                clear_on_focus = false;
            }
        }
        return Widget::on_input(flags);
    }
    if (flags == kInputCharacterTyped) {
        const int32_t c = ui.typed_char;
        if (numeric) {
            if (c >= '0' && c <= '9') {
                // parse_number keeps the present value within 32 bits, so ten times it plus a
                // digit fits in 64; the limit below is applied before the cast. Text "12" and the
                // key 5 give 125.
                const int64_t next = parse_number(text) * 10 + (c - '0');
                // With a minimum of 10, typing 25 would otherwise go wrong at once: the 2 would be
                // raised to 10 and the 5 would make it 105.
                const int32_t saved_min = int_min;
                int_min = 0;  // the minimum applies when the entry is committed
                set_int_value(static_cast<int32_t>(std::min<int64_t>(next, std::numeric_limits<int32_t>::max())));
                int_min = saved_min;
            } else if (c == kBackspace && text.get_length() > 0) {
                // Changes the text alone; int_value catches up with the next digit or at the
                // commit, where an empty text counts as 0.
                text.set_length(text.get_length() - 1);
                rebuild_text();
            }
        } else if (graphics::graphics_manager().screen.composition[0] != 0) {
            // While the input method's text is waiting, the typed character itself is not added.
            append_composition();
        } else {
            type_character(c);
        }
        // Neither code adds anything to the text in the branches above, so the commit sees the
        // finished entry.
        if (c == kEnter || c == kEscape)
            commit(false);
        return Widget::on_input(flags);
    }
    // A press on the widget itself keeps the focus; hovered follows the enter and leave events
    // handled above.
    if (flags == kInputLeftPress && !hovered)
        commit(true);
    return Widget::on_input(flags);
}

void FocusWidget::type_character(int32_t character)
{
    if (character == kBackspace) {
        erase_last_character();
        return;
    }
    // Enter and Escape are dropped here as control codes; on_input commits after this returns.
    if (character <= kLastControlCode || character == '<' || character == '>')
        return;
    if (text.count_utf8_chars() >= max_length)
        return;
    // More than one byte means a character outside ASCII, so plain letters and digits get no blank
    // in any language.
    if (append_utf8(text, static_cast<uint32_t>(character)) > 1 && spaced_language())
        text.append_char(' ');
    rebuild_text();
}

// The input method's committed text goes in whole: neither the length
// limit nor the '<' '>' filter applies. A surrogate pair becomes its one
// code point.
void FocusWidget::append_composition()
{
    graphics::ScreenState& screen = graphics::graphics_manager().screen;
    const char16_t* units = screen.composition;
    const bool spaced = spaced_language();
    // The text may fill the whole buffer with no terminating zero, so the length is checked before
    // the unit is read.
    for (int32_t i = 0; i < kCompositionUnits && units[i] != 0; ++i) {
        uint32_t code = units[i];
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < kCompositionUnits && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            // For example, 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra
            // step of i skips the second unit, which is used up.
            code = 0x10000 + ((code - 0xD800) << 10) + (units[i + 1] - 0xDC00u);
            ++i;
        }
        if (append_utf8(text, code) > 1 && spaced)
            text.append_char(' ');
        rebuild_text();
    }
    // The buffer is emptied once its text is taken; otherwise the next typed character would
    // append it again.
    screen.set_composition(nullptr, 0);
}

// The last character goes back to its lead byte; in the spaced languages a
// trailing blank goes with the character before it.
void FocusWidget::erase_last_character()
{
    const int32_t length = text.get_length();
    if (length == 0)
        return;
    const char* bytes = text.c_str();
    int32_t end = length;
    // A blank standing alone has no character before it, so it is itself what gets erased.
    if (spaced_language() && bytes[length - 1] == ' ')
        end = length == 1 ? 1 : length - 1;
    // Continuation bytes have the form 10xxxxxx. For "A" followed by 0xE4 0xB8 0xAD and a blank,
    // end is 4 and start moves from 3 back to 1, leaving "A".
    int32_t start = end - 1;
    while (start > 0 && (static_cast<unsigned char>(bytes[start]) & 0xC0) == 0x80)
        --start;
    text.set_length(start);
    rebuild_text();
}

// Escape keeps the text as Enter does. A press gives the focus up only
// while the mouse is on the screen.
void FocusWidget::commit(bool by_press)
{
    // Here the real minimum applies: with int_min 10, an entry of "2" becomes 10. This happens
    // before the screen test, so a press outside the screen still corrects the number though the
    // focus stays.
    if (numeric)
        set_int_value(static_cast<int32_t>(parse_number(text)));
    const core::Vec2 mouse = ui_manager().mouse_position;
    const bool on_screen = mouse.x >= 0.0f && mouse.x <= 1.0f && mouse.y >= 0.0f && mouse.y <= kUiHeight;
    if (by_press && !on_screen)
        return;
    ui_manager().play_click_sound();
    // Goes through the virtual method, so a derived class's override takes part as well.
    on_focus_lost();
}

void FocusWidget::set_size(core::Vec2 new_size)
{
    resources::Mesh* up = meshes[kUpSlot].get();
    resources::Mesh* down = meshes[kDownSlot].get();
    // The old size is the divisor below, so a zero component leaves both meshes unscaled.
    if (up && down && size.x != 0.0f && size.y != 0.0f) {
        const core::Vec3 ratio(new_size.x / size.x, new_size.y / size.y, 1.0f);
        up->scale_axes(ratio, false, 1.0f);
        down->scale_axes(ratio, false, 1.0f);
    }
    fit_extent_to_meshes();
    set_text_offset(core::Vec2(0.0f, new_size.y * kTextOffsetPerHeight));
    set_text_scale(core::Vec2(kTextScalePerSize * new_size.y, kTextScalePerSize * new_size.y));
    // Stored only after the ratio was taken from the old value: going from 1 to 1.5 and then to 3
    // scales by 1.5 and then by 2.
    size = new_size;
    rebuild_text();
}

void FocusWidget::set_alpha(uint32_t alpha)
{
    // Both faces are changed, not just the visible one, so a change of focus does not bring up a
    // face with the old alpha.
    for (int32_t slot : {kUpSlot, kDownSlot}) {
        if (resources::Mesh* slot_mesh = meshes[slot].get())
            slot_mesh->set_alpha(alpha);
    }
    Widget::set_alpha(alpha);
}

}  // namespace zyn::ui
