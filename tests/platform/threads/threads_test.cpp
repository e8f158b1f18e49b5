/*
 * Checks threads, events and the critical section by running real threads against each other.
 * Results are handed back through captured locals, which are read after a join or kept in atomics
 * where a thread may still be running. Events put the threads in order where a test needs it, so
 * the outcomes do not depend on which thread runs first.
 */
#include "platform/threads/threads.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <string>
#include <thread>

namespace zyn::platform {

namespace {

// Asks the running thread for its actual stack size, so it must be called inside the thread under
// test. It returns 0 if the attributes can't be read, which the caller's check for more than 0
// turns into a failure.
size_t current_stack_size()
{
    pthread_attr_t attributes;
    size_t size = 0;
    if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
        pthread_attr_getstacksize(&attributes, &size);
        pthread_attr_destroy(&attributes);
    }
    return size;
}

TEST(Thread, RunsTheBodyWithAtLeastTheRequestedStack)
{
    // The sizes 1 and 0 are below what pthreads accepts for a stack, so the start must still
    // succeed and give the thread a usable one.
    const size_t sizes[] = {479232, 262144, 1, 0};
    for (size_t requested : sizes) {
        platform::Thread thread;
        size_t seen = 0;
        ASSERT_TRUE(thread.start([&seen] { seen = current_stack_size(); }, requested)) << requested;
        EXPECT_TRUE(thread.joinable());
        thread.join();
        EXPECT_FALSE(thread.joinable());
        EXPECT_GE(seen, requested) << requested;
        EXPECT_GT(seen, 0u) << requested;
    }
}

// The first body blocks on the event, so the second start surely meets a thread that is still
// running. A refused start must not run its body: the count ends at 2, from the first and the
// third start. An empty function is refused too.
TEST(Thread, StartsAgainOnlyAfterJoin)
{
    platform::Event release(true);
    std::atomic<int> runs{0};
    platform::Thread thread;
    ASSERT_TRUE(thread.start([&] {
        release.wait();
        ++runs;
    }));
    EXPECT_FALSE(thread.start([&] { ++runs; }));
    release.set();
    thread.join();
    ASSERT_TRUE(thread.start([&] { ++runs; }));
    thread.join();
    EXPECT_EQ(runs.load(), 2);
    EXPECT_FALSE(thread.start(nullptr));
}

// The flag lives outside the inner block, so the thread can still write to it while the destructor
// waits.
TEST(Thread, DestructorJoinsARunningThread)
{
    std::atomic<bool> finished{false};
    {
        platform::Thread thread;
        ASSERT_TRUE(thread.start([&] { finished = true; }));
    }
    EXPECT_TRUE(finished.load());
}

// Linux allows 16 bytes for a thread name including the closing zero, so 15 remain: "Network
// Announce Thread" becomes "Network Announc". The name is set and read inside the new thread
// because both calls act on the current one.
TEST(ThreadName, IsCutToFifteenBytes)
{
    struct Case {
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        {"Main Thread", "Main Thread"},
        {"Texture Creator Thread", "Texture Creator"},
        {"Network Announce Thread", "Network Announc"},
        {"", ""},
    };
    for (const Case& c : cases) {
        platform::Thread thread;
        std::string seen;
        ASSERT_TRUE(thread.start([&] {
            platform::set_current_thread_name(c.name);
            char buffer[64] = {};
            pthread_getname_np(pthread_self(), buffer, sizeof buffer);
            seen = buffer;
        }));
        thread.join();
        EXPECT_EQ(seen, c.expected) << c.name;
    }
}

TEST(ThreadId, DiffersBetweenThreads)
{
    const uint64_t main_id = platform::current_thread_id();
    // Starts out equal to the main id, so the check fails if the body never stores its own.
    uint64_t other_id = main_id;
    platform::Thread thread;
    ASSERT_TRUE(thread.start([&] { other_id = platform::current_thread_id(); }));
    thread.join();
    EXPECT_NE(main_id, other_id);
    EXPECT_EQ(platform::current_thread_id(), main_id);
}

// Set comes before reset, so a case with both starts its waits with the event cleared. The second
// wait and is_set tell the kinds apart: after one set, a manual event passes both waits and stays
// set, while an auto event passes the first wait only.
TEST(Event, ManualAndAutoResetSemantics)
{
    struct Case {
        bool manual;
        bool initially_set;
        bool set_before;
        bool reset_before;
        bool first_wait;
        bool second_wait;
        bool set_after;
    };
    const Case cases[] = {
        {true, false, false, false, false, false, false},  // never set: both waits time out
        {true, false, true, false, true, true, true},      // manual stays set
        {false, false, true, false, true, false, false},   // auto: one wait consumes it
        {true, true, false, false, true, true, true},      // initially set, manual
        {false, true, false, false, true, false, false},   // initially set, auto
        {true, true, false, true, false, false, false},    // reset clears
        {false, false, true, true, false, false, false},
    };
    for (const Case& c : cases) {
        platform::Event event(c.manual, c.initially_set);
        if (c.set_before)
            event.set();
        if (c.reset_before)
            event.reset();
        const bool first = event.wait_for(0);
        const bool second = event.wait_for(1);
        SCOPED_TRACE(testing::Message() << "manual " << c.manual << " initially " << c.initially_set << " set "
                                        << c.set_before << " reset " << c.reset_before);
        EXPECT_EQ(first, c.first_wait);
        EXPECT_EQ(second, c.second_wait);
        EXPECT_EQ(event.is_set(), c.set_after);
    }
}

// It doesn't matter whether set or wait comes first, since a set event stays set until a wait
// consumes it.
TEST(Event, SetReleasesAWaitingThread)
{
    platform::Event event(false);
    std::atomic<bool> released{false};
    platform::Thread waiter;
    ASSERT_TRUE(waiter.start([&] {
        event.wait();
        released = true;
    }));
    event.set();
    waiter.join();
    EXPECT_TRUE(released.load());
    EXPECT_FALSE(event.is_set());  // the waiter consumed it
}

TEST(Event, AutoResetWakesOneWaiterPerSet)
{
    platform::Event event(false);
    std::atomic<int> woken{0};
    platform::Thread first;
    platform::Thread second;
    ASSERT_TRUE(first.start([&] {
        event.wait();
        ++woken;
    }));
    ASSERT_TRUE(second.start([&] {
        event.wait();
        ++woken;
    }));
    event.set();
    // The second set must not come before the first has been consumed: two sets on an event that
    // is already set count as one, and the other waiter would then never wake.
    while (woken.load() == 0)
        std::this_thread::yield();
    EXPECT_FALSE(event.is_set());
    EXPECT_EQ(woken.load(), 1);
    event.set();
    first.join();
    second.join();
    EXPECT_EQ(woken.load(), 2);
}

// One set must serve both threads, including one that only reaches its wait after the set.
TEST(Event, ManualResetReleasesEveryWaiter)
{
    platform::Event event(true);
    std::atomic<int> woken{0};
    platform::Thread first;
    platform::Thread second;
    ASSERT_TRUE(first.start([&] {
        event.wait();
        ++woken;
    }));
    ASSERT_TRUE(second.start([&] {
        event.wait();
        ++woken;
    }));
    event.set();
    first.join();
    second.join();
    EXPECT_EQ(woken.load(), 2);
    EXPECT_TRUE(event.is_set());
}

// The attempt from another thread is needed to show that the section is locked at all, as the
// owner's own attempt succeeds. Each successful entry needs its own unlock, hence two at the end.
TEST(CriticalSection, CanBeEnteredAgainByItsOwner)
{
    platform::CriticalSection section;
    section.lock();
    EXPECT_TRUE(section.try_lock());
    bool other_got_it = true;
    platform::Thread other;
    ASSERT_TRUE(other.start([&] { other_got_it = section.try_lock(); }));
    other.join();
    EXPECT_FALSE(other_got_it);
    section.unlock();
    section.unlock();
}

}  // namespace

}  // namespace zyn::platform
