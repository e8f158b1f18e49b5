/*
 * Drives the frame timer through its command function with a counter that stands still until a
 * test adds to it, so the expected times can be exact. The timer's state sits behind free
 * functions, so the fixture sets it up again before each test: counter, init, frequency, start. At
 * 1000 ticks a second, adding 250 to the counter is 0.25 s.
 */
#include "graphics/frame_timer.h"

#include <gtest/gtest.h>

namespace zyn::graphics {

namespace {

int64_t g_now = 0;
int64_t fake_counter() { return g_now; }

class FrameTimerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        set_frame_timer_counter(&fake_counter);
        init_frame_timer();
        frame_timer_state().frequency = 1000;  // one tick a millisecond
        g_now = 5000;
        frame_timer(FrameTimerCommand::start);  // the timer starts out stopped
    }
    void TearDown() override { set_frame_timer_counter(nullptr); }
};

}  // namespace

TEST_F(FrameTimerTest, ElapsedTimeCountsFromTheLastReading)
{
    frame_timer(FrameTimerCommand::reset);
    g_now += 250;
    EXPECT_DOUBLE_EQ(frame_timer(FrameTimerCommand::elapsed_time), 0.25);
    // The reading before this moved the base of elapsed_time, so the next gives 0.1 and not 0.35.
    // application_time still counts from the reset.
    g_now += 100;
    EXPECT_DOUBLE_EQ(frame_timer(FrameTimerCommand::elapsed_time), 0.1);
    EXPECT_DOUBLE_EQ(frame_timer(FrameTimerCommand::application_time), 0.35);
}

TEST_F(FrameTimerTest, StopFreezesTimeAndStartRemovesThePause)
{
    frame_timer(FrameTimerCommand::reset);
    g_now += 1000;
    frame_timer(FrameTimerCommand::stop);
    g_now += 5000;  // paused: does not count
    EXPECT_DOUBLE_EQ(frame_timer(FrameTimerCommand::application_time), 1.0);
    EXPECT_DOUBLE_EQ(frame_timer(FrameTimerCommand::elapsed_time), 0.0);
    frame_timer(FrameTimerCommand::start);
    g_now += 500;
    EXPECT_DOUBLE_EQ(frame_timer(FrameTimerCommand::application_time), 1.5);
}

TEST_F(FrameTimerTest, StopTwiceKeepsTheFirstStopTime)
{
    frame_timer(FrameTimerCommand::reset);
    g_now += 1000;
    frame_timer(FrameTimerCommand::stop);
    g_now += 1000;
    // Had this stop replaced the first, the pause would be empty and the result 2.0.
    frame_timer(FrameTimerCommand::stop);
    frame_timer(FrameTimerCommand::start);
    EXPECT_DOUBLE_EQ(frame_timer(FrameTimerCommand::application_time), 1.0);
}

TEST_F(FrameTimerTest, AdvanceStepsAStoppedTimerByATenth)
{
    frame_timer(FrameTimerCommand::reset);
    frame_timer(FrameTimerCommand::stop);
    // The counter does not move here; the 0.1 s comes from the command alone.
    frame_timer(FrameTimerCommand::advance);
    EXPECT_DOUBLE_EQ(frame_timer(FrameTimerCommand::elapsed_time), 0.1);
}

TEST_F(FrameTimerTest, ResetWhileStoppedTakesTheStopTime)
{
    g_now += 1000;
    frame_timer(FrameTimerCommand::stop);  // stop = 6000
    g_now += 1000;
    frame_timer(FrameTimerCommand::reset);  // a stopped timer reads its stop time
    // The base is 6000 and the counter 7000, so the timer runs again after the reset.
    EXPECT_DOUBLE_EQ(frame_timer(FrameTimerCommand::application_time), 1.0);
}

TEST_F(FrameTimerTest, AbsoluteTimeReadsTheCounterAndUnknownCommandsGiveMinusOne)
{
    EXPECT_DOUBLE_EQ(frame_timer(FrameTimerCommand::absolute_time), 5.0);
    EXPECT_DOUBLE_EQ(frame_timer(7), -1.0);
    EXPECT_DOUBLE_EQ(frame_timer(-1), -1.0);
}

}  // namespace zyn::graphics
