// The window stack: the screens the shell registers are made at start-up,
// ids outside the registry are ignored, and after every change of the top
// window the stack leaves that window's cursor in the screen state, where
// the graphics device reads it.

#include "ui/window_stack/window_stack.h"

#include "graphics/graphics_manager.h"
#include "ui/window_stack/game_window.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace zyn::ui {

namespace {

// A screen whose cursor flag the test sets; it notes how often it opened.
class CursorWindow final : public GameWindow {
public:
    [[nodiscard]] bool shows_cursor() const override { return cursor; }
    // Being full-screen, each of these windows replaces the whole stack when it is switched to.
    [[nodiscard]] bool is_top_level() const override { return true; }
    void create() override { ++opened; }

    // Can be changed while the window is open, which is how the update step below alters the
    // published value.
    bool cursor = false;
    int opened = 0;
};

class WindowStackTest : public testing::Test {
protected:
    void TearDown() override
    {
        stack.delete_game_windows();
        graphics::graphics_manager().screen.top_window_cursor = m_saved_cursor;
    }

    // The value left for the device: empty while no window is open, otherwise the cursor of the
    // top window.
    [[nodiscard]] static std::optional<bool> published()
    {
        return graphics::graphics_manager().screen.top_window_cursor;
    }

    CursorWindow& add_window(WindowId id, bool shows_cursor)
    {
        auto window = std::make_unique<CursorWindow>();
        window->cursor = shows_cursor;
        // Taken before the move, which leaves the pointer null. The stack owns the window from
        // then on, so the returned reference is valid only until the stack deletes it.
        CursorWindow& kept = *window;
        stack.register_window(id, std::move(window));
        return kept;
    }

    WindowStack stack;

private:
    std::optional<bool> m_saved_cursor = graphics::graphics_manager().screen.top_window_cursor;
};

TEST_F(WindowStackTest, CreatingTheWindowsMakesEveryRegisteredScreenInItsSlot)
{
    // Registers only a factory; the window itself is made by create_game_windows.
    stack.register_screen(WindowId::group, &make_window<CursorWindow>);
    stack.register_screen(WindowId::notes, &make_window<CursorWindow>);
    stack.create_game_windows();
    EXPECT_NE(dynamic_cast<CursorWindow*>(stack.window(WindowId::group)), nullptr);
    EXPECT_NE(dynamic_cast<CursorWindow*>(stack.window(WindowId::notes)), nullptr);
    EXPECT_EQ(stack.window(WindowId::message), nullptr) << "no screen registered there";

    // After shutdown's delete a new start-up makes them again.
    stack.delete_game_windows();
    EXPECT_EQ(stack.window(WindowId::group), nullptr);
    // The factories outlast the deletion of the windows, so nothing has to be registered a second
    // time.
    stack.create_game_windows();
    EXPECT_NE(stack.window(WindowId::group), nullptr);
}

TEST_F(WindowStackTest, IdsOutsideTheRegistryAreIgnored)
{
    CursorWindow& first = add_window(WindowId::main_menu, true);
    stack.switch_to(WindowId::main_menu);
    // One id below the range, the first one past its end, and one further out.
    for (const int32_t id : {-1, kWindowIdCount, 100}) {
        stack.switch_to(id);
        stack.push(id);
        stack.register_window(id, std::make_unique<CursorWindow>());
        EXPECT_EQ(stack.window(id), nullptr) << id;
    }
    EXPECT_EQ(stack.ids(), std::vector<int32_t>{window_slot(WindowId::main_menu)});
    // One opening, from the valid switch: the ignored ids did not create the main menu again.
    EXPECT_EQ(first.opened, 1);
}

TEST_F(WindowStackTest, EveryChangeOfTheTopWindowLeavesItsCursorForTheDevice)
{
    // Starts from a set value, so the empty one checked next must come from delete_game_windows.
    graphics::graphics_manager().screen.top_window_cursor = false;
    stack.delete_game_windows();
    EXPECT_EQ(published(), std::nullopt) << "no window open";
    CursorWindow& battle = add_window(WindowId::battle, false);
    add_window(WindowId::message, true);
    EXPECT_EQ(published(), std::nullopt) << "windows registered, none open";
    struct Step {
        const char* name;
        // A plain function pointer, so the lambdas capture nothing and get the stack and the
        // battle window as arguments.
        void (*operation)(WindowStack&, CursorWindow&);
        std::optional<bool> expected;
    };
    // The steps build on each other and their order matters. No window is registered for the
    // notes, yet switching there must publish true. The last step deletes the battle window, so no
    // later step could use the reference to it.
    const Step steps[] = {
        {"switched to the battle", [](WindowStack& s, CursorWindow&) { s.switch_to(WindowId::battle); }, false},
        {"the message pushed over it", [](WindowStack& s, CursorWindow&) { s.push(WindowId::message); }, true},
        {"an empty slot on top", [](WindowStack& s, CursorWindow&) { s.switch_to(WindowId::notes); }, true},
        {"back to the battle", [](WindowStack& s, CursorWindow&) { s.switch_to(WindowId::battle); }, false},
        {"the battle shows it in its update",
         [](WindowStack& s, CursorWindow& b) {
             b.cursor = true;
             // Nothing is opened or closed here; the update alone must publish the changed flag.
             s.update_top_window(0.1f);
         },
         true},
        {"all windows deleted", [](WindowStack& s, CursorWindow&) { s.delete_game_windows(); }, std::nullopt},
    };
    for (const Step& step : steps) {
        step.operation(stack, battle);
        EXPECT_EQ(published(), step.expected) << step.name;
        // The published value and the stack's own answer must agree after every step, including
        // the empty one at the end.
        EXPECT_EQ(published(), stack.top_window_cursor_visible()) << step.name;
    }
}

}  // namespace

}  // namespace zyn::ui
