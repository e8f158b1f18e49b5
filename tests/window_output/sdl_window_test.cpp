// The SDL2 window on a real X server (the test runs under Xvfb): SDL's
// events become window messages and input events, text input arrives as
// UTF-16, the clipboard is the desktop's, and the OpenGL device draws on
// the window's context. Skipped where no display is present.

#include <SDL2/SDL.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gfx/gl/gl_device.h"
#include "platform/gfx/gl/gl_graphics.h"
#include "platform/gfx/graphics_device.h"
#include "platform/input/input_queue.h"
#include "platform/window/clipboard.h"
#include "platform/window/sdl_window.h"
#include "x_pointer.h"

namespace zyn::platform {

namespace {

class SdlWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string reason;
        if (!SdlWindow::video_available(reason))
            GTEST_SKIP() << reason;
        window = std::make_unique<SdlWindow>(&input);
        ASSERT_TRUE(window->create({"c", "ZYN2 test", kStyleOverlappedWindow, {10, 10, 330, 250}}));
        window->show(ShowCommand::normal);
        drain();
        input.clear();
    }

    // Every message waiting, SDL's events translated, less those the X
    // server sends on its own (showing, painting, focus).
    std::vector<WindowMessage> drain()
    {
        std::vector<WindowMessage> messages;
        WindowMessage message;
        while (window->peek_message(message)) {
            switch (message.kind) {
            case WindowMessageKind::show:
            case WindowMessageKind::paint:
            case WindowMessageKind::size:
            case WindowMessageKind::enter_size_move:
            case WindowMessageKind::exit_size_move:
            case WindowMessageKind::activate:
            case WindowMessageKind::activate_app:
            case WindowMessageKind::set_focus:
            case WindowMessageKind::kill_focus:
            case WindowMessageKind::mouse_move:
                break;
            default:
                messages.push_back(message);
            }
        }
        return messages;
    }

    // The input events waiting, less focus changes.
    std::vector<InputEvent> take_input()
    {
        std::vector<InputEvent> events;
        input.take_all(events);
        std::erase_if(events, [](const InputEvent& e) {
            return e.kind == InputEventKind::focus_gained || e.kind == InputEventKind::focus_lost;
        });
        return events;
    }

    static void push_key(SDL_Scancode scancode, SDL_Keycode keycode, bool down, uint16_t mod = 0, bool repeat = false)
    {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.repeat = repeat ? 1 : 0;
        event.key.keysym.scancode = scancode;
        event.key.keysym.sym = keycode;
        event.key.keysym.mod = mod;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }

    // A GL device on the window's context with the parameters (windowed on this window).
    void make_gl_device(PresentParams& params)
    {
        GfxResult result = GfxResult::ok;
        system = backend.create_system(true, result);
        ASSERT_TRUE(system);
        params.windowed = true;
        params.device_window = window.get();
        ASSERT_EQ(system->create_device_ex(0, DeviceType::hal, window.get(), 0, params, nullptr, device), GfxResult::ok)
            << backend.last_error();
    }

    InputQueue input;
    std::unique_ptr<SdlWindow> window;
    GlGraphicsBackend backend{GlSurfaceKind::window};
    std::unique_ptr<GraphicsSystem> system;
    std::unique_ptr<GraphicsDevice> device;
};

TEST_F(SdlWindowTest, KeysBecomeMessagesAndInputScanCodes)
{
    push_key(SDL_SCANCODE_A, SDLK_a, true);
    push_key(SDL_SCANCODE_RETURN, SDLK_RETURN, true, KMOD_LALT);
    push_key(SDL_SCANCODE_A, SDLK_a, false);
    const std::vector<WindowMessage> messages = drain();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].kind, WindowMessageKind::key_down);
    EXPECT_EQ(messages[0].wparam, uint64_t{'A'});
    // Held with Alt: a system key, as alt-enter arrives.
    EXPECT_EQ(messages[1].kind, WindowMessageKind::sys_key_down);
    EXPECT_EQ(messages[1].wparam, kVirtualKeyEnter);
    EXPECT_EQ(messages[1].modifiers, kModifierAlt);
    EXPECT_EQ(messages[2].kind, WindowMessageKind::key_up);
    const std::vector<InputEvent> events = take_input();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].kind, InputEventKind::key_down);
    EXPECT_EQ(events[0].code, 0x1E);
    EXPECT_EQ(events[1].code, 0x1C);
    EXPECT_EQ(events[2].kind, InputEventKind::key_up);
}

// A held key's auto-repeats arrive as key-downs marked as repeats, which the
// input layer leaves out (the key is still down) and accelerators ignore.
TEST_F(SdlWindowTest, AutoRepeatsAreMarkedAndLeftOutOfTheInputLayer)
{
    push_key(SDL_SCANCODE_RETURN, SDLK_RETURN, true, KMOD_LALT);
    push_key(SDL_SCANCODE_RETURN, SDLK_RETURN, true, KMOD_LALT, true);
    push_key(SDL_SCANCODE_RETURN, SDLK_RETURN, false, KMOD_LALT);
    const std::vector<WindowMessage> messages = drain();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].lparam & kKeyWasDown, 0);
    EXPECT_EQ(messages[1].kind, WindowMessageKind::sys_key_down);
    EXPECT_NE(messages[1].lparam & kKeyWasDown, 0);
    EXPECT_EQ(messages[2].lparam & kKeyWasDown, 0);
    const std::vector<InputEvent> events = take_input();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, InputEventKind::key_down);
    EXPECT_EQ(events[1].kind, InputEventKind::key_up);
}

TEST_F(SdlWindowTest, MouseButtonsWheelAndMotionReachTheInputLayer)
{
    SDL_Event event{};
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.button = SDL_BUTTON_RIGHT;
    event.button.x = 5;
    event.button.y = 7;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
    event = SDL_Event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.y = -2;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
    event = SDL_Event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.xrel = 3;
    event.motion.yrel = -4;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
    const std::vector<WindowMessage> messages = drain();
    ASSERT_EQ(messages.size(), 2u);  // the motion message is left out with the server's own
    EXPECT_EQ(messages[0].kind, WindowMessageKind::mouse_button_down);
    EXPECT_EQ(messages[0].wparam, 1u);
    EXPECT_EQ(messages[0].lparam, (7 << 16) | 5);
    EXPECT_EQ(messages[1].kind, WindowMessageKind::mouse_wheel);
    EXPECT_EQ(static_cast<int64_t>(messages[1].wparam), -240);
    const std::vector<InputEvent> events = take_input();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].kind, InputEventKind::mouse_button_down);
    EXPECT_EQ(events[0].code, 1);
    EXPECT_EQ(events[1].dz, -240);
    EXPECT_EQ(events[2].dx, 3);
    EXPECT_EQ(events[2].dy, -4);
}

// Text arrives as UTF-16 code units, a character outside the first plane
// as its surrogate pair.
TEST_F(SdlWindowTest, TextInputArrivesAsUtf16Characters)
{
    window->attach_input_context(1);
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    SDL_strlcpy(event.text.text, "a\xC3\xA9\xF0\x9F\x98\x80", sizeof event.text.text);  // a, é, 😀
    ASSERT_EQ(SDL_PushEvent(&event), 1);
    const std::vector<WindowMessage> messages = drain();
    std::vector<uint64_t> units;
    for (const WindowMessage& message : messages) {
        if (message.kind == WindowMessageKind::character)
            units.push_back(message.wparam);
    }
    EXPECT_EQ(units, (std::vector<uint64_t>{'a', 0xE9, 0xD83D, 0xDE00}));
    EXPECT_EQ(window->composition_string(true), std::u16string(u"a\u00E9\U0001F600"));
}

TEST_F(SdlWindowTest, ClipboardIsTheDesktops)
{
    ASSERT_TRUE(set_clipboard_text("sword and shield"));
    EXPECT_EQ(get_clipboard_text(), "sword and shield");
    EXPECT_EQ(std::string(SDL_GetClipboardText()), "sword and shield");
}

TEST_F(SdlWindowTest, ClosingTheWindowPostsCloseAndDestroyEndsTheLoop)
{
    SDL_Event event{};
    event.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
    WindowMessage message;
    ASSERT_TRUE(window->get_message(message));
    EXPECT_EQ(message.kind, WindowMessageKind::close);
    window->default_procedure(message);
    EXPECT_FALSE(window->is_created());
    bool quit_seen = false;
    while (window->peek_message(message))
        quit_seen = quit_seen || message.kind == WindowMessageKind::quit;
    EXPECT_TRUE(quit_seen);
}

// The OpenGL device on the window's context: its back buffer takes the
// window's size and is read back as drawn.
TEST_F(SdlWindowTest, GlDeviceDrawsOnTheWindowsContext)
{
    PresentParams params;
    ASSERT_NO_FATAL_FAILURE(make_gl_device(params));
    EXPECT_EQ(params.back_buffer_width, 320u);
    EXPECT_EQ(params.back_buffer_height, 240u);
    ASSERT_EQ(device->clear(kClearTarget, 0xFF00FF00, 1.0f, 0), GfxResult::ok);
    ASSERT_EQ(device->present(), GfxResult::ok);
    SurfaceId back = 0;
    ASSERT_EQ(device->get_back_buffer(0, back), GfxResult::ok);
    std::vector<uint8_t> bytes;
    ASSERT_EQ(device->read_surface(back, bytes), GfxResult::ok);
    device->release_surface(back);
    ASSERT_EQ(bytes.size(), 320u * 240u * 4u);
    EXPECT_EQ(bytes[0], 0x00);  // blue
    EXPECT_EQ(bytes[1], 0xFF);  // green
    EXPECT_EQ(bytes[2], 0x00);  // red
}

// The presentation interval becomes the window's swap interval, at creation
// and at every reset; the device's cursor calls move and hide the window's
// cursor.
TEST_F(SdlWindowTest, GlDeviceTakesThePresentationIntervalAndMovesTheCursor)
{
    PresentParams params;
    params.presentation_interval = kPresentIntervalImmediate;
    ASSERT_NO_FATAL_FAILURE(make_gl_device(params));
    auto* gl = dynamic_cast<GlDevice*>(device.get());
    ASSERT_NE(gl, nullptr);
    EXPECT_EQ(gl->swap_interval(), 0);
    EXPECT_EQ(SDL_GL_GetSwapInterval(), 0);
    params.presentation_interval = kPresentIntervalOne;
    ASSERT_EQ(device->reset(params, nullptr), GfxResult::ok);
    // Where the X server offers no swap control the window shows at once.
    EXPECT_EQ(SDL_GL_GetSwapInterval(), gl->swap_interval());
    EXPECT_EQ(SDL_GL_SetSwapInterval(1) == 0 ? 1 : 0, gl->swap_interval());

    device->show_cursor(false);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    EXPECT_FALSE(device->show_cursor(true));
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    device->set_cursor_position(50, 60, kCursorImmediateUpdate);
    // Ask the X server on a connection of our own: SDL answers the global
    // mouse state from a cache that a warp need not refresh.
    int x = 0, y = 0;
    ASSERT_TRUE(query_x_pointer(x, y));
    EXPECT_EQ(x, 50);
    EXPECT_EQ(y, 60);
}

// Windows come and go (the game's own window is remade at a mode change)
// while the video driver stays up: bringing SDL's X11 driver down and up
// again between two windows left every later pointer warp ignored.
TEST_F(SdlWindowTest, CursorMovesOnEveryNewWindow)
{
    for (int round = 0; round < 4; ++round) {
        window->destroy();
        drain();
        window = std::make_unique<SdlWindow>(&input);
        ASSERT_TRUE(window->create({"c", "ZYN2 test", kStyleOverlappedWindow, {10, 10, 330, 250}}));
        window->show(ShowCommand::normal);
        drain();
        PresentParams params;
        ASSERT_NO_FATAL_FAILURE(make_gl_device(params));
        device->set_cursor_position(40 + round, 30 + round, kCursorImmediateUpdate);
        int x = 0, y = 0;
        ASSERT_TRUE(query_x_pointer(x, y));
        EXPECT_EQ(x, 40 + round) << "round " << round;
        EXPECT_EQ(y, 30 + round) << "round " << round;
        device.reset();
        system.reset();
    }
}

// A scripted run's cursor is the script's: the pointer's own events (the X
// server tells of one whenever the window is mapped under it or warped)
// arrive at no fixed frame, so they are left out, and the scripted click
// still moves the cursor and presses the button at its frame.
TEST_F(SdlWindowTest, AScriptedRunLeavesOutThePointersOwnEvents)
{
    window->destroy();
    drain();
    setenv("ZYN2_CLICKS", "2:40,30", 1);
    window = std::make_unique<SdlWindow>(&input);
    unsetenv("ZYN2_CLICKS");
    ASSERT_TRUE(window->create({"c", "ZYN2 test", kStyleOverlappedWindow, {10, 10, 330, 250}}));
    window->show(ShowCommand::normal);
    drain();
    input.clear();

    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = 200;
    event.motion.y = 100;
    event.motion.xrel = 9;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
    event = SDL_Event{};
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.button = SDL_BUTTON_LEFT;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
    window->on_frame_end();
    WindowMessage message;
    while (window->peek_message(message)) {
        EXPECT_NE(message.kind, WindowMessageKind::mouse_move);
        EXPECT_NE(message.kind, WindowMessageKind::mouse_button_down);
    }
    EXPECT_TRUE(take_input().empty());

    window->on_frame_end();  // frame 2: the scripted click
    std::vector<WindowMessage> moves;
    std::vector<WindowMessage> messages;
    while (window->peek_message(message)) {
        if (message.kind == WindowMessageKind::mouse_move)
            moves.push_back(message);
        else if (message.kind == WindowMessageKind::mouse_button_down)
            messages.push_back(message);
    }
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].lparam, (30 << 16) | 40);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].lparam, (30 << 16) | 40);
    const std::vector<InputEvent> events = take_input();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, InputEventKind::mouse_motion);
    EXPECT_EQ(events[0].dx, 40);
    EXPECT_EQ(events[1].kind, InputEventKind::mouse_button_down);
}

}  // namespace

}  // namespace zyn::platform
