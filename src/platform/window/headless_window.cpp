/*
 * Stands in for a real window without any display: its state is plain fields, and its messages
 * wait in a queue until peek_message or get_message takes them. Calls that change the window, such
 * as show and user_resize, queue the messages that tell of it. Time moves only through
 * on_frame_end, which counts frames, plays the scripted keys and clicks, and posts a close at the
 * frame limit. One non-recursive mutex guards the state, so code that holds it must not call
 * another method that locks.
 */
#include "platform/window/window.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/input/input_queue.h"

namespace zyn::platform {

// ZYN2_FRAMES as a whole decimal number above 0; anything else means no limit.
int64_t frame_limit_from_environment()
{
    const char* text = std::getenv("ZYN2_FRAMES");
    // strtoll would skip leading blanks and take a sign; the digit test refuses both.
    if (!text || text[0] < '0' || text[0] > '9')
        return 0;
    char* end = nullptr;
    // strtoll reports overflow through errno but never clears it, so an older error would
    // otherwise look like a bad number.
    errno = 0;
    const long long frames = std::strtoll(text, &end, 10);
    // The number has to reach the end of the text: "60" limits to 60 frames, "60x" sets no limit.
    if (errno != 0 || *end != '\0' || frames <= 0)
        return 0;
    return static_cast<int64_t>(frames);
}

namespace {

// Frame sizes of the headless window's decorations, in pixels: a sizing
// border on every side, a caption above and a menu bar when asked for.
constexpr int32_t kBorder = 8;
constexpr int32_t kCaption = 23;
constexpr int32_t kMenuBar = 20;
constexpr InputContextId kNoInputContext = 0;

}  // namespace

// The environment is read once, here; later changes go through the setters.
HeadlessWindow::HeadlessWindow()
    : m_frame_limit(frame_limit_from_environment())
    , m_scripted_keys(scripted_keys_from_environment())
    , m_scripted_clicks(scripted_clicks_from_environment())
{
}

bool HeadlessWindow::create(const WindowCreateInfo& info)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Refused before any field is touched, so a failed call leaves the earlier state as it was.
    if (info.rect.width() <= 0 || info.rect.height() <= 0)
        return false;
    m_created = true;
    m_style = info.style;
    m_rect = info.rect;
    m_restored_rect = info.rect;
    return true;
}

void HeadlessWindow::show(ShowCommand command)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const ShowCommand previous = m_show;
    m_show = command;
    uint64_t size_kind = kSizeRestored;
    switch (command) {
    case ShowCommand::maximized:
        // Only the change into maximized saves the rectangle. A second maximize would save the
        // maximized area over it, and restore could not bring the old place back.
        if (previous != ShowCommand::maximized)
            m_restored_rect = m_rect;
        m_rect = m_maximized_area;
        size_kind = kSizeMaximized;
        break;
    case ShowCommand::minimized:
        // The rectangle is kept; only the message says that the window is minimized.
        size_kind = kSizeMinimized;
        break;
    case ShowCommand::restore:
        if (previous == ShowCommand::maximized)
            m_rect = m_restored_rect;
        // Restore is an action and not a state, so last_show_command reports normal afterwards.
        m_show = ShowCommand::normal;
        break;
    case ShowCommand::normal:
        break;
    }
    // Both messages are queued on every call, show before size, even when the rectangle did not
    // change.
    m_queue.push_back({WindowMessageKind::show, 1, 0, 0});
    m_queue.push_back({WindowMessageKind::size, size_kind, 0, 0});
}

void HeadlessWindow::destroy()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_created = false;
    std::deque<WindowMessage> kept;
    // Pending messages die with the window, but a quit is meant for the message loop and has to
    // survive, in its old order.
    for (const WindowMessage& message : m_queue) {
        if (message.kind == WindowMessageKind::quit)
            kept.push_back(message);
    }
    m_queue.swap(kept);
}

bool HeadlessWindow::is_created() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_created;
}

void HeadlessWindow::set_style(uint32_t style)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_style = style;
}

uint32_t HeadlessWindow::style() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_style;
}

WindowRect HeadlessWindow::window_rect() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_rect;
}

WindowRect HeadlessWindow::client_rect() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Framing an empty rectangle gives the thickness of the decorations: 8 + 8 = 16 wide and 31 +
    // 8 = 39 high, or 0 for a popup. An 816x639 window so has an 800x600 client area. The menu bar
    // is not counted here.
    const WindowRect frame = adjust_window_rect(WindowRect{0, 0, 0, 0}, m_style, false);
    // A window smaller than its frame has an empty client area, not a negative one.
    const int32_t width = std::max(0, m_rect.width() - frame.width());
    const int32_t height = std::max(0, m_rect.height() - frame.height());
    return WindowRect{0, 0, width, height};
}

void HeadlessWindow::set_position(const WindowRect& rect, uint32_t flags)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const WindowRect before = m_rect;
    // The move keeps the current size and the resize below starts from the new corner, so the two
    // flags work independently and together.
    if (!(flags & kPositionNoMove)) {
        const int32_t width = m_rect.width();
        const int32_t height = m_rect.height();
        m_rect.left = rect.left;
        m_rect.top = rect.top;
        m_rect.right = rect.left + width;
        m_rect.bottom = rect.top + height;
    }
    if (!(flags & kPositionNoSize)) {
        m_rect.right = m_rect.left + rect.width();
        m_rect.bottom = m_rect.top + rect.height();
    }
    if (flags & kPositionShow)
        m_queue.push_back({WindowMessageKind::show, 1, 0, 0});
    // Compares sizes and not rectangles: a plain move queues no size message.
    if (m_rect.width() != before.width() || m_rect.height() != before.height())
        m_queue.push_back({WindowMessageKind::size, kSizeRestored, 0, 0});
}

void HeadlessWindow::activate()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_activations;
}

// The minimum binds only user_resize, through set_client_size_locked; set_position and show ignore
// it.
void HeadlessWindow::set_min_track_size(int32_t width, int32_t height)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_min_track_width = width;
    m_min_track_height = height;
}

WindowRect HeadlessWindow::maximized_area() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_maximized_area;
}

// Takes no lock, because client_rect and set_client_size_locked call it with the mutex held. With
// a menu, a client area of 0,0,800,600 becomes -8,-51,808,608; a popup has no frame and comes back
// unchanged.
WindowRect HeadlessWindow::adjust_window_rect(const WindowRect& client, uint32_t style, bool menu) const
{
    if (style & kStylePopup)
        return client;
    return WindowRect{client.left - kBorder, client.top - kBorder - kCaption - (menu ? kMenuBar : 0),
                      client.right + kBorder, client.bottom + kBorder};
}

// Returns the old context so that the caller can give it back to attach_input_context; 0 when none
// was attached.
InputContextId HeadlessWindow::detach_input_context()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const InputContextId previous = m_input_context;
    m_input_context = kNoInputContext;
    return previous;
}

void HeadlessWindow::attach_input_context(InputContextId context)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_input_context = context;
}

bool HeadlessWindow::has_input_context() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_input_context != kNoInputContext;
}

std::u16string HeadlessWindow::composition_string(bool result) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return result ? m_composition_result : m_composition;
}

void HeadlessWindow::clip_cursor(const WindowRect* rect)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A null rectangle frees the cursor and clears the stored area.
    m_cursor_clipped = rect != nullptr;
    m_cursor_clip = rect ? *rect : WindowRect{};
}

// Removes the message it returns, and hands out a quit like any other, with true.
bool HeadlessWindow::peek_message(WindowMessage& out)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_queue.empty())
        return false;
    out = m_queue.front();
    m_queue.pop_front();
    return true;
}

// False means quit, which is also the answer to an empty queue, so a loop on this call ends once
// all messages are handled.
bool HeadlessWindow::get_message(WindowMessage& out)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_queue.empty()) {
        // Nothing can arrive by itself, so waiting would never end.
        out = WindowMessage{WindowMessageKind::quit, 0, 0, 0};
        return false;
    }
    out = m_queue.front();
    m_queue.pop_front();
    return out.kind != WindowMessageKind::quit;
}

void HeadlessWindow::post_message(const WindowMessage& message)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_queue.push_back(message);
}

// Holds no lock, since destroy takes the mutex itself.
int64_t HeadlessWindow::default_procedure(const WindowMessage& message)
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

void HeadlessWindow::on_frame_end()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Counted first, so the limit and the scripts below all compare with the number of the frame
    // that just ended.
    ++m_frames;
    // The flag makes this a single close. Testing with >= lets a limit set below the current count
    // take effect at the next frame.
    if (m_frame_limit > 0 && m_frames >= m_frame_limit && !m_close_posted) {
        m_queue.push_back(WindowMessage{WindowMessageKind::close, 0, 0, 0});
        m_close_posted = true;
    }
    for (const ScriptedKey& key : m_scripted_keys) {
        // A key of frame 10 held for 3 goes down at 10 and up at 13. The hold has to be at least
        // 1, as the parser ensures; with 0 the release branch would not be reached.
        if (key.frame == m_frames) {
            main_window_input().push_key(key.scan_code, true);
            // Looks at the whole script, so a shift that goes down in this same frame counts
            // wherever it stands in the list. 0 means that the key types nothing.
            if (const char16_t typed = scripted_typed_character(m_scripted_keys, m_frames, key.scan_code))
                m_queue.push_back({WindowMessageKind::character, typed, 0, 0});
        } else if (key.frame + key.held_frames == m_frames)
            main_window_input().push_key(key.scan_code, false);
    }
    for (const ScriptedClick& click : m_scripted_clicks) {
        if (click.frame == m_frames) {
            // The input queue takes relative motion, so the last scripted position is remembered:
            // from 100,50 a click at 130,40 pushes 30,-10.
            main_window_input().push_mouse_motion(click.x - m_scripted_cursor[0], click.y - m_scripted_cursor[1]);
            m_scripted_cursor[0] = click.x;
            m_scripted_cursor[1] = click.y;
            // The move is queued ahead of the button, so the message loop sees the cursor arrive
            // before the press.
            m_queue.push_back({WindowMessageKind::mouse_move, 0, pack_point(click.x, click.y), 0});
            main_window_input().push_mouse_button(kMouseButtonLeft, true);
            m_queue.push_back(
                {WindowMessageKind::mouse_button_down, kMouseButtonLeft, pack_point(click.x, click.y), 0});
        } else if (click.frame + click.held_frames == m_frames) {
            main_window_input().push_mouse_button(kMouseButtonLeft, false);
            m_queue.push_back({WindowMessageKind::mouse_button_up, kMouseButtonLeft, pack_point(click.x, click.y), 0});
        }
    }
}

// The caller holds the mutex. The top left corner stays, and the minimum applies to the outer
// size: a framed 800x600 client needs 816x639, but a minimum width of 1000 makes it 1000 wide.
void HeadlessWindow::set_client_size_locked(int32_t width, int32_t height)
{
    const WindowRect frame = adjust_window_rect(WindowRect{0, 0, 0, 0}, m_style, false);
    const int32_t outer_width = std::max(width + frame.width(), m_min_track_width);
    const int32_t outer_height = std::max(height + frame.height(), m_min_track_height);
    m_rect.right = m_rect.left + outer_width;
    m_rect.bottom = m_rect.top + outer_height;
}

// Queues what a drag of the border brings, in that order: the size message lies between enter and
// exit, and comes even when the size stays the same.
void HeadlessWindow::user_resize(int32_t client_width, int32_t client_height)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_queue.push_back({WindowMessageKind::enter_size_move, 0, 0, 0});
    set_client_size_locked(client_width, client_height);
    m_queue.push_back({WindowMessageKind::size, kSizeRestored, 0, 0});
    m_queue.push_back({WindowMessageKind::exit_size_move, 0, 0, 0});
}

void HeadlessWindow::set_composition(const std::u16string& result, const std::u16string& composing)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_composition_result = result;
    m_composition = composing;
}

// One message per UTF-16 unit, so a character outside the basic plane arrives as two messages.
void HeadlessWindow::type_text(const std::u16string& text)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const char16_t unit : text)
        m_queue.push_back({WindowMessageKind::character, unit, 0, 0});
}

// Used at the next maximize; a window already maximized keeps its rectangle until then.
void HeadlessWindow::set_maximized_area(const WindowRect& area)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_maximized_area = area;
}

// 0 or less removes the limit. Once a close has been posted, a new limit does not post another.
void HeadlessWindow::set_frame_limit(int64_t frames)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_frame_limit = frames > 0 ? frames : 0;
}

// Frames are matched exactly, so keys set for frames already counted are not pressed.
void HeadlessWindow::set_scripted_keys(std::vector<ScriptedKey> keys)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_scripted_keys = std::move(keys);
}

void HeadlessWindow::set_scripted_clicks(std::vector<ScriptedClick> clicks)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_scripted_clicks = std::move(clicks);
}

int64_t HeadlessWindow::frame_count() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_frames;
}

bool HeadlessWindow::cursor_clipped() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_cursor_clipped;
}

WindowRect HeadlessWindow::cursor_clip() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_cursor_clip;
}

ShowCommand HeadlessWindow::last_show_command() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_show;
}

int32_t HeadlessWindow::activation_count() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_activations;
}

}  // namespace zyn::platform
