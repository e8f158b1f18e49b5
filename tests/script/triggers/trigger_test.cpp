/*
 * Checks triggers that move through three states: waiting for their interval or event code,
 * delaying between conditions that held and the consequences, and rearming before the next check.
 * Tests read triggers from text, place the clock by hand, call process(code) and compare the state
 * or the ids that conditions and consequences trace. State and timers carry over from one call to
 * the next, so the step tables depend on their order. Two tests swap in an executor that edits the
 * list during a pass. The last ones fix the saved layout and what loading does when the counts
 * differ.
 */
#include <gtest/gtest.h>

#include "core/files/binary_file_reader.h"
#include "core/files/binary_file_writer.h"
#include "core/files/text_file_reader.h"
#include "core/random/crt_random.h"
#include "core/tasks/game_clock.h"
#include "script/script_fixture.h"
#include "script/triggers/trigger.h"

namespace zyn::script {

namespace {

class TriggerTest : public ScriptTest {
protected:
    // One trigger's text: times, then conditions and consequences that trace
    // `id` and `id + 1` (the conditions fail when `holds` is false).
    static std::string trigger_text(const char* times, int64_t id, bool holds = true)
    {
        // The trace comes before the succeed or fail statement, so a check leaves `id` even when
        // the conditions fail; `id + 1` appears when the consequences run.
        return std::string(times) + "\n" + block_text({{kTestTrace, {id}}, {holds ? kTestSucceed : kTestFail}}) +
               block_text({{kTestTrace, {id + 1}}});
    }

    void read_list(TriggerList& list, const std::string& text)
    {
        core::TextFileReader reader;
        open_text(reader, text);
        list.read(reader, "Game");
    }

    static void set_time(float units, int32_t clock = core::kApplicationClock)
    {
        core::clock_ticks[clock] = static_cast<uint64_t>(core::clock_units_to_ticks(units));
    }

    std::vector<int64_t>& trace() { return m_executor.trace; }
};

TEST_F(TriggerTest, ReadsAndNamesTriggers)
{
    set_time(3.0f);
    TriggerList list;
    read_list(list, "2\n" + trigger_text("1 0.5 2", 10) + trigger_text("-100 0 0", 20));
    ASSERT_EQ(list.count(), 2);
    const Trigger& first = list.get(0);
    EXPECT_EQ(first.interval, 1.0f);
    EXPECT_EQ(first.delay, 0.5f);
    EXPECT_EQ(first.rearm, 2.0f);
    EXPECT_EQ(first.state, Trigger::kWaiting);
    EXPECT_EQ(first.conditions.count(), 2);
    EXPECT_EQ(first.consequences.count(), 1);
    // All three timers start at the reading time, not at 0: 3 units are 300000 ticks.
    EXPECT_EQ(first.check_timer.start, 300000u);
    EXPECT_EQ(first.delay_timer.start, 300000u);
    EXPECT_EQ(first.rearm_timer.start, 300000u);
    EXPECT_EQ(list.get(1).conditions.name, "Game Trigger [1] Conditions");
    EXPECT_EQ(list.get(1).consequences.name, "Game Trigger [1] Consequences");
    EXPECT_TRUE(list.get(1).is_event_trigger());
}

TEST_F(TriggerTest, PeriodicTriggerWaitsDelaysAndRearms)
{
    TriggerList list;
    read_list(list, "1\n" + trigger_text("1 0.5 2", 10));
    struct Step {
        float time;
        int32_t state;
        std::vector<int64_t> trace;  // what ran in this step
    };
    // Each row continues from the state the row before left. Times just short of a limit, such as
    // 1.49 against 1 + 0.5 and 3.49 against 1.5 + 2, show that a phase does not end early. The
    // check timer restarts at 3.5, so the next check is due at 4.5.
    const Step steps[] = {
        {0.0f, Trigger::kWaiting, {}},
        {0.99f, Trigger::kWaiting, {}},
        {1.0f, Trigger::kDelaying, {10}},  // conditions hold: the delay starts
        {1.49f, Trigger::kDelaying, {}},
        {1.5f, Trigger::kRearming, {11}},  // consequences 0.5 after the check
        {3.49f, Trigger::kRearming, {}},
        {3.5f, Trigger::kWaiting, {}},  // re-armed: the check timer restarts
        {4.49f, Trigger::kWaiting, {}},
        {4.5f, Trigger::kDelaying, {10}},  // 2 units after the consequences plus one interval
    };
    for (const Step& step : steps) {
        trace().clear();
        set_time(step.time);
        list.process(0);
        EXPECT_EQ(list.get(0).state, step.state) << step.time;
        EXPECT_EQ(trace(), step.trace) << step.time;
    }
}

TEST_F(TriggerTest, ZeroDelayRunsTheConsequencesInTheSameStep)
{
    TriggerList list;
    read_list(list, "1\n" + trigger_text("0 0 0", 10));
    // Interval and delay are both 0, so one call has to pass from the check to the consequences
    // without waiting for a later one.
    list.process(1);
    EXPECT_EQ(trace(), (std::vector<int64_t>{10, 11}));
    // Re-armed at once, checked again on the next step.
    list.process(1);
    EXPECT_EQ(trace(), (std::vector<int64_t>{10, 11, 10, 11}));
    // Periodic triggers are not checked for event codes.
    list.process(-5);
    EXPECT_EQ(trace().size(), 4u);
}

TEST_F(TriggerTest, FalseConditionsRestartTheInterval)
{
    TriggerList list;
    read_list(list, "1\n" + trigger_text("1 0 0", 10, false));
    set_time(1.0f);
    list.process(0);
    // The failed check at 1.0 restarted the interval, so at 1.5 only half of it has passed and
    // nothing is checked. At 2.0 the conditions run again, which gives two entries of 10 and none
    // of 11.
    set_time(1.5f);
    list.process(0);
    set_time(2.0f);
    list.process(0);
    EXPECT_EQ(trace(), (std::vector<int64_t>{10, 10}));
    EXPECT_EQ(list.get(0).state, Trigger::kWaiting);
}

TEST_F(TriggerTest, EventTriggersFireOnTheirRoundedCode)
{
    struct Case {
        const char* interval;
        std::vector<int32_t> firing;
        std::vector<int32_t> silent;
    };
    // Fractions go to the nearer code: -100.4 up to -100, -100.6 down to -101. With -0.1 an event
    // trigger answers to code 0, the same code that other tests pass to let periodic triggers run.
    const Case cases[] = {
        {"-100", {-100}, {0, 5, -99, -101}}, {"-100.4", {-100}, {-101, 0}},
        {"-100.5", {-101}, {-100, 0}},                             // an exact half rounds down
        {"-100.6", {-101}, {-100}},          {"-0.1", {0}, {-1}},  // the least negative event code rounds to 0
    };
    for (const Case& c : cases) {
        TriggerList list;
        read_list(list, "1\n" + trigger_text((std::string(c.interval) + " 0 0").c_str(), 10));
        for (int32_t code : c.silent) {
            trace().clear();
            list.process(code);
            EXPECT_TRUE(trace().empty()) << c.interval << " " << code;
        }
        for (int32_t code : c.firing) {
            // With a re-arm time of 0 it fires on every call with its code.
            for (int repeat = 0; repeat < 2; ++repeat) {
                trace().clear();
                list.process(code);
                EXPECT_EQ(trace(), (std::vector<int64_t>{10, 11})) << c.interval << " " << code;
                EXPECT_EQ(m_executor.trigger_codes.back(), code);
            }
        }
    }
}

TEST_F(TriggerTest, AnIntervalAboveMinusOneTenthIsPeriodic)
{
    TriggerList list;
    // -0.05 is above the -0.1 limit and so periodic. A negative interval has passed at any time,
    // hence it runs on both calls without the clock moving.
    read_list(list, "1\n" + trigger_text("-0.05 0 0", 10));
    EXPECT_FALSE(list.get(0).is_event_trigger());
    list.process(0);
    list.process(3);
    EXPECT_EQ(trace(), (std::vector<int64_t>{10, 11, 10, 11}));
}

TEST_F(TriggerTest, HasTriggerComparesRoundedIntervals)
{
    TriggerList list;
    // Halves go down on either side of zero: -100.5 becomes -101 and 0.5 becomes 0, while 2.6
    // becomes 3. Periodic intervals are compared too, so a hit does not mean that an event trigger
    // exists.
    read_list(list, "3\n" + trigger_text("-100.5 0 0", 1) + trigger_text("2.6 0 0", 2) + trigger_text("0.5 0 0", 3));
    for (int32_t code : {-101, 3, 0})
        EXPECT_TRUE(list.has_trigger(code)) << code;
    for (int32_t code : {-100, 2, 1})
        EXPECT_FALSE(list.has_trigger(code)) << code;
}

TEST_F(TriggerTest, RandomizedTimersStartWithinOneInterval)
{
    set_time(50.0f);
    core::crt_srand(7);
    TriggerList list;
    read_list(list, "3\n" + trigger_text("10 0 0", 1) + trigger_text("10 0 0", 2) + trigger_text("0 0 0", 3));
    list.randomize_timers();
    for (int32_t i = 0; i < 2; ++i) {
        const int64_t moved_back = 5000000 - static_cast<int64_t>(list.get(i).check_timer.start);
        EXPECT_GE(moved_back, 0);
        EXPECT_LE(moved_back, 1000000);
    }
    // Equal intervals with different starts show that the two triggers do not share one random
    // offset. An interval of 0 leaves no room to move, so the third stays put.
    EXPECT_NE(list.get(0).check_timer.start, list.get(1).check_timer.start);
    EXPECT_EQ(list.get(2).check_timer.start, 5000000u);
}

TEST_F(TriggerTest, MissionClock)
{
    set_time(7.0f, core::kMissionClock);
    TriggerList list;
    read_list(list, "1\n" + trigger_text("1 0 0", 1));
    list.use_mission_clock();
    const Trigger& trigger = list.get(0);
    for (const core::Timer* timer : {&trigger.check_timer, &trigger.delay_timer, &trigger.rearm_timer}) {
        EXPECT_EQ(timer->clock, core::kMissionClock);
        EXPECT_EQ(timer->start, 700000u);
    }
    // The application clock is left alone here, so the interval of 1 can pass only on the mission
    // clock, from 7 to 8.
    set_time(8.0f, core::kMissionClock);
    list.process(0);
    EXPECT_EQ(trace(), (std::vector<int64_t>{1, 2}));
    EXPECT_EQ(list.get_clock(), core::kMissionClock);
}

TEST_F(TriggerTest, AddAndRemove)
{
    TriggerList list;
    read_list(list, "3\n" + trigger_text("-1 0 0", 10) + trigger_text("-2 0 0", 20) + trigger_text("-3 0 0", 30));
    struct Case {
        int32_t index;
        bool removed;
        std::vector<float> left;
    };
    // The rows work on one shrinking list. 3 and -4 are just outside a list of three; -1 drops the
    // last entry; -2 in the remaining two is the first; 0 then empties the list, and the same call
    // on the empty list is refused.
    const Case cases[] = {
        {3, false, {-1, -2, -3}}, {-4, false, {-1, -2, -3}}, {-1, true, {-1, -2}}, {-2, true, {-2}}, {0, true, {}},
        {0, false, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(list.remove(c.index), c.removed) << c.index;
        std::vector<float> left;
        for (int32_t i = 0; i < list.count(); ++i)
            left.push_back(list.get(i).interval);
        EXPECT_EQ(left, c.left) << c.index;
    }

    Trigger added;
    added.interval = -7.0f;
    // The conditions alone get a block; the consequences stay empty, so each of the two copies
    // traces 70 once.
    added.conditions = test_support::make_block({{kTestTrace, {70}}}, "kept name");
    EXPECT_EQ(list.add(added), 0);
    EXPECT_EQ(list.add(added), 1);
    EXPECT_EQ(list.get(1).conditions.name, "kept name");
    list.process(-7);
    EXPECT_EQ(trace(), (std::vector<int64_t>{70, 70}));
}

// Scripts edit the list they run from: a trigger that removes itself, and one that adds a trigger.
class ListEditor final : public OperationExecutor {
public:
    static constexpr uint32_t kRemove = 3100;  // removes trigger op0
    static constexpr uint32_t kAdd = 3101;     // appends a copy of trigger op0

    // Runs inside process, while the list is still going through its triggers, so the two edit
    // opcodes change the list under the running pass. Other statements are traced by their first
    // operand, and the result is true in all cases.
    OperationResult run_operation(const Statement& statement, int64_t*, int32_t, bool) override
    {
        switch (statement.opcode()) {
        case kRemove:
            list->remove(static_cast<int32_t>(statement.operands[0]));
            break;
        case kAdd:
            list->add(list->get(static_cast<int32_t>(statement.operands[0])));
            break;
        default:
            trace.push_back(statement.operands[0]);
            break;
        }
        return OperationResult::kTrue;
    }

    TriggerList* list = nullptr;
    std::vector<int64_t> trace;
};

TEST_F(TriggerTest, ScriptsMayRemoveAndAddTriggersWhileTheListRuns)
{
    TriggerList list;
    // Empty conditions hold, so each trigger goes straight to its consequences on code -5.
    read_list(list, "3\n"
                    "-5 0 0\n" +
                        block_text({}) +
                        block_text({{kTestTrace, {1}}, {ListEditor::kRemove, {0}}, {kTestTrace, {2}}}) + "-5 0 0\n" +
                        block_text({}) + block_text({{kTestTrace, {3}}, {ListEditor::kAdd, {1}}}) + "-5 0 0\n" +
                        block_text({}) + block_text({{kTestTrace, {4}}}));
    ListEditor editor;
    editor.list = &list;
    set_operation_executor(&editor);
    list.process(-5);
    // The first trigger finished its block after leaving the list, the one
    // that took its place still ran in the same pass, and so did the copy of
    // the last one that the second appended.
    EXPECT_EQ(editor.trace, (std::vector<int64_t>{1, 2, 3, 4, 4}));
    EXPECT_EQ(list.count(), 3);
    // The editor is a local, so the fixture's executor has to be back in place before it goes out
    // of scope.
    set_operation_executor(&m_executor);
}

TEST_F(TriggerTest, ATriggerThatRemovesAnEarlierOneLetsEveryLaterOneRun)
{
    TriggerList list;
    read_list(list, "4\n"
                    "-5 0 0\n" +
                        block_text({}) + block_text({{kTestTrace, {1}}}) + "-5 0 0\n" + block_text({}) +
                        block_text({{kTestTrace, {2}}, {ListEditor::kRemove, {0}}}) + "-5 0 0\n" + block_text({}) +
                        block_text({{kTestTrace, {3}}}) + "-5 0 0\n" + block_text({}) +
                        block_text({{kTestTrace, {4}}}));
    ListEditor editor;
    editor.list = &list;
    set_operation_executor(&editor);
    // The second trigger runs at index 1, and its removal of index 0 moves it to 0 and the third
    // to 1. A pass that simply went on to index 2 would miss the third.
    list.process(-5);
    // The second moved to index 0 under its own feet: the pass goes on after
    // it, neither skipping the third nor running anything twice.
    EXPECT_EQ(editor.trace, (std::vector<int64_t>{1, 2, 3, 4}));
    EXPECT_EQ(list.count(), 3);
    set_operation_executor(&m_executor);
}

TEST_F(TriggerTest, AnEventTriggerWaitsOutItsRearmTime)
{
    set_time(0.0f);
    TriggerList list;
    read_list(list, "1\n" + trigger_text("-100 0 2", 10));
    struct Step {
        float time;
        int32_t code;
        bool fires;
    };
    // Firing at 0.0 starts a re-arm time of 2. At 2.0 that time is over, but code 0 is not the
    // trigger's code, so nothing fires until -100 arrives at 2.5. The next re-arm time counts from
    // there, which makes 3.0 too early and 4.5 late enough.
    const Step steps[] = {
        {0.0f, -100, true}, {1.0f, -100, false}, {1.99f, -100, false}, {2.0f, 0, false},
        {2.5f, -100, true}, {3.0f, -100, false}, {4.5f, -100, true},
    };
    for (const Step& step : steps) {
        trace().clear();
        set_time(step.time);
        list.process(step.code);
        EXPECT_EQ(trace().size(), step.fires ? 2u : 0u) << "at " << step.time << " with code " << step.code;
    }
}

TEST_F(TriggerTest, SavegameStateRoundTripsByteExact)
{
    TriggerList list;
    read_list(list, "2\n" + trigger_text("1 0 0", 1) + trigger_text("2 0 0", 2));
    list.get(0).state = Trigger::kDelaying;
    list.get(0).check_timer.start = 0x0102030405060708;
    list.get(0).delay_timer.start = 5;
    list.get(0).rearm_timer.start = static_cast<uint64_t>(-2);
    list.get(1).state = Trigger::kRearming;

    core::BinaryFileWriter writer;
    list.save_state(writer);
    // After the 4-byte count each trigger takes 28 bytes: a 4-byte state and the starts of the
    // check, delay and re-arm timers at 8 bytes each, low byte first. The explicit length, 60,
    // keeps the zero bytes from ending the string.
    const std::string expected("\x02\x00\x00\x00"
                               "\x01\x00\x00\x00"
                               "\x08\x07\x06\x05\x04\x03\x02\x01"
                               "\x05\x00\x00\x00\x00\x00\x00\x00"
                               "\xFE\xFF\xFF\xFF\xFF\xFF\xFF\xFF"
                               "\x02\x00\x00\x00"
                               "\x00\x00\x00\x00\x00\x00\x00\x00"
                               "\x00\x00\x00\x00\x00\x00\x00\x00"
                               "\x00\x00\x00\x00\x00\x00\x00\x00",
                               4 + 2 * 28);
    const core::EngineString& bytes = writer.get_buffer();
    EXPECT_EQ(std::string(bytes.c_str(), static_cast<size_t>(bytes.get_length())), expected);

    const std::string path = m_home.write_file("triggers.sav", expected);
    core::BinaryFileReader reader;
    ASSERT_TRUE(reader.open(path.c_str()));
    // With the clock at 9 the freshly read timers start at 900000, so the 0 expected in the second
    // trigger's check timer can only have come from the file.
    set_time(9.0f);
    TriggerList loaded;
    read_list(loaded, "2\n" + trigger_text("1 0 0", 1) + trigger_text("2 0 0", 2));
    loaded.load_state(reader);
    EXPECT_TRUE(reader.is_ok());
    EXPECT_EQ(loaded.get(0).state, Trigger::kDelaying);
    EXPECT_EQ(loaded.get(0).check_timer.start, 0x0102030405060708u);
    EXPECT_EQ(loaded.get(0).delay_timer.start, 5u);
    EXPECT_EQ(loaded.get(0).rearm_timer.start, static_cast<uint64_t>(-2));
    EXPECT_EQ(loaded.get(1).state, Trigger::kRearming);
    EXPECT_EQ(loaded.get(1).check_timer.start, 0u);
    // Clocks are not saved: the list's own stay.
    EXPECT_EQ(loaded.get(1).check_timer.clock, core::kApplicationClock);
}

TEST_F(TriggerTest, ASavegameWithFewerTriggersLeavesTheRestWaiting)
{
    core::BinaryFileWriter writer;
    writer.write_int(1);
    writer.write_int(Trigger::kRearming);
    writer.write_int64(1);
    writer.write_int64(2);
    writer.write_int64(3);
    const core::EngineString& bytes = writer.get_buffer();
    const std::string path = m_home.write_file("fewer.sav", std::string(bytes.c_str(), bytes.get_length()));
    core::BinaryFileReader reader;
    ASSERT_TRUE(reader.open(path.c_str()));

    set_time(4.0f);
    TriggerList list;
    read_list(list, "2\n" + trigger_text("1 0 0", 1) + trigger_text("2 0 0", 2));
    list.load_state(reader);
    EXPECT_EQ(list.get(0).state, Trigger::kRearming);
    EXPECT_EQ(list.get(0).rearm_timer.start, 3u);
    // The second trigger has no record and keeps what reading the text gave it: waiting, with a
    // start of 4 units or 400000 ticks.
    EXPECT_EQ(list.get(1).state, Trigger::kWaiting);
    EXPECT_EQ(list.get(1).check_timer.start, 400000u);
}

TEST_F(TriggerTest, ASavegameWithMoreTriggersIsRefused)
{
    core::BinaryFileWriter writer;
    // The count is one more than the list holds and no records follow it, so the refusal does not
    // depend on their contents.
    writer.write_int(3);
    const core::EngineString& bytes = writer.get_buffer();
    const std::string path = m_home.write_file("more.sav", std::string(bytes.c_str(), bytes.get_length()));
    core::BinaryFileReader reader;
    ASSERT_TRUE(reader.open(path.c_str()));
    TriggerList list;
    read_list(list, "2\n" + trigger_text("1 0 0", 1) + trigger_text("2 0 0", 2));
    EXPECT_FALSE(list.load_state(reader));
}

}  // namespace

}  // namespace zyn::script
