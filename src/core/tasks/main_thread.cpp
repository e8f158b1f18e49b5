#include "core/tasks/main_thread.h"

#include <atomic>
#include <cstdint>

#include "platform/threads/threads.h"

namespace zyn::core {

namespace {
// Static initialisation runs on the thread that later enters main.
std::atomic<uint64_t> g_main_thread_id{platform::current_thread_id()};
}  // namespace

void set_main_thread_id() { g_main_thread_id.store(platform::current_thread_id(), std::memory_order_release); }

bool is_main_thread() { return platform::current_thread_id() == g_main_thread_id.load(std::memory_order_acquire); }

}  // namespace zyn::core
