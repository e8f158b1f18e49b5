// Popping the window stack: the window on top closes and leaves, the one
// beneath resumes and its cursor shows; an empty stack stays as it is.

#include "ui/window_stack/window_stack.h"

#include "graphics/graphics_manager.h"
#include "ui/window_stack/game_window.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zyn::ui {

namespace {

// Notes each call of the stack as "<name>.<call>" in a shared log.
class PoppedWindow final : public GameWindow {
public:
    // The calls vector is held by reference and shared by all windows of a test, so it must live
    // until they are deleted.
    PoppedWindow(std::string window_name, bool cursor, std::vector<std::string>& calls)
        : m_name(std::move(window_name)), m_cursor(cursor), m_calls(calls)
    {
    }
    void close() override { m_calls.push_back(m_name + ".close"); }
    void suspend() override { m_calls.push_back(m_name + ".suspend"); }
    void create() override { m_calls.push_back(m_name + ".create"); }
    void resume() override { m_calls.push_back(m_name + ".resume"); }
    // No window here is full-screen, so neither switch_to nor push closes what is open, and every
    // close in the log comes from a pop.
    [[nodiscard]] bool is_top_level() const override { return false; }
    [[nodiscard]] bool shows_cursor() const override { return m_cursor; }

private:
    std::string m_name;
    bool m_cursor;
    std::vector<std::string>& m_calls;
};

class WindowStackPopTest : public testing::Test {
protected:
    void TearDown() override
    {
        stack.delete_game_windows();
        // The graphics manager is shared between tests, so the value from before the test is put
        // back.
        graphics::graphics_manager().screen.top_window_cursor = m_saved_cursor;
    }

    void add(WindowId id, const char* name, bool cursor)
    {
        stack.register_window(id, std::make_unique<PoppedWindow>(name, cursor, calls));
    }

    WindowStack stack;
    std::vector<std::string> calls;

private:
    // Read at construction, before the test opens a window.
    std::optional<bool> m_saved_cursor = graphics::graphics_manager().screen.top_window_cursor;
};

TEST_F(WindowStackPopTest, PoppingClosesTheTopAndResumesTheWindowBeneathWithItsCursor)
{
    add(WindowId::battle, "battle", false);
    add(WindowId::message, "message", true);
    stack.switch_to(WindowId::battle);
    stack.push(WindowId::message);
    // The message has to publish true first; otherwise the false expected after the pop could be a
    // value that never changed.
    EXPECT_EQ(graphics::graphics_manager().screen.top_window_cursor, std::optional<bool>(true));
    // Drops the calls made while opening, leaving only those of the pop.
    calls.clear();

    stack.pop();
    EXPECT_EQ(calls, (std::vector<std::string>{"message.close", "battle.resume"}));
    EXPECT_EQ(stack.ids(), (std::vector<int32_t>{window_slot(WindowId::battle)}));
    // The resumed battle window hides the cursor, so the pop must replace the message's true with
    // false.
    EXPECT_EQ(graphics::graphics_manager().screen.top_window_cursor, std::optional<bool>(false));
}

TEST_F(WindowStackPopTest, PoppingTheLastWindowResumesNothingAndAnEmptyStackIgnoresAPop)
{
    add(WindowId::message, "message", false);
    stack.push(WindowId::message);
    calls.clear();
    stack.pop();
    EXPECT_EQ(calls, (std::vector<std::string>{"message.close"}));
    EXPECT_TRUE(stack.ids().empty());
    stack.pop();
    // Still the single close from the first pop: the second one called no window.
    EXPECT_EQ(calls.size(), 1u);
}

}  // namespace

}  // namespace zyn::ui
