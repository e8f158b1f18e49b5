/*
 * Reads mission templates from text and checks what the records hold, how group overrides are
 * restored, how trigger names are built, and how the record count follows loading and freeing.
 * Most tests call the reader on text that starts at the template count; one goes through the file
 * loader, which also expects a version line. The templates land in a table shared by the program,
 * which the fixture frees after each test. Texts that must stop the load run as death tests,
 * because the failure ends the process.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/files/text_file_reader.h"
#include "core/tasks/game_clock.h"
#include "script/interpreter/script_errors.h"
#include "script/interpreter/script_host.h"
#include "script/loading/module_record_arrays.h"
#include "script/loading/module_record_files.h"
#include "script/record_fixture.h"
#include "script/records/mission_template.h"

namespace zyn::script {

namespace {

// Two templates: groups whose entry points lie outside 0..127, one with
// three overrides; a description with underscores; triggers on both; the
// second without groups.
constexpr const char* kTwoTemplates = "2\n"
                                      "mt_town_walk Town_Walk 4096 7 Walk_around_the_town.\n"
                                      "3\n"
                                      "200 4096 0 5 1 0\n"
                                      "-5 8192 544 0 6 3 3 6 8\n"
                                      "12 12288 0 0 8 10 1 2 3 4 5 6 7 8 9 10\n"
                                      "1\n"
                                      "-19.0 0.0 0.0 0\n"
                                      "0\n"
                                      "mt_field_fight Field_Fight 2 0 Fight\n"
                                      "0\n"
                                      "2\n"
                                      "1.0 0.5 3.0 0\n"
                                      "0\n"
                                      "-26.0 0.0 0.0 0\n"
                                      "0\n";

class MissionTemplateTest : public RecordTest {
protected:
    void read_text(const std::string& text)
    {
        core::TextFileReader reader;
        open_text(reader, text);
        read_mission_templates(reader);
    }
};

TEST_F(MissionTemplateTest, ReadsTemplatesGroupsAndTriggers)
{
    // The text is laid out so that each part depends on the one before it. A group with the wrong
    // number of overrides, for example, would shift everything from the next group on.
    read_text(kTwoTemplates);
    ASSERT_EQ(mission_template_count(), 2);

    const MissionTemplate& walk = get_mission_template(0);
    EXPECT_EQ(walk.id, "mt_town_walk");
    EXPECT_EQ(walk.name, "Town_Walk") << "the name keeps its underscores";
    EXPECT_EQ(walk.flags, 4096u);
    // Underscores become spaces in the description only, because a field in the file ends at white
    // space.
    EXPECT_EQ(walk.description, "Walk around the town.");
    ASSERT_EQ(walk.group_count(), 3);

    struct GroupCase {
        int32_t entry_point;
        uint32_t spawn_flags;
        uint32_t equipment_flags;
        uint32_t ai_flags;
        int32_t troop_count;
        std::array<int32_t, kMaxGroupOverrides> overrides;
        int32_t override_count;
    };
    // Entry points are clamped to 0..127, so 200 becomes 127 and -5 becomes 0. Override slots that
    // the file does not fill hold -1: the second group reads a count of 3, then 3, 6 and 8, and
    // leaves seven slots at -1. The third group fills all ten.
    const GroupCase cases[] = {
        {127, 4096, 0, 5, 1, {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1}, 0},
        {0, 8192, 544, 0, 6, {3, 6, 8, -1, -1, -1, -1, -1, -1, -1}, 3},
        {12, 12288, 0, 0, 8, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 10},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const GroupCase& c = cases[i];
        const MissionTemplateGroup& group = walk.groups[i];
        EXPECT_EQ(group.entry_point, c.entry_point) << "group " << i;
        EXPECT_EQ(group.spawn_flags, c.spawn_flags) << "group " << i;
        EXPECT_EQ(group.ai_flags, c.ai_flags) << "group " << i;
        EXPECT_EQ(group.troop_count, c.troop_count) << "group " << i;
        EXPECT_EQ(group.equipment_flags, c.equipment_flags) << "group " << i;
        // Each group keeps the values it read a second time in the loaded fields. They must equal
        // the working ones right after reading, as restore_group_overrides is tested on this.
        EXPECT_EQ(group.loaded_equipment_flags, c.equipment_flags) << "group " << i;
        EXPECT_EQ(group.override_count, c.override_count) << "group " << i;
        EXPECT_EQ(group.loaded_override_count, c.override_count) << "group " << i;
        EXPECT_EQ(group.overrides, c.overrides) << "group " << i;
        EXPECT_EQ(group.loaded_overrides, c.overrides) << "group " << i;
        EXPECT_EQ(group.pending_count, 0);
        EXPECT_EQ(group.spawned_count, 0);
    }

    ASSERT_EQ(walk.triggers.count(), 1);
    // The reader gives the list the mission clock, and the check timer of a trigger must carry the
    // same one, as tested further down.
    EXPECT_EQ(walk.triggers.get_clock(), core::kMissionClock);
    MissionTemplate& fight = get_mission_template(1);
    EXPECT_EQ(fight.group_count(), 0);
    EXPECT_TRUE(fight.groups.empty());
    ASSERT_EQ(fight.triggers.count(), 2) << "no groups, and the trigger list is still read";
    Trigger& second = fight.triggers.get(1);
    EXPECT_FLOAT_EQ(second.interval, -26.0f);
    // The names hold the template's index and id and the trigger's index within that template, so
    // the second trigger of the second template is [1] in both places.
    EXPECT_EQ(second.conditions.name, "Mission Template [1] mt_field_fight Trigger [1] Conditions");
    EXPECT_EQ(second.consequences.name, "Mission Template [1] mt_field_fight Trigger [1] Consequences");
    EXPECT_EQ(second.check_timer.clock, core::kMissionClock);
    // The first trigger's numbers are 1.0, 0.5 and 3.0; the first is the interval and the third
    // the rearm time.
    EXPECT_FLOAT_EQ(fight.triggers.get(0).rearm, 3.0f);

    EXPECT_EQ(find_mission_template_by_id("mt_field_fight"), 1);
    EXPECT_EQ(find_mission_template_by_id("mt_nothing"), -1);
}

TEST_F(MissionTemplateTest, RestoringGroupOverridesBringsBackTheReadValues)
{
    read_text(kTwoTemplates);
    MissionTemplate& walk = get_mission_template(0);
    // A copy, because walk refers to the record in the table and the loop below changes that
    // record's groups.
    const std::vector<MissionTemplateGroup> as_read = walk.groups;
    // The new values differ from the read ones in every group: the flags were 0, 544 and 0, the
    // counts 0, 3 and 10, and the first overrides -1, 3 and 1. A field that is not restored
    // therefore fails for each group.
    for (MissionTemplateGroup& group : walk.groups) {
        group.equipment_flags = 0xFFFF;
        group.override_count = 0;
        group.overrides.fill(-1);
        group.overrides[0] = 15;
        group.override_count = 1;
    }
    walk.restore_group_overrides();
    for (size_t i = 0; i < as_read.size(); ++i) {
        EXPECT_EQ(walk.groups[i].equipment_flags, as_read[i].equipment_flags) << "group " << i;
        EXPECT_EQ(walk.groups[i].override_count, as_read[i].override_count) << "group " << i;
        EXPECT_EQ(walk.groups[i].overrides, as_read[i].overrides) << "group " << i;
    }
}

// A trigger added to template 4 as its trigger 12 is named by those numbers and the suffix.
TEST_F(MissionTemplateTest, AddedTriggersAreNamedByTemplateIndexAndSuffix)
{
    // This template is not in the table, so the 4 in the expected names can only come from the
    // argument.
    MissionTemplate mission_template;
    mission_template.id = core::EngineString("mt_siege");
    Trigger trigger;
    // The same trigger object is added twelve times. Each call returns the index of the new entry,
    // starting at 0.
    for (int32_t i = 0; i < 12; ++i)
        EXPECT_EQ(mission_template.add_trigger(trigger, 4, ""), i);
    trigger.interval = 2.0f;
    EXPECT_EQ(mission_template.add_trigger(trigger, 4, " (Lua)"), 12);
    const Trigger& added = mission_template.triggers.get(12);
    EXPECT_EQ(added.conditions.name, "Mission Template [4] mt_siege Trigger [12] Conditions (Lua)");
    EXPECT_EQ(added.consequences.name, "Mission Template [4] mt_siege Trigger [12] Consequences (Lua)");
    EXPECT_FLOAT_EQ(added.interval, 2.0f);
    // Checked after the last add, to show that an earlier trigger keeps its own index and gets no
    // suffix from a later one.
    EXPECT_EQ(mission_template.triggers.get(3).conditions.name, "Mission Template [4] mt_siege Trigger [3] Conditions");
}

TEST_F(MissionTemplateTest, BadFilesEndTheLoad)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* text;
        const char* message;
    };
    // The first text has eleven overrides where ten fit, and the second promises three and gives
    // two. The third announces two templates and holds one. The last claims 999999999 groups with
    // a single one present, and must still end with the reader's message and not fail first over
    // memory for that many. The messages are regular expressions, hence the escaped brackets.
    const Case cases[] = {
        {"1\nmt_a A 0 0 D\n1\n0 0 0 0 1 11 1 2 3 4 5 6 7 8 9 10 11\n0\n", "Too many item overrides: 11 \\(max: 10\\)"},
        {"1\nmt_a A 0 0 D\n1\n0 0 0 0 1 3 1 2\n", "Unexpected End of File while reading file"},
        {"2\nmt_a A 0 0 D\n0\n0\n", "Unexpected End of File while reading file"},
        {"1\nmt_a A 0 0 D\n999999999\n0 0 0 0 1 0\n", "Unexpected End of File while reading file"},
    };
    for (const Case& c : cases) {
        core::TextFileReader reader;
        open_text(reader, c.text);
        EXPECT_EXIT(read_mission_templates(reader), ::testing::ExitedWithCode(core::kFatalErrorExitCode), c.message)
            << c.text;
    }
    // The folder does not exist. The ".*" in the pattern stands for its path, which depends on the
    // test's home.
    EXPECT_EXIT(load_mission_templates(core::EngineString((m_home.path() + "/NoModule/").c_str())),
                ::testing::ExitedWithCode(core::kFatalErrorExitCode), "Unable to open file .*mission_templates.txt");
}

// The loader counts the templates for the id check; shutdown frees them.
TEST_F(MissionTemplateTest, TheLoaderSetsTheIdChecksCount)
{
    // The loader's file has a version line before the count; read_mission_templates is given text
    // without it.
    m_home.write_file("Mod/mission_templates.txt", std::string("missionsfile version 1\n") + kTwoTemplates);
    load_mission_templates(core::EngineString((m_home.path() + "/Mod/").c_str()));
    EXPECT_EQ(mission_template_count(), 2);
    EXPECT_EQ(script_record_counts().mission_templates, 2);
    // With two templates the valid ids are 0 and 1, so 2 is the first one past the end.
    EXPECT_TRUE(check_mission_template_id(1));
    EXPECT_FALSE(check_mission_template_id(2));
    EXPECT_TRUE(logged("Invalid Mission Template ID: 2"));

    // The fixture's TearDown makes this call again, so it must also work when the records are
    // already gone. Both the table and the count used by the id check have to return to 0 here, or
    // the check would accept ids without a record.
    module_record_arrays().free_module_records();
    EXPECT_EQ(mission_template_count(), 0);
    EXPECT_EQ(script_record_counts().mission_templates, 0);
}

}  // namespace

}  // namespace zyn::script
