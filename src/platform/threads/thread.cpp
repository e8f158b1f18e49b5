#include "platform/threads/threads.h"

#include "platform/crash/crash_handlers.h"

#include <pthread.h>
#include <unistd.h>

#include <cstring>

namespace zyn::platform {

struct Thread::Impl {
    pthread_t handle{};
    std::function<void()> body;
    bool running = false;  // started and not yet joined
};

namespace {

void* run_thread_body(void* argument)
{
    // The crash reporter's own signal stack: a stack overflow is reported too,
    // and a smaller one that something else gave the thread (a sanitizer gives
    // every thread one) would leave the report no room to finish.
    enable_crash_signal_stack_for_thread();
    (*static_cast<std::function<void()>*>(argument))();
    return nullptr;
}

// The system refuses stacks below its minimum; sizes are taken in whole pages.
size_t usable_stack_size(size_t requested)
{
    const long minimum = sysconf(_SC_THREAD_STACK_MIN);
    const long page = sysconf(_SC_PAGESIZE);
    size_t size = requested;
    if (minimum > 0 && size < static_cast<size_t>(minimum))
        size = static_cast<size_t>(minimum);
    if (page > 0)
        size = (size + static_cast<size_t>(page) - 1) / static_cast<size_t>(page) * static_cast<size_t>(page);
    return size;
}

}  // namespace

Thread::Thread() = default;

Thread::~Thread() { join(); }

bool Thread::start(std::function<void()> body, size_t stack_size)
{
    if (joinable() || !body)
        return false;
    if (!m_impl)
        m_impl = std::make_unique<Impl>();
    m_impl->body = std::move(body);

    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return false;
    bool ok = stack_size == 0 || pthread_attr_setstacksize(&attributes, usable_stack_size(stack_size)) == 0;
    ok = ok && pthread_create(&m_impl->handle, &attributes, run_thread_body, &m_impl->body) == 0;
    pthread_attr_destroy(&attributes);
    m_impl->running = ok;
    if (!ok)
        m_impl->body = nullptr;
    return ok;
}

void Thread::join()
{
    if (!joinable())
        return;
    pthread_join(m_impl->handle, nullptr);
    m_impl->running = false;
    m_impl->body = nullptr;
}

bool Thread::joinable() const { return m_impl && m_impl->running; }

void set_current_thread_name(const char* name)
{
    // The kernel keeps 15 bytes and the terminator; longer names are refused, so cut them.
    char cut[16] = {};
    if (name)
        std::memcpy(cut, name, strnlen(name, sizeof cut - 1));
    pthread_setname_np(pthread_self(), cut);
}

uint64_t current_thread_id() { return static_cast<uint64_t>(gettid()); }

}  // namespace zyn::platform
