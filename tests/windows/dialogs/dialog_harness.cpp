/*
 * Builds a fresh interface for each dialog test and drives it frame by frame. SetUp saves the
 * program-wide state it is about to change, then fills the window stack and opens the full-screen
 * window; TearDown undoes this. Input goes through the main window's queue, except for typed
 * characters, which are handed to the UI manager, and takes effect only when frame() runs. The
 * full-screen window writes its calls into the fixture's list, so a test can compare the order of
 * suspends and resumes.
 */
#include "windows/dialogs/dialog_harness.h"

#include "core/files/key_value_text.h"
#include "graphics/graphics_manager.h"
#include "input/input_state.h"
#include "platform/input/input_queue.h"
#include "resources/meshes/mesh.h"
#include "resources/resource_manager.h"
#include "support/source_dir.h"
#include "ui/manager/ui_manager.h"
#include "ui/ui_flags.h"
#include "ui/widget_container.h"
#include "ui/widget_layout.h"
#include "ui/widgets/image_button.h"
#include "ui/widgets/widget_factories.h"
#include "ui/window_stack/window_stack.h"
#include "windows/dialogs/message_window.h"
#include "windows/dialogs/selection_window.h"

namespace zyn::windows {

namespace {

constexpr int32_t kScreenWidth = 1000;
constexpr int32_t kScreenHeight = 750;
constexpr int32_t kLeftButton = 0;
constexpr float kFrameSeconds = 0.02f;

// Turns an interface point into a cursor pixel. Interface x runs from 0 to 1 and y upwards from 0
// to 0.75, while pixel rows count downwards, hence the flip; adding 0.5 rounds to the nearest
// pixel. The point (0.5, 0.375) gives x 500 and y (1 - 0.5) * 750 = 375.
void move_mouse(core::Vec2 point)
{
    graphics::ScreenState& screen = graphics::graphics_manager().screen;
    screen.cursor_x = static_cast<int32_t>(point.x * kScreenWidth + 0.5f);
    screen.cursor_y = static_cast<int32_t>((1.0f - point.y / 0.75f) * kScreenHeight + 0.5f);
}

}  // namespace

void BeneathWindow::create()
{
    m_calls.push_back("beneath.open");
    ui::ScreenRoot& root = ui::create_screen_root(core::EngineString("beneath"), false);
    button = &ui::create_medium_text_button(root, core::EngineString("button"), core::EngineString("below"), 0.45f,
                                            0.35f, 0.02f);
}

void BeneathWindow::update(float seconds)
{
    (void)seconds;
    if (button && button->take_event(ui::kEventActivated))
        ++clicks;
}

DialogTest::DialogTest() = default;
DialogTest::~DialogTest() = default;

void DialogTest::SetUp()
{
    m_log = std::make_unique<test_support::LogCapture>(m_home.path());
    m_saved_variables = config::game_variables();
    config::game_variables().clear();
    ASSERT_TRUE(core::load_key_value_text(
        core::EngineString((test_support::source_dir() + "/game/Modules/Sample/game_variables.txt").c_str()),
        config::game_variables()));
    resources::ResourceManager& manager = resources::resource_manager();
    m_saved_defaults = manager.defaults;
    std::vector<resources::Mesh*>& meshes = manager.meshes;
    // TearDown cuts the list back to this length, so the test meshes have to stay at its tail.
    m_meshes_before = meshes.size();
    for (const char* mesh_name : {"message_window", "button_drop", "button_drop_clicked", "button_drop_hl"}) {
        auto mesh = std::make_unique<resources::Mesh>();
        const float uv_origin[2] = {0.0f, 1.0f}, uv_size[2] = {1.0f, 1.0f};
        mesh->add_quad(core::Vec3(), core::Vec3(1.0f, 1.0f, 0.0f), uv_origin, uv_size, 0xFFFFFFFF);
        mesh->name = core::EngineString(mesh_name);
        mesh->compute_bounds();
        // The manager gets a plain pointer while m_meshes keeps ownership, so TearDown shortens
        // the manager's list before it clears m_meshes.
        meshes.push_back(mesh.get());
        m_meshes.push_back(std::move(mesh));
    }
    platform::main_window_input().clear();
    input::input_state().init(platform::main_window_input());
    graphics::graphics_manager().screen.set_size(kScreenWidth, kScreenHeight);
    ui::ui_manager().reset();

    ui::WindowStack& stack = ui::window_stack();
    auto window = std::make_unique<BeneathWindow>(calls);
    // The stack owns the window; this pointer is good only until TearDown deletes the game
    // windows.
    beneath = window.get();
    stack.register_window(ui::WindowId::main_menu, std::move(window));
    stack.register_window(ui::WindowId::message, std::make_unique<MessageWindow>());
    stack.register_window(ui::WindowId::selection, std::make_unique<SelectionWindow>());
    stack.switch_to(ui::WindowId::main_menu);
    // Drops what opening the first window noted, so a test's list starts empty.
    calls.clear();
}

void DialogTest::TearDown()
{
    ui::ui_manager().hand_character(-1);
    ui::window_stack().delete_game_windows();
    ui::ui_manager().reset();
    ui::ui_manager().message_box_open = false;
    input::input_state().release_devices();
    platform::main_window_input().clear();
    config::game_variables() = m_saved_variables;
    resources::ResourceManager& manager = resources::resource_manager();
    manager.meshes.resize(m_meshes_before);
    manager.defaults = m_saved_defaults;
    m_meshes.clear();
    m_log.reset();
}

MessageWindow& DialogTest::message()
{
    return *dynamic_cast<MessageWindow*>(ui::window_stack().window(ui::WindowId::message));
}

SelectionWindow& DialogTest::selection()
{
    return *dynamic_cast<SelectionWindow*>(ui::window_stack().window(ui::WindowId::selection));
}

int32_t DialogTest::top_window()
{
    const std::vector<int32_t>& ids = ui::window_stack().ids();
    return ids.empty() ? -1 : ids.back();
}

std::optional<bool> DialogTest::published_cursor() { return graphics::graphics_manager().screen.top_window_cursor; }

void DialogTest::frame()
{
    ui::ui_manager().update(kFrameSeconds);
    input::input_state().poll(kFrameSeconds);
    ui::window_stack().update_top_window(kFrameSeconds);
}

void DialogTest::click(const ui::Widget& widget)
{
    // The extents are offsets from the position: a widget at x 0.45 with extents 0 and 0.1 is
    // clicked at 0.5.
    move_mouse(widget.position + (widget.extent_min + widget.extent_max) * 0.5f);
    platform::main_window_input().push_mouse_button(kLeftButton, true);
    frame();
    platform::main_window_input().push_mouse_button(kLeftButton, false);
    frame();
}

void DialogTest::press_key(int32_t code)
{
    platform::main_window_input().push_key(code, true);
    frame();
    platform::main_window_input().push_key(code, false);
    frame();
}

void DialogTest::type(int32_t character)
{
    ui::ui_manager().hand_character(character);
    frame();
    // -1 stands for no character; without it the next frame would find the same one again.
    ui::ui_manager().hand_character(-1);
}

}  // namespace zyn::windows
