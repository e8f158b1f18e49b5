/*
 * Keeps the windows in numbered slots and the open ones as a stack of slot ids, and turns a change
 * of that stack into close, suspend, create and resume calls. switch_to clears the way and ends in
 * push, so a window opened either way goes through the same module hook. Because m_ids holds ids
 * and not pointers, window() is asked afresh before a window is called, and a null from an empty
 * slot is skipped while its id may stay on the stack. A new top then passes its cursor on to the
 * UI manager and to the screen state.
 */
#include "ui/window_stack/window_stack.h"

#include "core/context/script_registers.h"
#include "graphics/graphics_manager.h"
#include "script/hooks/engine_hooks.h"
#include "script/records/presentation_kind.h"
#include "ui/manager/ui_manager.h"
#include "ui/manager/ui_widgets.h"
#include "ui/window_stack/game_window.h"
#include "ui/window_stack/presentation.h"

namespace zyn::ui {

WindowStack& window_stack()
{
    static WindowStack stack;
    return stack;
}

// Defaulted here because the header only forward-declares GameWindow, and destroying the
// unique_ptr slots needs the complete class.
WindowStack::WindowStack() = default;
WindowStack::~WindowStack() = default;

GameWindow* WindowStack::window(int32_t window_id) const
{
    if (window_id < 0 || window_id >= kRegistrySlots)
        return nullptr;
    return m_windows[static_cast<size_t>(window_id)].get();
}

void WindowStack::register_screen(WindowId id, WindowFactory make)
{
    const int32_t slot = window_slot(id);
    if (slot < 0 || slot >= kRegistrySlots)
        return;
    m_factories[static_cast<size_t>(slot)] = make;
}

void WindowStack::create_game_windows()
{
    for (size_t slot = 0; slot < m_factories.size(); ++slot) {
        if (m_factories[slot])
            m_windows[slot] = m_factories[slot]();
    }
    publish_top_window_cursor();
}

void WindowStack::register_window(int32_t window_id, std::unique_ptr<GameWindow> window)
{
    if (window_id < 0 || window_id >= kRegistrySlots)
        return;
    m_windows[static_cast<size_t>(window_id)] = std::move(window);
    publish_top_window_cursor();
}

void WindowStack::register_window(WindowId id, std::unique_ptr<GameWindow> window)
{
    register_window(window_slot(id), std::move(window));
}

// Full-screen windows replace the whole stack; the windows that open over
// it (message, selection, group) keep everything beneath them open.
void WindowStack::switch_to(int32_t window_id)
{
    if (window_id < 0 || window_id >= kRegistrySlots)
        return;
    ui_widgets().reset_tooltip(true);
    // Whatever opens, the running presentation ends with the screen it ran on.
    if (Presentation* running = running_presentation()) {
        running->stop();
        set_running_presentation(nullptr);
    }
    const GameWindow* opened = window(window_id);
    if (!opened || opened->is_top_level()) {
        // With 5, 7 and 0 open, 0 closes first, then 7, then 5, and none is resumed in between,
        // unlike in pop. The id goes only after close(), which therefore still runs with its
        // window on top.
        while (!m_ids.empty()) {
            if (GameWindow* top = window(m_ids.back()))
                top->close();
            m_ids.pop_back();
        }
        ui_widgets().reset();
    }
    push(window_id);
}

void WindowStack::push(int32_t window_id)
{
    if (window_id < 0 || window_id >= kRegistrySlots)
        return;
    // The stack gets the id that really opens: when a presentation stands in for the inventory
    // (7), 22 is pushed and is_on_top(7) is false.
    window_id = window_opened_by_module(window_id);
    ui_widgets().reset_tooltip(true);
    if (!m_ids.empty()) {
        if (GameWindow* top = window(m_ids.back()))
            top->suspend();
    }
    // Appended before create(), so a window that opens another one from there gets it above
    // itself; the cursor calls below read m_ids again and follow the final top.
    m_ids.push_back(window_id);
    if (GameWindow* opened = window(window_id))
        opened->create();
    apply_top_window_cursor();
    publish_top_window_cursor();
}

void WindowStack::pop()
{
    if (m_ids.empty())
        return;
    ui_widgets().reset_tooltip(true);
    if (GameWindow* top = window(m_ids.back()))
        top->close();
    m_ids.pop_back();
    if (m_ids.empty())
        return;  // the cursor stays as it was
    if (GameWindow* top = window(m_ids.back()))
        top->resume();
    apply_top_window_cursor();
    publish_top_window_cursor();
}

bool WindowStack::is_on_top(int32_t window_id) const { return !m_ids.empty() && m_ids.back() == window_id; }

// The module's scripts know the hook by its number too.
static_assert(script::kHookZynWindowOpened == 60);

int32_t WindowStack::window_opened_by_module(int32_t window_id)
{
    if (window_id != window_slot(WindowId::inventory) && window_id != window_slot(WindowId::party) &&
        window_id != window_slot(WindowId::character))
        return window_id;
    const GameWindow* asked = window(window_id);
    int64_t& answer = core::script_registers().trigger_result;
    // Preset because the answer comes back through this register: with no hook script, or one that
    // writes nothing, -1 fails the range test below and the asked window opens.
    answer = -1;
    if (const int32_t script = script::get_engine_hook_script(script::kHookZynWindowOpened); script >= 0)
        (void)script::run_script3(window_id, asked ? asked->mode : 0, asked ? asked->subject : 0, script);
    // The low word, as the module's scripts write a 32-bit id there.
    const auto presentation = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(answer)));
    // A register of 0x100000005 reads as 5 after the cut to 32 bits, and 0xFFFFFFFF reads as -1
    // and is refused.
    if (presentation < 0 || presentation >= script::presentation_count())
        return window_id;
    const int32_t host = window_slot(WindowId::presentation);
    if (GameWindow* replacement = window(host)) {
        replacement->mode = presentation;
        if (asked)
            replacement->next_window = asked->next_window;
    }
    return host;
}

void WindowStack::update_top_window(float seconds)
{
    if (m_ids.empty())
        return;
    if (GameWindow* top = window(m_ids.back()))
        top->update(seconds);
    // The window decides its cursor afresh in its update.
    publish_top_window_cursor();
}

void WindowStack::delete_game_windows()
{
    for (std::unique_ptr<GameWindow>& slot : m_windows)
        slot.reset();
    // No id may name a window that is gone.
    m_ids.clear();
    publish_top_window_cursor();
}

void WindowStack::reset_windows()
{
    for (std::unique_ptr<GameWindow>& slot : m_windows) {
        if (slot) {
            slot->mode = 0;
            slot->stage = GameWindow::kInitialStage;
        }
    }
}

void WindowStack::clear_tutorial_flags()
{
    for (std::unique_ptr<GameWindow>& window : m_windows) {
        if (window)
            window->tutorial_shown = false;
    }
}

void WindowStack::prepare_game_starter(int32_t mode, int32_t next_window, int32_t save_slot)
{
    // The request is kept even while the slot is empty, and it is where the save slot is held; the
    // window's fields get no copy of it here.
    m_game_starter.mode = mode;
    m_game_starter.next_window = next_window;
    m_game_starter.save_slot = save_slot;
    // The window reads its mode and where it goes afterwards from its own fields.
    if (GameWindow* starter = window(WindowId::game_starter)) {
        starter->mode = mode;
        starter->next_window = next_window;
    }
}

std::optional<bool> WindowStack::top_window_cursor_visible() const
{
    if (m_ids.empty())
        return std::nullopt;
    const GameWindow* top = window(m_ids.back());
    return top ? top->shows_cursor() : true;
}

void WindowStack::apply_top_window_cursor() const
{
    if (const std::optional<bool> visible = top_window_cursor_visible())
        ui_manager().set_cursor_visible(*visible);
}

void WindowStack::publish_top_window_cursor() const
{
    // An empty stack is written too, as an optional without a value, so a reader can tell no
    // window from a hidden cursor.
    graphics::graphics_manager().screen.top_window_cursor = top_window_cursor_visible();
}

}  // namespace zyn::ui
