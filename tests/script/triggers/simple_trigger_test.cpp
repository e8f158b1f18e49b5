/*
 * Checks script triggers that pair one interval with one block, run from a list by process(code).
 * A typical test reads a few triggers from text, writes the game clock directly, calls process and
 * compares the ids left in the fixture's trace. Timers start at the clock value current when the
 * list is read, so the clock has to be set first wherever a start value matters. Intervals of 0
 * and more run by elapsed time, those of -1 and below by a matching code.
 */
#include <gtest/gtest.h>

#include "core/files/binary_file_reader.h"
#include "core/files/binary_file_writer.h"
#include "core/files/text_file_reader.h"
#include "core/random/crt_random.h"
#include "core/tasks/game_clock.h"
#include "script/script_fixture.h"
#include "script/triggers/simple_trigger.h"

namespace zyn::script {

namespace {

class SimpleTriggerTest : public ScriptTest {
protected:
    static std::string trigger_text(const char* interval, int64_t id)
    {
        // The block's single statement traces the id, so the trace shows which triggers ran and in
        // what order.
        return std::string(interval) + "\n" + block_text({{kTestTrace, {id}}});
    }

    void read_list(SimpleTriggerList& list, const std::string& text)
    {
        core::TextFileReader reader;
        open_text(reader, text);
        list.read(reader, "Simple");
    }

    static void set_time(float units)
    {
        core::clock_ticks[core::kApplicationClock] = static_cast<uint64_t>(core::clock_units_to_ticks(units));
    }

    std::vector<int64_t>& trace() { return m_executor.trace; }
};

TEST_F(SimpleTriggerTest, ReadsAndNamesTriggers)
{
    set_time(2.0f);
    SimpleTriggerList list;
    read_list(list, "2\n" + trigger_text("0.5", 1) + trigger_text("-1", 2));
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.get(0).interval, 0.5f);
    EXPECT_EQ(list.get(0).timer.start, 200000u);
    EXPECT_EQ(list.get(0).block.name, "Simple Trigger [0]");
    EXPECT_EQ(list.get(1).block.name, "Simple Trigger [1]");
    EXPECT_TRUE(list.get(1).is_code_trigger());
}

TEST_F(SimpleTriggerTest, PeriodicTriggersRunOnceTheirIntervalHasPassed)
{
    SimpleTriggerList list;
    read_list(list, "1\n" + trigger_text("2", 7));
    struct Step {
        float time;
        int32_t code;
        bool runs;
    };
    // The steps share one list, so their order matters. The call with -1 at 2.0 neither runs the
    // trigger nor uses up the interval, since code 0 still runs it at the same time. That run
    // restarts the timer, so 3.0 is too early and 4.0 is due.
    const Step steps[] = {
        {1.99f, 0, false}, {2.0f, -1, false}, {2.0f, 0, true}, {3.0f, 0, false}, {4.0f, 3, true},
    };
    for (const Step& step : steps) {
        trace().clear();
        set_time(step.time);
        list.process(step.code);
        EXPECT_EQ(trace().size(), step.runs ? 1u : 0u) << step.time << " " << step.code;
    }
    EXPECT_EQ(m_executor.trigger_codes, (std::vector<int32_t>{0, 3}));
}

TEST_F(SimpleTriggerTest, CodeTriggersRunOnTheirRoundedCode)
{
    struct Case {
        const char* interval;
        std::vector<int32_t> firing;
        std::vector<int32_t> silent;
    };
    // -0.5 would round down to -1, yet code -1 stays silent: it counts as periodic, and a negative
    // interval has passed at any time, so two calls with 0 in a row both run.
    const Case cases[] = {
        {"-1", {-1}, {0, 1, -2}},
        {"-100.4", {-100}, {-101, 0}},
        {"-100.5", {-101}, {-100}},  // an exact half rounds down
        {"-0.5", {0, 0, 5}, {-1}},   // periodic with a negative interval: every call with a code >= 0
    };
    for (const Case& c : cases) {
        SimpleTriggerList list;
        read_list(list, "1\n" + trigger_text(c.interval, 1));
        for (int32_t code : c.silent) {
            trace().clear();
            list.process(code);
            EXPECT_TRUE(trace().empty()) << c.interval << " " << code;
        }
        for (int32_t code : c.firing) {
            trace().clear();
            list.process(code);
            EXPECT_EQ(trace().size(), 1u) << c.interval << " " << code;
        }
        // The firing codes of the periodic case are codes of calls, not its own rounded interval,
        // so has_trigger is left out there.
        if (list.get(0).is_code_trigger()) {
            EXPECT_TRUE(list.has_trigger(c.firing[0])) << c.interval;
        }
    }
}

TEST_F(SimpleTriggerTest, OddPositiveCodesStopWhenAScreenOfKind18IsPending)
{
    SimpleTriggerList list;
    read_list(list, "3\n" + trigger_text("0", 1) + trigger_text("0", 2) + trigger_text("0", 3));
    pending_screens().top_kind = 18;
    struct Case {
        int32_t code;
        std::vector<int64_t> trace;
    };
    // Interval 0 makes all three due on every call, so the trace shows where the pass ended. Code
    // 1 or 3 stops it after the first trigger has run, not before it.
    const Case cases[] = {{1, {1}}, {3, {1}}, {2, {1, 2, 3}}, {0, {1, 2, 3}}};
    for (const Case& c : cases) {
        trace().clear();
        list.process(c.code);
        EXPECT_EQ(trace(), c.trace) << c.code;
    }
    pending_screens().top_kind = 17;
    trace().clear();
    list.process(1);
    EXPECT_EQ(trace(), (std::vector<int64_t>{1, 2, 3}));
}

TEST_F(SimpleTriggerTest, AddRemoveAndClocks)
{
    SimpleTriggerList list;
    read_list(list, "2\n" + trigger_text("-1", 1) + trigger_text("-2", 2));
    // Negative indexes count from the end: in a list of two, -2 is the first entry, while -3 and 2
    // lie just outside and remove nothing.
    EXPECT_FALSE(list.remove(2));
    EXPECT_FALSE(list.remove(-3));
    EXPECT_TRUE(list.remove(-2));
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.get(0).interval, -2.0f);
    EXPECT_EQ(list.add(list.get(0)), 1);
    EXPECT_EQ(list.get(1).block.name, "Simple Trigger [1]");

    // Switching clocks also restarts the timers at the new clock's present value, here 123 raw
    // ticks.
    core::clock_ticks[core::kMissionClock] = 123;
    list.use_mission_clock();
    EXPECT_EQ(list.get(1).timer.clock, core::kMissionClock);
    EXPECT_EQ(list.get(1).timer.start, 123u);
}

TEST_F(SimpleTriggerTest, RandomizedTimersMoveBackByAShareOfTheirIntervalFromTheRandomSequence)
{
    set_time(50.0f);
    SimpleTriggerList list;
    read_list(list, "3\n" + trigger_text("10", 1) + trigger_text("4", 2) + trigger_text("0", 3));
    core::crt_srand(7);
    std::vector<uint64_t> expected;
    for (int32_t i = 0; i < list.count(); ++i) {
        const float share = static_cast<float>(core::crt_rand() % 15817) / 15817.0f;
        expected.push_back(5000000u - static_cast<uint64_t>(core::clock_units_to_ticks(list.get(i).interval * share)));
    }
    // Reseeding replays the draws made above, so the first two starts match only if the list draws
    // in list order. The third has interval 0 and stays put whatever is drawn.
    core::crt_srand(7);
    list.randomize_timers();
    for (int32_t i = 0; i < list.count(); ++i)
        EXPECT_EQ(list.get(i).timer.start, expected[static_cast<size_t>(i)]) << i;
    EXPECT_LT(list.get(0).timer.start, 5000000u);
    EXPECT_GE(list.get(0).timer.start, 4000000u) << "at most one interval back";
}

TEST_F(SimpleTriggerTest, SavegameStateRoundTripsByteExact)
{
    SimpleTriggerList list;
    read_list(list, "2\n" + trigger_text("1", 1) + trigger_text("2", 2));
    list.get(0).timer.start = 0x1122334455667788;
    list.get(1).timer.start = static_cast<uint64_t>(-1);

    core::BinaryFileWriter writer;
    list.save_state(writer);
    // A 4-byte count, then 8 bytes of timer start per trigger, low byte first: 4 + 2 * 8 = 20. The
    // length is passed because the zero bytes would otherwise end the string early.
    const std::string expected("\x02\x00\x00\x00"
                               "\x88\x77\x66\x55\x44\x33\x22\x11"
                               "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF",
                               20);
    const core::EngineString& bytes = writer.get_buffer();
    EXPECT_EQ(std::string(bytes.c_str(), static_cast<size_t>(bytes.get_length())), expected);

    const std::string path = m_home.write_file("simple.sav", expected);
    core::BinaryFileReader reader;
    ASSERT_TRUE(reader.open(path.c_str()));
    SimpleTriggerList loaded;
    // Loading restores timer starts into triggers that already exist, so the same text is read
    // first.
    read_list(loaded, "2\n" + trigger_text("1", 1) + trigger_text("2", 2));
    loaded.load_state(reader);
    EXPECT_TRUE(reader.is_ok());
    EXPECT_EQ(loaded.get(0).timer.start, 0x1122334455667788u);
    EXPECT_EQ(loaded.get(1).timer.start, static_cast<uint64_t>(-1));
}

TEST_F(SimpleTriggerTest, ASavegameWithMoreSimpleTriggersIsRefused)
{
    core::BinaryFileWriter writer;
    writer.write_int(5);
    const core::EngineString& bytes = writer.get_buffer();
    const std::string path = m_home.write_file("more.sav", std::string(bytes.c_str(), bytes.get_length()));
    core::BinaryFileReader reader;
    ASSERT_TRUE(reader.open(path.c_str()));
    SimpleTriggerList list;
    read_list(list, "2\n" + trigger_text("1", 1) + trigger_text("2", 2));
    EXPECT_FALSE(list.load_state(reader));
}

}  // namespace

}  // namespace zyn::script
