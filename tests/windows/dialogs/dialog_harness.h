#pragma once
// The dialogs' tests: the program's window stack with a full-screen window
// beneath (a screen root holding one button, noting the stack's calls), the
// message and selection windows in their slots, the Sample's layout
// variables, and frames run as the application tick runs them (the UI
// manager's input, the input devices, the top window's update) with the
// mouse and keys given through the main window's input queue; the box's and
// the choice list's meshes are unit quads, so that the widgets that take
// their size from their meshes can be clicked. Everything is put back
// afterwards.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/game_variables.h"
#include "resources/resource_manager.h"
#include "support/log_capture.h"
#include "support/temp_home.h"
#include "ui/window_stack/game_window.h"
#include "ui/window_stack/window_id.h"

namespace zyn::ui {
class Widget;
}

namespace zyn::windows {

class MessageWindow;
class SelectionWindow;

// Scan codes of the keys the dialogs answer.
constexpr int32_t kEscapeScanCode = 1;
constexpr int32_t kEnterScanCode = 28;
// The slot of the full-screen window the dialogs open over.
inline const int32_t kBeneathId = ui::window_slot(ui::WindowId::main_menu);

// The full-screen window the dialogs open over.
class BeneathWindow final : public ui::GameWindow {
public:
    explicit BeneathWindow(std::vector<std::string>& calls) : m_calls(calls) {}
    void create() override;
    void close() override { m_calls.push_back("beneath.close"); }
    void suspend() override { m_calls.push_back("beneath.suspend"); }
    void resume() override { m_calls.push_back("beneath.resume"); }
    void update(float seconds) override;
    [[nodiscard]] bool is_top_level() const override { return true; }
    [[nodiscard]] bool shows_cursor() const override { return false; }

    ui::Widget* button = nullptr;  // at the middle of the screen, under the dialogs' boxes
    int32_t clicks = 0;            // of the button, seen by its frame updates

private:
    std::vector<std::string>& m_calls;
};

class DialogTest : public testing::Test {
protected:
    DialogTest();
    ~DialogTest() override;
    void SetUp() override;
    void TearDown() override;

    [[nodiscard]] static MessageWindow& message();
    [[nodiscard]] static SelectionWindow& selection();
    // The window on top of the stack (its registry id), -1 when none.
    [[nodiscard]] static int32_t top_window();
    // What the stack published as the top window's cursor.
    [[nodiscard]] static std::optional<bool> published_cursor();

    // One application frame.
    static void frame();
    // A left click at the middle of the widget: pressed in one frame, released in the next.
    static void click(const ui::Widget& widget);
    // A key (scan code) pressed in one frame and released in the next.
    static void press_key(int32_t code);
    // A character typed in one frame.
    static void type(int32_t character);

    BeneathWindow* beneath = nullptr;
    std::vector<std::string> calls;

private:
    std::vector<std::unique_ptr<resources::Mesh>> m_meshes;  // in the resource manager while the test runs
    size_t m_meshes_before = 0;
    // The manager's cached defaults, which may come to name one of them.
    decltype(resources::ResourceManager::defaults) m_saved_defaults{};
    test_support::TempHome m_home;
    std::unique_ptr<test_support::LogCapture> m_log;
    core::KeyValueMap m_saved_variables;
};

}  // namespace zyn::windows
