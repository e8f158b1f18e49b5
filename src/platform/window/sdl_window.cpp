#include "platform/window/sdl_window.h"

#include <SDL2/SDL.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>

#include "platform/input/input_queue.h"
#include "platform/window/sdl_key_map.h"

namespace zyn::platform {
namespace {

constexpr int32_t kWheelDelta = 120;  // one notch of the wheel, as the original messages counted it
// The mouse id the scripted clicks' events carry. While a run is scripted,
// the pointer's own events (the window mapped under it, the X server's
// answers to a warp, a person's hand) are left out: they arrive a frame
// sooner or later from run to run and would move the scripted cursor.
constexpr uint32_t kScriptedMouseId = 0x5A594E32u;

uint32_t modifiers_of(uint16_t mod)
{
    uint32_t bits = 0;
    if (mod & KMOD_SHIFT)
        bits |= kModifierShift;
    if (mod & KMOD_CTRL)
        bits |= kModifierControl;
    if (mod & KMOD_ALT)
        bits |= kModifierAlt;
    return bits;
}

// SDL numbers the buttons left 1, middle 2, right 3, then the extra ones;
// the engine counts left 0, right 1, middle 2, then the extra ones.
int32_t engine_button(uint8_t sdl_button)
{
    switch (sdl_button) {
    case SDL_BUTTON_LEFT:
        return kMouseButtonLeft;
    case SDL_BUTTON_RIGHT:
        return 1;
    case SDL_BUTTON_MIDDLE:
        return 2;
    default:
        return sdl_button - 1;
    }
}

// UTF-8 from SDL into UTF-16 code units; a malformed byte becomes U+FFFD.
std::u16string utf16_from_utf8(const char* text)
{
    std::u16string out;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    while (*bytes) {
        uint32_t code = 0xFFFD;
        int extra = 0;
        if (*bytes < 0x80) {
            code = *bytes;
        } else if ((*bytes & 0xE0) == 0xC0) {
            code = *bytes & 0x1F;
            extra = 1;
        } else if ((*bytes & 0xF0) == 0xE0) {
            code = *bytes & 0x0F;
            extra = 2;
        } else if ((*bytes & 0xF8) == 0xF0) {
            code = *bytes & 0x07;
            extra = 3;
        }
        ++bytes;
        for (int i = 0; i < extra; ++i, ++bytes) {
            if ((*bytes & 0xC0) != 0x80) {
                code = 0xFFFD;
                break;
            }
            code = (code << 6) | (*bytes & 0x3F);
        }
        if (code >= 0x10000 && code <= 0x10FFFF) {
            code -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(code > 0xFFFF ? 0xFFFD : code));
        }
    }
    return out;
}

// The modifier bit SDL gives a held key of this scan code; 0 for other keys.
uint16_t modifier_of_scan_code(SDL_Scancode code)
{
    switch (code) {
    case SDL_SCANCODE_LSHIFT:
        return KMOD_LSHIFT;
    case SDL_SCANCODE_RSHIFT:
        return KMOD_RSHIFT;
    case SDL_SCANCODE_LCTRL:
        return KMOD_LCTRL;
    case SDL_SCANCODE_RCTRL:
        return KMOD_RCTRL;
    case SDL_SCANCODE_LALT:
        return KMOD_LALT;
    case SDL_SCANCODE_RALT:
        return KMOD_RALT;
    default:
        return 0;
    }
}

}  // namespace

SdlWindow::SdlWindow(InputQueue* input)
    : m_input(input ? *input : main_window_input())
    , m_frame_limit(frame_limit_from_environment())
    , m_scripted_keys(scripted_keys_from_environment())
    , m_scripted_clicks(scripted_clicks_from_environment())
{
}

SdlWindow::~SdlWindow() { destroy(); }

bool SdlWindow::video_available(std::string& error)
{
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        error = "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
        return false;
    }
    return hold_video(error);
}

namespace {

// Xlib's own answer to a lost X server is exit() from whichever thread made
// the failing call (often the render thread): the static objects are then
// destroyed under the feet of the threads still running, and the process
// hangs or crashes instead of ending. Nothing can be drawn or read any more,
// so the process ends at once, saying why.
int on_display_lost(Display*)
{
    static const char kMessage[] = "The connection to the X server was lost: ending the game.\n";
    (void)!write(STDERR_FILENO, kMessage, sizeof(kMessage) - 1);
    _exit(EXIT_FAILURE);
}

}  // namespace

bool SdlWindow::hold_video(std::string& error)
{
    static std::mutex mutex;
    static bool held = false;
    std::lock_guard<std::mutex> lock(mutex);
    if (held)
        return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("SDL cannot open the display: ") + SDL_GetError();
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::strcmp(driver, "x11") == 0) {
        XSetIOErrorHandler(on_display_lost);
        // A write to the socket of a server that has gone raises SIGPIPE,
        // whose default ends the process silently before Xlib can see the
        // failed write; ignored, the write fails with EPIPE and reaches the
        // handler above, as a failed read does.
        signal(SIGPIPE, SIG_IGN);
    }
    held = true;
    return true;
}

void SdlWindow::request_gl_context_attributes()
{
    // The device draws into framebuffers of its own and shows them here, so
    // the window needs no depth buffer and no multisampling of its own.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
}

bool SdlWindow::create(const WindowCreateInfo& info)
{
    if (m_window || info.rect.width() <= 0 || info.rect.height() <= 0)
        return false;
    std::string error;
    if (!hold_video(error))
        return false;
    m_wake_event = SDL_RegisterEvents(1);
    request_gl_context_attributes();
    m_style = info.style;
    const bool popup = (info.style & kStylePopup) != 0;
    const uint32_t flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN |
                           (popup ? SDL_WINDOW_BORDERLESS : SDL_WINDOW_RESIZABLE);
    m_window = SDL_CreateWindow(info.title.c_str(), info.rect.left, info.rect.top, info.rect.width(),
                                info.rect.height(), flags);
    if (!m_window)
        return false;
    SDL_StopTextInput();
    m_input_context = 1;
    push(WindowMessageKind::create);
    return true;
}

void SdlWindow::destroy()
{
    if (!m_window)
        return;
    SDL_DestroyWindow(m_window);
    m_window = nullptr;
    std::lock_guard<std::mutex> lock(m_mutex);
    std::erase_if(m_queue, [](const WindowMessage& m) { return m.kind != WindowMessageKind::quit; });
    m_queue.push_back(WindowMessage{WindowMessageKind::destroy, 0, 0, 0});
    m_queue.push_back(WindowMessage{WindowMessageKind::quit, 0, 0, 0});
}

void SdlWindow::show(ShowCommand command)
{
    if (!m_window)
        return;
    SDL_ShowWindow(m_window);
    switch (command) {
    case ShowCommand::maximized:
        SDL_MaximizeWindow(m_window);
        break;
    case ShowCommand::minimized:
        SDL_MinimizeWindow(m_window);
        break;
    case ShowCommand::restore:
        SDL_RestoreWindow(m_window);
        break;
    case ShowCommand::normal:
        break;
    }
    push(WindowMessageKind::show, 1);
}

// A popup is the fullscreen window: borderless, over the whole display.
void SdlWindow::set_style(uint32_t style)
{
    m_style = style;
    if (!m_window)
        return;
    const bool popup = (style & kStylePopup) != 0;
    SDL_SetWindowBordered(m_window, popup ? SDL_FALSE : SDL_TRUE);
    SDL_SetWindowResizable(m_window, popup ? SDL_FALSE : SDL_TRUE);
}

WindowRect SdlWindow::window_rect() const
{
    if (!m_window)
        return {};
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(m_window, &x, &y);
    SDL_GetWindowSize(m_window, &w, &h);
    int top = 0, left = 0, bottom = 0, right = 0;
    SDL_GetWindowBordersSize(m_window, &top, &left, &bottom, &right);
    return WindowRect{x - left, y - top, x + w + right, y + h + bottom};
}

WindowRect SdlWindow::client_rect() const
{
    if (!m_window)
        return {};
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(m_window, &w, &h);
    return WindowRect{0, 0, w, h};
}

// The rectangle is the outer one; SDL places and sizes the client area.
void SdlWindow::set_position(const WindowRect& rect, uint32_t flags)
{
    if (!m_window)
        return;
    int top = 0, left = 0, bottom = 0, right = 0;
    SDL_GetWindowBordersSize(m_window, &top, &left, &bottom, &right);
    if (!(flags & kPositionNoMove))
        SDL_SetWindowPosition(m_window, rect.left + left, rect.top + top);
    if (!(flags & kPositionNoSize))
        SDL_SetWindowSize(m_window, rect.width() - left - right, rect.height() - top - bottom);
    if (flags & kPositionShow)
        SDL_ShowWindow(m_window);
}

void SdlWindow::activate()
{
    if (m_window)
        SDL_RaiseWindow(m_window);
}

void SdlWindow::set_min_track_size(int32_t width, int32_t height)
{
    if (m_window)
        SDL_SetWindowMinimumSize(m_window, width, height);
}

WindowRect SdlWindow::maximized_area() const
{
    SDL_Rect area{0, 0, 1920, 1080};
    const int display = m_window ? SDL_GetWindowDisplayIndex(m_window) : 0;
    SDL_GetDisplayUsableBounds(display < 0 ? 0 : display, &area);
    return WindowRect{area.x, area.y, area.x + area.w, area.y + area.h};
}

// SDL sizes the client area itself; the frame is what the window manager
// draws, known only once a window exists.
WindowRect SdlWindow::adjust_window_rect(const WindowRect& client, uint32_t style, bool menu) const
{
    int top = 0, left = 0, bottom = 0, right = 0;
    if (m_window && !(style & kStylePopup))
        SDL_GetWindowBordersSize(m_window, &top, &left, &bottom, &right);
    return WindowRect{client.left - left, client.top - top, client.right + right, client.bottom + bottom};
}

InputContextId SdlWindow::detach_input_context()
{
    const InputContextId context = m_input_context;
    m_input_context = 0;
    SDL_StopTextInput();
    return context;
}

void SdlWindow::attach_input_context(InputContextId context)
{
    m_input_context = context;
    if (context != 0)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}

std::u16string SdlWindow::composition_string(bool result) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return result ? m_composition_result : m_composition;
}

void SdlWindow::clip_cursor(const WindowRect* rect)
{
    if (!m_window)
        return;
    if (!rect) {
        SDL_SetWindowMouseRect(m_window, nullptr);
        return;
    }
    const WindowRect outer = window_rect();
    const SDL_Rect area{rect->left - outer.left, rect->top - outer.top, rect->width(), rect->height()};
    SDL_SetWindowMouseRect(m_window, &area);
}

void SdlWindow::push(WindowMessageKind kind, uint64_t wparam, int64_t lparam, uint32_t modifiers)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_queue.push_back(WindowMessage{kind, wparam, lparam, modifiers});
}

bool SdlWindow::pop(WindowMessage& out)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_queue.empty())
        return false;
    out = m_queue.front();
    m_queue.pop_front();
    return true;
}

void SdlWindow::translate(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_QUIT:
        push(WindowMessageKind::close);
        break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        // SDL tells of a new size once the user has sized the window, which
        // the engine learns from the end of a sizing move: a resize is one
        // whole move (the engine resets the device only if the size changed).
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
            const bool maximized = (SDL_GetWindowFlags(m_window) & SDL_WINDOW_MAXIMIZED) != 0;
            const WindowRect client = client_rect();
            if (!maximized)
                push(WindowMessageKind::enter_size_move);
            push(WindowMessageKind::size, maximized ? kSizeMaximized : kSizeRestored,
                 pack_point(client.width(), client.height()));
            if (!maximized)
                push(WindowMessageKind::exit_size_move);
            break;
        }
        case SDL_WINDOWEVENT_MINIMIZED:
            push(WindowMessageKind::size, kSizeMinimized);
            break;
        case SDL_WINDOWEVENT_RESTORED: {
            const WindowRect client = client_rect();
            push(WindowMessageKind::size, kSizeRestored, pack_point(client.width(), client.height()));
            break;
        }
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            push(WindowMessageKind::activate_app, 1);
            push(WindowMessageKind::activate, 1);
            push(WindowMessageKind::set_focus);
            m_input.push(InputEvent{InputEventKind::focus_gained});
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            push(WindowMessageKind::activate_app, 0);
            push(WindowMessageKind::activate, 0);
            push(WindowMessageKind::kill_focus);
            m_input.push(InputEvent{InputEventKind::focus_lost});
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            push(WindowMessageKind::paint);
            break;
        case SDL_WINDOWEVENT_CLOSE:
            push(WindowMessageKind::close);
            break;
        default:
            break;
        }
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const bool down = event.type == SDL_KEYDOWN;
        const int32_t scan_code = input_scan_code(event.key.keysym.scancode);
        if (scan_code != 0 && !event.key.repeat)
            m_input.push_key(scan_code, down);
        const uint32_t modifiers = modifiers_of(event.key.keysym.mod);
        // Keys held with Alt are system keys, as the original window got them.
        const bool system = (modifiers & kModifierAlt) != 0;
        const WindowMessageKind kind = down ? (system ? WindowMessageKind::sys_key_down : WindowMessageKind::key_down)
                                            : (system ? WindowMessageKind::sys_key_up : WindowMessageKind::key_up);
        const int64_t repeat = (down && event.key.repeat) ? kKeyWasDown : 0;
        push(kind, virtual_key_code(event.key.keysym.sym), (static_cast<int64_t>(scan_code) << 16) | repeat, modifiers);
        break;
    }
    case SDL_TEXTINPUT: {
        const std::u16string text = utf16_from_utf8(event.text.text);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_composition_result = text;
            m_composition.clear();
        }
        for (char16_t unit : text)
            push(WindowMessageKind::character, unit);
        break;
    }
    case SDL_TEXTEDITING: {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_composition = utf16_from_utf8(event.edit.text);
        }
        push(WindowMessageKind::ime_composition, 0, kCompositionString);
        break;
    }
    case SDL_MOUSEMOTION:
        if (!m_scripted_clicks.empty() && event.motion.which != kScriptedMouseId)
            break;
        m_input.push_mouse_motion(event.motion.xrel, event.motion.yrel);
        push(WindowMessageKind::mouse_move, 0, pack_point(event.motion.x, event.motion.y));
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (!m_scripted_clicks.empty() && event.button.which != kScriptedMouseId)
            break;
        const bool down = event.type == SDL_MOUSEBUTTONDOWN;
        const int32_t button = engine_button(event.button.button);
        m_input.push_mouse_button(button, down);
        push(down ? WindowMessageKind::mouse_button_down : WindowMessageKind::mouse_button_up,
             static_cast<uint64_t>(button), pack_point(event.button.x, event.button.y));
        break;
    }
    case SDL_MOUSEWHEEL: {
        const int32_t notches = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        m_input.push_mouse_wheel(notches * kWheelDelta);
        push(WindowMessageKind::mouse_wheel, static_cast<uint64_t>(static_cast<int64_t>(notches * kWheelDelta)));
        break;
    }
    default:
        break;
    }
}

bool SdlWindow::peek_message(WindowMessage& out)
{
    if (m_window) {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            translate(event);
    }
    return pop(out);
}

bool SdlWindow::get_message(WindowMessage& out)
{
    while (!pop(out)) {
        if (!m_window)
            return false;
        SDL_Event event;
        if (!SDL_WaitEvent(&event))
            return false;
        translate(event);
    }
    return out.kind != WindowMessageKind::quit;
}

void SdlWindow::post_message(const WindowMessage& message)
{
    push(message.kind, message.wparam, message.lparam, message.modifiers);
    if (m_wake_event != 0 && m_wake_event != static_cast<uint32_t>(-1)) {
        SDL_Event wake{};
        wake.type = m_wake_event;
        SDL_PushEvent(&wake);
    }
}

int64_t SdlWindow::default_procedure(const WindowMessage& message)
{
    switch (message.kind) {
    case WindowMessageKind::close:
        destroy();
        return 0;
    case WindowMessageKind::nc_hit_test:
        return 1;  // the client area
    default:
        return 0;
    }
}

void SdlWindow::on_frame_end()
{
    ++m_frames;
    if (m_frame_limit > 0 && m_frames >= m_frame_limit && !m_close_posted) {
        push(WindowMessageKind::close);
        m_close_posted = true;
    }
    for (const ScriptedKey& key : m_scripted_keys) {
        if (key.frame == m_frames)
            push_scripted_key(key.scan_code, true);
        else if (key.frame + key.held_frames == m_frames)
            push_scripted_key(key.scan_code, false);
    }
    for (const ScriptedClick& click : m_scripted_clicks) {
        if (click.frame == m_frames)
            push_scripted_click(click, true);
        else if (click.frame + click.held_frames == m_frames)
            push_scripted_click(click, false);
    }
}

// A key as the keyboard's driver reports it: its scan code, the key code of
// the current layout and the modifiers the scripted keys hold.
void SdlWindow::push_scripted_key(int32_t scan_code, bool down)
{
    const auto code = static_cast<SDL_Scancode>(sdl_scan_code(scan_code));
    if (!m_window || code == SDL_SCANCODE_UNKNOWN)
        return;
    if (down)
        m_scripted_modifiers |= modifier_of_scan_code(code);
    else
        m_scripted_modifiers &= static_cast<uint16_t>(~modifier_of_scan_code(code));
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = SDL_GetWindowID(m_window);
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = code;
    event.key.keysym.sym = SDL_GetKeyFromScancode(code);
    event.key.keysym.mod = m_scripted_modifiers;
    SDL_PushEvent(&event);
    // A real keyboard's press of a printable key also types its character,
    // unless control or alt make it a shortcut.
    const bool shortcut = (m_scripted_modifiers & (KMOD_CTRL | KMOD_ALT)) != 0;
    const char16_t typed = down && !shortcut ? typed_character(scan_code, (m_scripted_modifiers & KMOD_SHIFT) != 0) : 0;
    if (typed != 0) {
        SDL_Event text{};
        text.type = SDL_TEXTINPUT;
        text.text.windowID = event.key.windowID;
        text.text.text[0] = static_cast<char>(typed);  // the US layout types ASCII only
        SDL_PushEvent(&text);
    }
}

// The move to the click's point, then the left button down; or the button up there.
void SdlWindow::push_scripted_click(const ScriptedClick& click, bool down)
{
    if (!m_window)
        return;
    const uint32_t window_id = SDL_GetWindowID(m_window);
    if (down) {
        SDL_Event motion{};
        motion.type = SDL_MOUSEMOTION;
        motion.motion.windowID = window_id;
        motion.motion.which = kScriptedMouseId;
        motion.motion.x = click.x;
        motion.motion.y = click.y;
        motion.motion.xrel = click.x - m_scripted_cursor[0];
        motion.motion.yrel = click.y - m_scripted_cursor[1];
        m_scripted_cursor[0] = click.x;
        m_scripted_cursor[1] = click.y;
        SDL_PushEvent(&motion);
    }
    SDL_Event button{};
    button.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    button.button.windowID = window_id;
    button.button.which = kScriptedMouseId;
    button.button.button = SDL_BUTTON_LEFT;
    button.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    button.button.clicks = 1;
    button.button.x = click.x;
    button.button.y = click.y;
    SDL_PushEvent(&button);
}

}  // namespace zyn::platform
