// The presentation registry: presentations.txt read into records whose
// triggers run on the mission clock, the built-in names looked up (the
// lowest id wins, a missing one logged and -1), and records added and
// removed while the game runs.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "core/files/text_file_reader.h"
#include "core/tasks/game_clock.h"
#include "script/records/presentation_kind.h"
#include "script/script_fixture.h"

namespace zyn::script {

namespace {

using test_support::TestStatement;

// The registry outlives a single test, so it is emptied both before and after each one. Records
// are built as text and go through the real reader; their triggers leave marks in the executor's
// trace, which shows whose statements ran.
class PresentationKindTest : public ScriptTest {
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        clear_presentations();
    }
    void TearDown() override
    {
        clear_presentations();
        ScriptTest::TearDown();
    }

    // Reads a presentations.txt made of these record texts.
    void read(const std::vector<std::string>& records)
    {
        // The reader expects the version line, then the record count, then the records. The count
        // is taken from the vector, so it agrees with the records that follow.
        std::string text = "presentationsfile version 1\n" + std::to_string(records.size()) + "\n";
        for (const std::string& record : records)
            text += record;
        core::TextFileReader reader;
        open_text(reader, text);
        read_presentations(reader);
    }
    // A record with one -60 trigger that records `mark`.
    static std::string record(const std::string& name, int32_t flags = 0, int32_t mesh = 0, int64_t mark = 0)
    {
        // Name, flags and mesh stand on the first line, then the trigger count, then the interval
        // and the statement block of the one trigger.
        return name + " " + std::to_string(flags) + " " + std::to_string(mesh) + "\n1\n-60.0\n" +
               block_text({{kTestTrace, {mark}}});
    }
    [[nodiscard]] int32_t unmapped_lines() const
    {
        // Reading logs one such line for each built-in name without a record, so the count tells
        // how many names stayed unmapped.
        int32_t count = 0;
        for (const std::string& line : log_lines())
            count += line.find("Unable to map presentation") != std::string::npos ? 1 : 0;
        return count;
    }
    // Runs every -60 trigger of the record; the marks they traced.
    std::vector<int64_t> marks_of(int32_t id)
    {
        // Cleared first, so the result holds the marks of this run alone. The id must exist, as
        // the record is used without a null check.
        m_executor.trace.clear();
        find_presentation(id)->triggers.process(-60);
        return m_executor.trace;
    }
};

TEST_F(PresentationKindTest, ReadsEveryRecordWithItsTriggersOnTheMissionClock)
{
    // A clock that is not at 0 lets the check of timer.start below tell a start taken from the
    // clock from a field left at zero.
    core::clock_ticks[core::kMissionClock] = 7 * core::kClockTicksPerUnit;
    // The second record is written out by hand because record() makes one trigger only. Its
    // triggers differ in interval (-61 and -64) and in statement count (1 and 2), so mixing them
    // up would show.
    read({record("prsnt_banner", 0x8001, 12, 1), "prsnt_two_triggers 2 -1\n2\n-61.0\n" +
                                                     block_text({{kTestTrace, {2}}}) + "-64.0\n" +
                                                     block_text({{kTestTrace, {3}}, {kTestTrace, {4}}})});

    ASSERT_EQ(presentation_count(), 2);
    EXPECT_EQ(script_record_counts().presentations, 2);
    const PresentationKind& banner = *find_presentation(0);
    EXPECT_EQ(banner.name, "prsnt_banner");
    EXPECT_EQ(banner.flags, 0x8001);
    EXPECT_EQ(banner.background_mesh, 12);
    const PresentationKind& second = *find_presentation(1);
    EXPECT_EQ(second.flags, 2);
    EXPECT_EQ(second.background_mesh, -1);
    ASSERT_EQ(second.triggers.count(), 2);
    PresentationKind& editable = *find_presentation(1);
    EXPECT_FLOAT_EQ(editable.triggers.get(1).interval, -64.0f);
    EXPECT_EQ(editable.triggers.get(1).block.statements.size(), 2u);
    // The block's name is put together from the record's id, its name and the trigger's index,
    // both numbers counted from 0.
    EXPECT_EQ(editable.triggers.get(1).block.name, "Presentation [1] prsnt_two_triggers Trigger [1]");
    EXPECT_EQ(editable.triggers.get_clock(), core::kMissionClock);
    EXPECT_EQ(editable.triggers.get(0).timer.clock, core::kMissionClock);
    EXPECT_EQ(editable.triggers.get(0).timer.start, core::clock_ticks[core::kMissionClock]);
    EXPECT_EQ(marks_of(0), std::vector<int64_t>{1});
    EXPECT_EQ(find_presentation(2), nullptr);
    EXPECT_EQ(find_presentation(-1), nullptr);

    // Reading again replaces every record.
    read({record("prsnt_only")});
    ASSERT_EQ(presentation_count(), 1);
    EXPECT_EQ(find_presentation(0)->name, "prsnt_only");
    EXPECT_EQ(script_record_counts().presentations, 1);
}

TEST_F(PresentationKindTest, BuiltinNamesMapToTheLowestIdAndMissingOnesAreLoggedAsMinusOne)
{
    // The ids follow the order of the list: the escape name has ids 1 and 3, the debug window 2,
    // and the name with a capital P has 4.
    read({record("prsnt_other"), record("prsnt_game_escape", 0, 0, 1), record("prsnt_zyn_mission_debug_window"),
          record("prsnt_game_escape", 0, 0, 2), record("Prsnt_game_start")});

    EXPECT_EQ(builtin_presentation_id(kPrsntGameEscape), 1) << "the lower of two ids with the name";
    EXPECT_EQ(builtin_presentation_id(kPrsntMissionDebugWindow), 2);
    EXPECT_EQ(builtin_presentation_id(kPrsntGameStart), -1) << "names match case-sensitively";
    // Two of the eight built-in names found a record, which leaves 6 log lines.
    EXPECT_EQ(unmapped_lines(), 6);
    EXPECT_TRUE(std::find(log_lines().begin(), log_lines().end(),
                          "Unable to map presentation prsnt_game_custom_battle_designer") != log_lines().end());
    // The count is one past the last built-in index, and the lookup answers -1 for it.
    EXPECT_EQ(builtin_presentation_id(kBuiltinPresentationCount), -1);

    // The six lines of the first read would otherwise be added to the eight of the second.
    clear_log();
    read({record("prsnt_a"), record("prsnt_b")});
    EXPECT_EQ(unmapped_lines(), 8) << "a module with none of the names still loads";
    for (int32_t b = 0; b < kBuiltinPresentationCount; ++b)
        EXPECT_EQ(builtin_presentation_id(b), -1) << builtin_presentation_name(b);
}

TEST_F(PresentationKindTest, RemovingMovesLaterRecordsDownAndOutOfRangeChangesNothing)
{
    std::vector<std::string> ten;
    // Each record's mark equals its first id, so the trace still identifies a record after its id
    // has moved.
    for (int32_t i = 0; i < 10; ++i)
        ten.push_back(record("prsnt_" + std::to_string(i), 0, 0, i));
    ten[9] = record("prsnt_zyn_mission_debug_window", 0, 0, 9);
    read(ten);
    ASSERT_EQ(builtin_presentation_id(kPrsntMissionDebugWindow), 9);

    EXPECT_TRUE(remove_presentation(3));
    EXPECT_EQ(presentation_count(), 9);
    EXPECT_EQ(script_record_counts().presentations, 9);
    // The record that had id 9 is now at 8, since each record after the removed one moved down by
    // one.
    EXPECT_EQ(find_presentation(8)->name, "prsnt_zyn_mission_debug_window");
    EXPECT_EQ(marks_of(8), std::vector<int64_t>{9}) << "the record's triggers move with it";
    EXPECT_EQ(find_presentation(3)->name, "prsnt_4");
    // The stored id stays 9 although the record now has id 8; a new lookup happens on a read or
    // through resolve_builtin_presentations.
    EXPECT_EQ(builtin_presentation_id(kPrsntMissionDebugWindow), 9) << "built-in ids are not looked up again";

    struct Case {
        int32_t id;
        bool removed;
        const char* last_after;
        int32_t count_after;
    };
    // The cases share one registry and must run in this order. A negative id counts from the end:
    // with 9 records -1 means id 8, and with 8 records -8 means id 0, while -9 and 8 fall just
    // outside.
    const Case cases[] = {
        {-1, true, "prsnt_8", 8},   // the last one
        {-9, false, "prsnt_8", 8},  // -count - 1
        {8, false, "prsnt_8", 8},   // count
        {-8, true, "prsnt_8", 7},   // -count: the first one
    };
    for (const Case& c : cases) {
        EXPECT_EQ(remove_presentation(c.id), c.removed) << c.id;
        EXPECT_EQ(presentation_count(), c.count_after) << c.id;
        EXPECT_EQ(find_presentation(presentation_count() - 1)->name, c.last_after) << c.id;
    }
    // The last case took prsnt_0, so the next record moved into id 0.
    EXPECT_EQ(find_presentation(0)->name, "prsnt_1");
}

TEST_F(PresentationKindTest, AddingAppendsARecordThatKeepsItsTriggers)
{
    auto first = std::make_unique<PresentationKind>();
    first->name = "prsnt_added";
    first->flags = 1;
    SimpleTrigger trigger;
    trigger.interval = -60.0f;
    trigger.block = test_support::make_block({{kTestTrace, {5}}});
    first->triggers.add(trigger);
    // The registry takes over the record and the local pointer is empty afterwards, so the later
    // checks go through the id that was returned.
    EXPECT_EQ(add_presentation(std::move(first)), 0) << "the id on an empty registry";
    EXPECT_EQ(script_record_counts().presentations, 1);
    EXPECT_EQ(marks_of(0), std::vector<int64_t>{5});

    auto second = std::make_unique<PresentationKind>();
    second->name = "prsnt_game_start";
    EXPECT_EQ(add_presentation(std::move(second)), 1);
    EXPECT_EQ(builtin_presentation_id(kPrsntGameStart), -1) << "only a new lookup maps an added record";
    // Looks the built-in names up again over the current records, which now include the added one.
    resolve_builtin_presentations();
    EXPECT_EQ(builtin_presentation_id(kPrsntGameStart), 1);
}

}  // namespace

}  // namespace zyn::script
