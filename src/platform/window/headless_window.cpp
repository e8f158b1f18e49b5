#include "platform/window/window.h"

#include <cerrno>
#include <cstdlib>

namespace platform {
namespace {

// ZYN2_FRAMES as a whole decimal number above 0; anything else means no limit.
int64_t read_frame_limit()
{
    const char* text = std::getenv("ZYN2_FRAMES");
    if (!text || text[0] < '0' || text[0] > '9')
        return 0;
    char* end = nullptr;
    errno = 0;
    const long long frames = std::strtoll(text, &end, 10);
    if (errno != 0 || *end != '\0' || frames <= 0)
        return 0;
    return static_cast<int64_t>(frames);
}

}  // namespace

HeadlessWindow::HeadlessWindow() : m_frame_limit(read_frame_limit()) {}

bool HeadlessWindow::create(const char* title, int width, int height)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_created = true;
    return true;
}

void HeadlessWindow::show() {}

void HeadlessWindow::destroy()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_created = false;
    std::deque<WindowMessage> kept;
    for (const WindowMessage& message : m_queue) {
        if (message.kind == WindowMessageKind::quit)
            kept.push_back(message);
    }
    m_queue.swap(kept);
}

bool HeadlessWindow::peek_message(WindowMessage& out)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_queue.empty())
        return false;
    out = m_queue.front();
    m_queue.pop_front();
    return true;
}

bool HeadlessWindow::get_message(WindowMessage& out)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_queue.empty()) {
        // Nothing can arrive by itself, so waiting would never end.
        out = WindowMessage{WindowMessageKind::quit, 0, 0};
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

void HeadlessWindow::on_frame_end()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_frames;
    if (m_frame_limit > 0 && m_frames >= m_frame_limit && !m_close_posted) {
        m_queue.push_back(WindowMessage{WindowMessageKind::close, 0, 0});
        m_close_posted = true;
    }
}

void HeadlessWindow::set_frame_limit(int64_t frames)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_frame_limit = frames > 0 ? frames : 0;
}

int64_t HeadlessWindow::frame_count() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_frames;
}

bool HeadlessWindow::is_created() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_created;
}

}  // namespace platform
