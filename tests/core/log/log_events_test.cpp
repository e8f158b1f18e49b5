/*
 * Checks which log lines reach the event hook, in what order and on which thread, with and without
 * the log thread. The fixture installs a hook that appends to the shared list behind
 * raised_events() and then opens the log. Tests log from the main thread or from workers they
 * join, then compare the whole list. A worker's line waits until the main thread pumps or logs
 * something itself.
 */
#include "core/log/log_events.h"

#include "core/tasks/main_thread.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/log_fixture.h"

namespace zyn::core {

namespace {

struct Event {
    std::string text;
    bool on_main_thread;
    bool operator==(const Event&) const = default;
};

// The hook is a lambda without captures, so the list it fills has to be reachable without an
// instance. It outlives a test, which is why SetUp() clears it.
std::vector<Event>& raised_events()
{
    static std::vector<Event> recorded;
    return recorded;
}

class LogEventTest : public LogFixture, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        LogFixture::SetUp();
        log_settings().threaded = GetParam();
        raised_events().clear();
        set_log_event_hook([](const EngineString& message) {
            raised_events().push_back(Event{message.c_str(), is_main_thread()});
        });
        ASSERT_TRUE(open_log());
    }
};

INSTANTIATE_TEST_SUITE_P(Modes, LogEventTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Threaded" : "Direct"; });

TEST_P(LogEventTest, LinesOfTheMainThreadAreDeliveredAtOnce)
{
    log_message("main %d", 1);
    log_warning("main %d", 2);
    EXPECT_EQ(raised_events(), (std::vector<Event>{{"main 1", true}, {"WARNING: main 2", true}}));
}

TEST_P(LogEventTest, LinesOfOtherThreadsWaitForTheMainThreadsPump)
{
    std::thread worker([] { log_message("worker %d", 1); });
    worker.join();
    EXPECT_TRUE(raised_events().empty());

    std::thread pumping_worker([] { pump_log_events(); });
    pumping_worker.join();
    EXPECT_TRUE(raised_events().empty()) << "a pump on another thread delivers nothing";

    pump_log_events();
    EXPECT_EQ(raised_events(), (std::vector<Event>{{"worker 1", true}}));
    pump_log_events();
    EXPECT_EQ(raised_events().size(), 1u) << "each line is delivered once";
}

TEST_P(LogEventTest, WaitingLinesComeBeforeTheMainThreadsNextLine)
{
    std::thread worker([] {
        log_message("worker %d", 1);
        log_message("worker %d", 2);
    });
    worker.join();
    log_message("main");
    EXPECT_EQ(raised_events(), (std::vector<Event>{{"worker 1", true}, {"worker 2", true}, {"main", true}}));
}

TEST_P(LogEventTest, AHookThatLogsSeesItsOwnLineOnce)
{
    // A static needs no capture, and it keeps its value between the two modes: one run leaves it
    // at 2, hence the reset below. Only the first call logs, so the nested line (depth 1) ends the
    // recursion.
    static int depth = 0;
    set_log_event_hook([](const EngineString& message) {
        raised_events().push_back(Event{message.c_str(), is_main_thread()});
        if (depth++ == 0)
            log_message("from the hook");
    });
    depth = 0;
    std::thread worker([] { log_message("worker"); });
    worker.join();
    pump_log_events();
    EXPECT_EQ(raised_events(), (std::vector<Event>{{"worker", true}, {"from the hook", true}}));
}

TEST_P(LogEventTest, SetMainThreadIdMovesTheMainThread)
{
    std::thread other([] {
        set_main_thread_id();
        log_message("on the new main thread");
    });
    other.join();
    EXPECT_FALSE(is_main_thread());
    // The role has to come back to this thread, or later tests would find their own lines held
    // back as a worker's.
    set_main_thread_id();
    EXPECT_TRUE(is_main_thread());
    EXPECT_EQ(raised_events(), (std::vector<Event>{{"on the new main thread", true}}));
}

}  // namespace

}  // namespace zyn::core
