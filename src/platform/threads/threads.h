#pragma once
// Threads, locks and events in place of the original platform's threads,
// critical sections and events.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace zyn::platform {

// A joinable thread started with a stack size (0 = the system default) and
// with the crash reporter's alternate signal stack.
class Thread {
public:
    Thread();
    ~Thread();  // joins a thread that still runs
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    [[nodiscard]] bool start(std::function<void()> body, size_t stack_size = 0);
    void join();
    [[nodiscard]] bool joinable() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// Names the calling thread for debuggers and crash reports (at most 15 bytes are kept by the system).
void set_current_thread_name(const char* name);
uint64_t current_thread_id();

// A recursive lock, like a critical section.
class CriticalSection {
public:
    void lock() { m_mutex.lock(); }
    void unlock() { m_mutex.unlock(); }
    bool try_lock() { return m_mutex.try_lock(); }

private:
    std::recursive_mutex m_mutex;
};

// An event: manual reset stays signalled until reset; auto reset wakes one waiter and clears itself.
class Event {
public:
    explicit Event(bool manual_reset, bool initially_set = false);
    void set();
    void reset();
    void wait();
    [[nodiscard]] bool wait_for(uint32_t ms);  // true when signalled, false on time-out
    [[nodiscard]] bool is_set() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_manual;
    bool m_set;
};

}  // namespace zyn::platform
