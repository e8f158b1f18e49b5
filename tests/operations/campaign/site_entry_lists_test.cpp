// The sites' entry lists through the base executor: troops listed for an
// entry point with their seed, teams and command groups, the spawn marks
// cleared so that the running mission spawns from the lists again, a
// troop's own site, and the hour of a mission set from its start trigger.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "campaign/game.h"
#include "core/context/game_context.h"
#include "core/files/text_file_reader.h"
#include "mission/mission.h"
#include "operations/campaign/campaign_scenario_fixture.h"
#include "scene/sites/site.h"
#include "scene/sites/site_table.h"
#include "script/interpreter/opcodes.h"
#include "script/script_fixture.h"
#include "support/test_statements.h"
#include "script/interpreter/script_host.h"
#include "script/records/troop.h"

namespace zyn::operations {
namespace {

using Ints = std::vector<int32_t>;

constexpr int32_t kTown = 1;  // site 1 of two
constexpr int32_t kEntry = 5;
// An entry slot holds this in its value field when no seed is kept for it.
constexpr int32_t kEmpty = scene::kEmptyEntrySlotValue;
// Passed to run_with() as the trigger code, this makes a block count as the mission's start
// trigger. The neighbouring code -20 does not.
constexpr int32_t kMissionStart = -19;
// The report names the number asked for and the number already listed, which is 0 because the
// entry is still empty when the case runs.
constexpr const char* kTooManyTroops = "Too many troops for an entry point: 2000000000 more after 0";

// The fixture offers two sites and a mission. Statements first choose a site and then change its
// entry lists, while the tests read the result straight from the site through slot() and from the
// mission's marks through spawn_marked().
class SiteEntryListsTest : public CampaignScenarioTest {
protected:
    void SetUp() override
    {
        CampaignScenarioTest::SetUp();
        scene::clear_sites();
        core::TextFileReader sites;
        // The file holds two site records, so ids 0 and 1 are valid and 2 is the first bad one.
        ASSERT_TRUE(
            sites.open(m_home
                           .write_file("scenes.txt", "2\nscn_field Field 0 none none -40 -30 60 50 -10 0x0\n 0\n "
                                                     "0\n 0\nscn_town Town 0 none none -40 -30 60 50 -10 "
                                                     "0x0\n 0\n 0\n 0\n")
                           .c_str()));
        scene::read_sites(sites);
        // The scripts' own count of scenes is brought into line with the site table just read.
        script::script_record_counts().scenes = scene::site_count();
        // A mission that already exists is used as it is. The flag remembers whether this fixture
        // made one, so that TearDown() destroys only its own.
        m_made_mission = mission::mission() == nullptr;
        if (m_made_mission)
            mission::mission_holder().create_mission();
        // A mission taken over may carry marks from earlier use, so every test starts with none
        // set.
        mission::mission()->group_exhausted.fill(false);
    }
    void TearDown() override
    {
        if (m_made_mission)
            mission::mission_holder().destroy_mission();
        scene::clear_sites();
        CampaignScenarioTest::TearDown();
    }
    static scene::SiteEntrySlot& slot(int32_t entry, int32_t site = kTown)
    {
        // The slot is returned by reference, so the tests also use it to plant values. The site
        // must exist and the entry must lie within its slots.
        return scene::find_site(site)->entry_slots[static_cast<size_t>(entry)];
    }
    // Runs one statement in a block with that context word; its condition.
    static bool run_with(int32_t trigger_code, uint32_t opcode, std::initializer_list<int64_t> operands)
    {
        // The block holds a single statement, and the trigger code goes with it as the context
        // that the operation looks at.
        script::StatementBlock block = test_support::make_block({test_support::TestStatement{opcode, operands}});
        return test_support::run_block(block, {}, trigger_code);
    }
    // The tests index the marks by entry point: mark_spawned(5) sets the mark that listing a troop
    // for entry 5 has to clear.
    static bool spawn_marked(int32_t group) { return mission::mission()->group_exhausted[static_cast<size_t>(group)]; }
    static void mark_spawned(int32_t group) { mission::mission()->group_exhausted[static_cast<size_t>(group)] = true; }

private:
    bool m_made_mission = false;
};

TEST_F(SiteEntryListsTest, TroopsGoIntoTheChosenSitesEntryListWithTheirSeed)
{
    // The chosen site stays in force for the statements that follow, which name only an entry
    // point.
    ASSERT_TRUE(run(script::kOpSetEntryListSite, {kTown}));
    // The mark is set beforehand, since a mark that was never set would prove nothing about
    // clearing.
    mark_spawned(kEntry);
    ASSERT_TRUE(run(script::kOpAddEntryListTroop, {kEntry, kSoldier, 4242}));
    ASSERT_TRUE(run(script::kOpAddEntryListTroop, {kEntry, kBandit, 0}));
    EXPECT_EQ(slot(kEntry).values, (Ints{kSoldier, kBandit}));
    EXPECT_EQ(slot(kEntry).value, 4242);  // a seed of 0 keeps the one given
    EXPECT_FALSE(spawn_marked(kEntry));
    // The same entry of the other site stays empty, which shows that only the chosen site is
    // written.
    EXPECT_TRUE(scene::find_site(0)->entry_slots[kEntry].values.empty());

    // A count of troops forgets the seed.
    mark_spawned(kEntry);
    ASSERT_TRUE(run(script::kOpAddEntryListTroops, {kEntry, kRecruit, 3}));
    // The three recruits are added behind the two troops already listed, so the list grows from
    // two to five.
    EXPECT_EQ(slot(kEntry).values, (Ints{kSoldier, kBandit, kRecruit, kRecruit, kRecruit}));
    EXPECT_EQ(slot(kEntry).value, kEmpty);
    EXPECT_FALSE(spawn_marked(kEntry));
}

TEST_F(SiteEntryListsTest, TroopMinusOneEmptiesTheTroopsAloneAndClearingEmptiesEveryList)
{
    ASSERT_TRUE(run(script::kOpSetEntryListSite, {kTown}));
    // The operands after the troop are count, team and group: two soldiers of team 1 in group 3
    // give two elements in each of the three lists.
    ASSERT_TRUE(run(script::kOpAddEntryListTeamTroops, {kEntry, kSoldier, 2, 1, 3}));
    // Listing with teams leaves no seed behind, so one is planted to show that troop -1 does not
    // touch it.
    slot(kEntry).value = 77;
    ASSERT_TRUE(run(script::kOpAddEntryListTroop, {kEntry, -1, 0}));
    EXPECT_TRUE(slot(kEntry).values.empty());
    EXPECT_EQ(slot(kEntry).teams, (Ints{1, 1}));
    EXPECT_EQ(slot(kEntry).groups, (Ints{3, 3}));
    EXPECT_EQ(slot(kEntry).value, 77);

    // A second entry is filled with a seed of its own, so that clearing has to reach more than the
    // entry used above.
    ASSERT_TRUE(run(script::kOpAddEntryListTroop, {0, kRecruit, 9}));
    ASSERT_TRUE(run(script::kOpClearEntryLists, {}));
    for (const int32_t entry : {0, kEntry}) {
        EXPECT_TRUE(slot(entry).values.empty());
        EXPECT_TRUE(slot(entry).teams.empty());
        EXPECT_TRUE(slot(entry).groups.empty());
        EXPECT_EQ(slot(entry).value, kEmpty);
    }
}

TEST_F(SiteEntryListsTest, TeamsAndGroupsFollowTheirTroopsAndLeaveTheSpawnMarks)
{
    ASSERT_TRUE(run(script::kOpSetEntryListSite, {kTown}));
    mark_spawned(kEntry);
    slot(kEntry).value = 5;
    // A single-player mission takes any team and group as given.
    ASSERT_TRUE(run(script::kOpAddEntryListTeamTroops, {kEntry, kBandit, 2, 7, 40}));
    EXPECT_EQ(slot(kEntry).values, (Ints{kBandit, kBandit}));
    EXPECT_EQ(slot(kEntry).teams, (Ints{7, 7}));
    EXPECT_EQ(slot(kEntry).groups, (Ints{40, 40}));
    // The planted seed of 5 is forgotten, as it is when a count of troops is added without teams.
    EXPECT_EQ(slot(kEntry).value, kEmpty);
    // Unlike the two operations without teams, this one leaves the mark set, so the entry still
    // counts as spawned.
    EXPECT_TRUE(spawn_marked(kEntry));
}

// In a network game a troop's team is one of the two, and its group a live
// command group or -1.
TEST_F(SiteEntryListsTest, ANetworkGameListsOnlyTheTwoTeamsAndLiveGroups)
{
    // The network mode is global, so it is kept here and written back at the end of the test.
    const core::NetworkMode saved = core::game_context().network_mode;
    core::game_context().network_mode = core::NetworkMode::hosted_server;
    ASSERT_TRUE(run(script::kOpSetEntryListSite, {kTown}));
    // The two teams are 0 and 1. Team 2 is dropped without a report, whereas the group 90 further
    // down, which is not live, is dropped with one.
    ASSERT_TRUE(run(script::kOpAddEntryListTeamTroops, {kEntry, kBandit, 1, 2, -1}));
    EXPECT_TRUE(slot(kEntry).values.empty());
    EXPECT_TRUE(log_lines().empty());
    ASSERT_TRUE(run(script::kOpAddEntryListTeamTroops, {kEntry, kBandit, 1, 1, 90}));
    EXPECT_TRUE(slot(kEntry).values.empty());
    EXPECT_FALSE(log_lines().empty());
    // Group -1 stands for no command group and is accepted, so the bandit is listed at last.
    ASSERT_TRUE(run(script::kOpAddEntryListTeamTroops, {kEntry, kBandit, 1, 1, -1}));
    EXPECT_EQ(slot(kEntry).values, Ints{kBandit});
    EXPECT_EQ(slot(kEntry).groups, Ints{-1});
    core::game_context().network_mode = saved;
}

TEST_F(SiteEntryListsTest, OperandsOutOfRangeListNothing)
{
    ASSERT_TRUE(run(script::kOpSetEntryListSite, {kTown}));
    struct Case {
        uint32_t opcode;
        std::vector<int64_t> operands;
        const char* report;  // null: nothing is reported
    };
    // A bad entry point and a count below one are passed over in silence, while a bad troop and an
    // excessive count are reported. Either way nothing may be listed.
    const Case cases[] = {
        {script::kOpAddEntryListTroop, {128, kSoldier, 0}, nullptr},
        {script::kOpAddEntryListTroop, {-1, kSoldier, 0}, nullptr},
        {script::kOpAddEntryListTroop, {kEntry, 99, 0}, "Invalid Troop ID: 99"},
        {script::kOpAddEntryListTroops, {kEntry, kSoldier, 0}, nullptr},
        {script::kOpAddEntryListTroops, {128, kSoldier, 2}, nullptr},
        {script::kOpAddEntryListTroops, {kEntry, -2, 2}, "Invalid Troop ID: -2"},
        {script::kOpAddEntryListTroops, {kEntry, kSoldier, 2000000000}, kTooManyTroops},
        {script::kOpAddEntryListTeamTroops, {kEntry, kSoldier, -1, 0, 0}, nullptr},
        {script::kOpAddEntryListTeamTroops, {kEntry, 99, 1, 0, 0}, "Invalid Troop ID: 99"},
    };
    for (const Case& c : cases) {
        // The log is emptied and the mark set again for each row, so that no row is judged by what
        // an earlier one left behind.
        clear_log();
        mark_spawned(kEntry);
        // Each row runs with five operands, and missing ones are filled with 0: the first row
        // becomes 128, kSoldier, 0, 0, 0.
        ASSERT_TRUE(
            run(c.opcode, {c.operands[0], c.operands[1], c.operands[2], c.operands.size() > 3 ? c.operands[3] : 0,
                           c.operands.size() > 4 ? c.operands[4] : 0}));
        EXPECT_TRUE(slot(kEntry).values.empty()) << c.opcode;
        // A mark that is still set shows that a refused statement leaves the mission alone as well
        // as the list.
        EXPECT_TRUE(spawn_marked(kEntry)) << c.opcode;
        if (c.report != nullptr)
            EXPECT_TRUE(logged(c.report)) << c.report;
        else
            EXPECT_TRUE(log_lines().empty()) << c.opcode;
    }
}

TEST_F(SiteEntryListsTest, ABadEntryListSiteIsReportedAndNoListChanges)
{
    ASSERT_TRUE(run(script::kOpSetEntryListSite, {2}));
    ASSERT_TRUE(run(script::kOpAddEntryListTroop, {kEntry, kSoldier, 0}));
    EXPECT_TRUE(logged("Invalid Scene ID: 2"));
    // With the log emptied in between, the second report can only come from clearing the lists.
    clear_log();
    ASSERT_TRUE(run(script::kOpClearEntryLists, {}));
    EXPECT_TRUE(logged("Invalid Scene ID: 2"));
}

TEST_F(SiteEntryListsTest, ATroopsOwnSiteAndEntryAreSetAndCleared)
{
    ASSERT_TRUE(run(script::kOpSetTroopSite, {kCompanion, kTown, 12}));
    EXPECT_EQ(script::get_troop(kCompanion).site, kTown);
    EXPECT_EQ(script::get_troop(kCompanion).entry, 12);
    ASSERT_TRUE(run(script::kOpClearTroopSite, {kCompanion}));
    // Clearing writes 0 to both fields and not -1, so a cleared troop reads the same as one set to
    // site 0 and entry 0.
    EXPECT_EQ(script::get_troop(kCompanion).site, 0);
    EXPECT_EQ(script::get_troop(kCompanion).entry, 0);
    // A bad troop is reported, yet the statement still succeeds, so the block would go on after
    // it.
    ASSERT_TRUE(run(script::kOpSetTroopSite, {99, kTown, 12}));
    EXPECT_TRUE(logged("Invalid Troop ID: 99"));
}

TEST_F(SiteEntryListsTest, TheMissionsHourIsSetOnlyFromItsStartTrigger)
{
    mission::Mission& m = *mission::mission();
    // None of the operands below would give 9, so an hour of 9 means that the statement changed
    // nothing.
    m.weather.hour = 9.0f;
    // A statement of another block, and a negative hour, change nothing.
    ASSERT_TRUE(run(script::kOpSetMissionHour, {15}));
    EXPECT_EQ(m.weather.hour, 9.0f);
    ASSERT_TRUE(run_with(-20, script::kOpSetMissionHour, {15}));
    EXPECT_EQ(m.weather.hour, 9.0f);
    ASSERT_TRUE(run_with(kMissionStart, script::kOpSetMissionHour, {-3}));
    EXPECT_EQ(m.weather.hour, 9.0f);
    ASSERT_TRUE(run_with(kMissionStart, script::kOpSetMissionHour, {50}));
    // The hour wraps at 24: 50 less two days of 24 leaves 2.
    EXPECT_EQ(m.weather.hour, 2.0f);
}

}  // namespace
}  // namespace zyn::operations
