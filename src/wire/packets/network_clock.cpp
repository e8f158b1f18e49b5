/*
 * Serves time from the performance counter, or from a stored value while the driven flag is set.
 */
#include "wire/packets/network_clock.h"

#include <atomic>

#include "platform/clock/clock.h"

namespace zyn::wire {

namespace {

std::atomic<bool> g_driven{false};
std::atomic<double> g_driven_seconds{0.0};

double counter_seconds()
{
    // Set once, by the first call to get here; readings count from it.
    static const int64_t start = platform::performance_counter();
    return static_cast<double>(platform::performance_counter() - start) /
           static_cast<double>(platform::performance_frequency());
}

}  // namespace

double network_seconds()
{
    if (g_driven.load(std::memory_order_acquire))
        return g_driven_seconds.load(std::memory_order_acquire);
    return counter_seconds();
}

void drive_network_clock(double seconds)
{
    // Stored before the flag, so a thread that sees the flag set also sees this time.
    g_driven_seconds.store(seconds, std::memory_order_release);
    g_driven.store(true, std::memory_order_release);
}

void advance_network_clock(double seconds)
{
    double now = g_driven_seconds.load(std::memory_order_acquire);
    // A failed exchange reloads now, so the step is added to the latest value and concurrent
    // advances all count.
    while (!g_driven_seconds.compare_exchange_weak(now, now + seconds, std::memory_order_acq_rel)) {
    }
}

void release_network_clock() { g_driven.store(false, std::memory_order_release); }

}  // namespace zyn::wire
