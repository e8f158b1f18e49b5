// The next mission's scene, template and entry point through the base
// executor: each lands in the campaign game where the game flow's battle
// request reads it, a bad id keeps the value before it, and choosing a
// template undoes the equipment overrides a script gave its groups.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "campaign/game.h"
#include "core/files/text_file_reader.h"
#include "operations/operation_fixture.h"
#include "scene/sites/site.h"
#include "scene/sites/site_table.h"
#include "script/interpreter/opcodes.h"
#include "script/interpreter/script_host.h"
#include "script/records/mission_template.h"

namespace zyn::operations {
namespace {

// Runs the three next-mission statements one at a time and reads the result from the fields of
// campaign::Game. SetUp loads two sites and two mission templates from small text files and takes
// the record counts from what was read, so id 1 is the last good one and id 2 the first bad one.
// The record tables and counts are shared beyond the fixture, so TearDown empties the tables and
// puts the saved counts back.
constexpr int32_t kNextMissionTown = 1;    // site 1 of two
constexpr int32_t kNextMissionBattle = 1;  // template 1 of two
// A marker the template file does not contain, so its disappearance shows that the group was
// reset.
constexpr int32_t kNextMissionOverride = 7;

class NextMissionOperationsTest : public OperationTest {
protected:
    void SetUp() override
    {
        OperationTest::SetUp();
        // Copied before the counts are overwritten below; TearDown writes the whole set back.
        m_saved_counts = script::script_record_counts();
        scene::clear_sites();
        core::TextFileReader sites;
        // Records take their ids from their order in the file: scn_field is 0 and scn_town is 1.
        ASSERT_TRUE(sites.open(m_home
                                   .write_file("scenes.txt",
                                               "2\nscn_field Field 0 none none -40 -30 60 50 -10 0x0\n 0\n 0\n 0\n"
                                               "scn_town Town 0 none none -40 -30 60 50 -10 0x0\n 0\n 0\n 0\n")
                                   .c_str()));
        scene::read_sites(sites);
        // The count follows the table just read, which makes scene 2 the first id refused.
        script::script_record_counts().scenes = scene::site_count();
        script::clear_mission_templates();
        core::TextFileReader templates;
        // Only the second template has a group, so the equipment test has to work on template 1.
        ASSERT_TRUE(templates.open(m_home
                                       .write_file("mission_templates.txt",
                                                   "2\nmt_meeting Meeting 0 0 Meeting\n0\n0\n"
                                                   "mt_battle Battle 0 0 Battle\n1\n0 33558530 0 0 20 0\n0\n")
                                       .c_str()));
        script::read_mission_templates(templates);
        script::script_record_counts().mission_templates = script::mission_template_count();
        install_game();
    }
    void TearDown() override
    {
        script::clear_mission_templates();
        scene::clear_sites();
        script::script_record_counts() = m_saved_counts;
        OperationTest::TearDown();
    }
    // Dereferences the installed game, so it must not be called once set_game(nullptr) has run.
    static campaign::Game& game() { return *campaign::game(); }

private:
    script::ScriptRecordCounts m_saved_counts;
};

// One row of the table below. The loop writes before into the field, runs the opcode with the
// operand, then expects after in the same field.
struct NextMissionCase {
    const char* name;
    uint32_t opcode;
    int64_t operand;
    // A pointer to member lets one loop check three different fields of the game.
    int32_t campaign::Game::*field;
    int32_t before;
    int32_t after;
    const char* error;  // logged, or nullptr
};

TEST_F(NextMissionOperationsTest, EachValueLandsWhereTheBattleRequestReadsItAndABadOneIsLeftOut)
{
    const NextMissionCase cases[] = {
        {"a scene", script::kOpSetNextMissionScene, kNextMissionTown, &campaign::Game::request_site, -1,
         kNextMissionTown, nullptr},
        {"a scene past the last", script::kOpSetNextMissionScene, 2, &campaign::Game::request_site, -1, -1,
         "Invalid Scene ID: 2"},
        {"a template", script::kOpSetNextMissionTemplate, kNextMissionBattle, &campaign::Game::request_template, 0,
         kNextMissionBattle, nullptr},
        {"a negative template", script::kOpSetNextMissionTemplate, -1, &campaign::Game::request_template, 0, 0,
         "Invalid Mission Template ID: -1"},
        {"the last entry point", script::kOpSetNextMissionEntryPoint, 127, &campaign::Game::request_value, 0, 127,
         nullptr},
        {"an entry point past the last", script::kOpSetNextMissionEntryPoint, 128, &campaign::Game::request_value, 3, 3,
         nullptr},
        {"a negative entry point", script::kOpSetNextMissionEntryPoint, -1, &campaign::Game::request_value, 3, 3,
         nullptr},
    };
    for (const NextMissionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row judges the log by itself, so a report from the row before must not remain.
        clear_log();
        game().*c.field = c.before;
        // The statement succeeds for a bad id too; a refusal shows only in the unchanged field
        // and, for scenes and templates, in the log.
        EXPECT_TRUE(run(c.opcode, {c.operand}));
        EXPECT_EQ(game().*c.field, c.after);
        // Entry points 128 and -1 are dropped without a report, so their rows expect an empty log.
        // The message after the check is built only on failure, when there is a first line to
        // print.
        if (c.error)
            EXPECT_TRUE(logged(c.error));
        else
            EXPECT_TRUE(log_lines().empty()) << log_lines().front();
    }
}

TEST_F(NextMissionOperationsTest, ChoosingATemplatePutsItsGroupsEquipmentBackAsTheModuleWroteIt)
{
    script::MissionTemplateGroup& group = script::get_mission_template(kNextMissionBattle).groups[0];
    // Dirties the group the way a script's overrides would, in flags, count and first entry, so
    // that each has something to be undone.
    group.equipment_flags = 0x5;
    group.override_count = 1;
    group.overrides[0] = kNextMissionOverride;
    EXPECT_TRUE(run(script::kOpSetNextMissionTemplate, {kNextMissionBattle}));
    EXPECT_EQ(group.equipment_flags, 0u);
    EXPECT_EQ(group.override_count, 0);
    // Checks only that the marker is gone, without fixing what an unused entry holds.
    EXPECT_NE(group.overrides[0], kNextMissionOverride);
}

TEST_F(NextMissionOperationsTest, WithoutACampaignEachIsLeftOut)
{
    // The records stay loaded and the operands are valid, so the missing game is the only reason
    // for the statements to do nothing.
    campaign::set_game(nullptr);
    EXPECT_TRUE(run(script::kOpSetNextMissionScene, {kNextMissionTown}));
    EXPECT_TRUE(run(script::kOpSetNextMissionTemplate, {kNextMissionBattle}));
    EXPECT_TRUE(run(script::kOpSetNextMissionEntryPoint, {5}));
    EXPECT_TRUE(log_lines().empty());
}

}  // namespace
}  // namespace zyn::operations
