#include "platform/threads/threads.h"

#include <chrono>

namespace zyn::platform {

Event::Event(bool manual_reset, bool initially_set) : m_manual(manual_reset), m_set(initially_set) {}

void Event::set()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_set = true;
    }
    // Every waiter wakes and rechecks; with auto reset the first to take the
    // lock clears the event and the rest sleep again, so no wake-up is lost
    // to a waiter that is just timing out.
    m_cv.notify_all();
}

void Event::reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_set = false;
}

void Event::wait()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_cv.wait(lock, [this] { return m_set; });
    if (!m_manual)
        m_set = false;
}

bool Event::wait_for(uint32_t ms)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_cv.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_set; }))
        return false;
    if (!m_manual)
        m_set = false;
    return true;
}

bool Event::is_set() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_set;
}

}  // namespace zyn::platform
