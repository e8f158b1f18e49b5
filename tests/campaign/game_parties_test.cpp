// The Game's parties: the party table it holds, reached by id and through
// the main party, emptied by a reset, and filled from the module's
// parties.txt when module loading starts a new game.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "campaign/campaign_loading.h"
#include "campaign/campaign_record_fixture.h"
#include "campaign/game.h"
#include "core/files/current_module.h"
#include "mission/hits/player_tallies.h"
#include "support/settings_guard.h"

namespace zyn::campaign {
namespace {

// Three parties in the last slots of one block, as a fresh table hands
// them out: the main party (id 0) in slot 15 with the map-icon bits 0x70
// and a high flag set, the second party in slot 14 with the same low bits,
// the camp party in slot 13.
const char* const kPartiesText =
    "partiesfile version 1\n"
    "16 3\n"
    "0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n"
    "1 13 2 p_camp_party Camp 524544 0 0 0 0 0 0 0 0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0 0.0\n"
    "1 14 1 p_second_party Second_Party 127 0 0 0 0 0 0 0 0 0.0 0.0 0.0 0.0 13.0 8.0 0.0 0 0.0\n"
    "1 15 0 p_main_party Main_Party 4294967423 0 0 0 0 0 0 0 0 0.0 0.0 0.0 0.0 12.0 8.0 0.0 1 0 1 0 0 0.0\n";

class GamePartiesTest : public CampaignRecordTest {
protected:
    void SetUp() override
    {
        CampaignRecordTest::SetUp();
        core::module_selection().module_path = core::EngineString((m_home.path() + "/").c_str());
    }
    void TearDown() override
    {
        set_game(nullptr);
        mission::player_tallies() = mission::PlayerTallies{};
        CampaignRecordTest::TearDown();
    }

    // Module loading's Game over a module folder whose parties.txt is this text.
    Game& create_game_with_parties(const std::string& text)
    {
        m_home.write_file("parties.txt", text);
        campaign_loading().create_game(0, 0);
        return *game();
    }
    // The ids of the live parties in iteration order.
    static std::vector<int32_t> ids_in_order(const Game& campaign)
    {
        std::vector<int32_t> ids;
        const PartyTable& parties = campaign.parties;
        for (int32_t id = parties.first_id(); id < parties.ids_issued(); parties.next_id(id))
            ids.push_back(id);
        return ids;
    }

    test_support::SettingsGuard<core::ModuleSelection> m_module{core::module_selection()};
};

TEST_F(GamePartiesTest, TheGameFindsItsPartiesByIdAndItsMainParty)
{
    Game campaign;
    EXPECT_EQ(campaign.get_main_party(), nullptr) << "no party 0 in a new Game";
    for (int32_t expected = 0; expected < 3; ++expected)
        ASSERT_EQ(campaign.parties.create_party(), expected);
    ASSERT_NE(campaign.get_party(1), nullptr);
    EXPECT_EQ(campaign.get_party(1)->id, 1);
    EXPECT_EQ(campaign.parties.find_index(0), 15) << "the first party takes the block's highest slot";
    ASSERT_NE(campaign.get_main_party(), nullptr);
    EXPECT_EQ(campaign.get_main_party()->id, 0);
    campaign.main_party = 2;
    EXPECT_EQ(campaign.get_main_party(), campaign.get_party(2));

    struct Case {
        const char* what;
        int32_t id;
        bool exists;
    };
    campaign.get_party(2)->live = kPartyRemoved;
    campaign.parties.remove(1);
    const Case cases[] = {
        {"a live party", 0, true},      {"a removed id", 1, false},   {"a party marked removed", 2, false},
        {"an id not issued", 3, false}, {"a negative id", -1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(campaign.party_exists(c.id), c.exists) << c.what;
    EXPECT_EQ(campaign.get_party(1), nullptr);
    EXPECT_NE(campaign.get_party(2), nullptr) << "a party marked removed keeps its slot until it is purged";
    EXPECT_EQ(campaign.get_party(3), nullptr);
}

// A party heads only for a live party of the running Game.
TEST_F(GamePartiesTest, APartyTargetsOnlyALivePartyOfTheRunningGame)
{
    Game& campaign = create_game_with_parties(kPartiesText);
    campaign_loading().start_new_game();
    ASSERT_NE(campaign.get_main_party(), nullptr);
    Party& main = *campaign.get_main_party();
    campaign.get_party(2)->live = kPartyRemoved;
    struct Case {
        int32_t id;
        int32_t target;
    };
    const Case cases[] = {{1, 1}, {2, -1}, {0, 0}, {3, -1}, {-5, -1}};
    for (const Case& c : cases) {
        main.set_target_party(c.id);
        EXPECT_EQ(main.current_target, c.target) << c.id;
    }
    Party loose;
    set_game(nullptr);
    loose.set_target_party(0);
    EXPECT_EQ(loose.current_target, -1) << "no Game, no party to head for";
}

TEST_F(GamePartiesTest, AResetGameHoldsNoPartiesAndIssuesIdsFromZeroAgain)
{
    Game campaign;
    for (int32_t i = 0; i < 3; ++i)
        (void)campaign.parties.create_party();
    campaign.reset();
    EXPECT_EQ(campaign.parties.ids_issued(), 0);
    EXPECT_EQ(campaign.parties.entry_count(), 0);
    EXPECT_EQ(campaign.get_party(0), nullptr);
    EXPECT_EQ(campaign.parties.first_id(), campaign.parties.ids_issued());
    EXPECT_EQ(campaign.parties.create_party(), 0);
}

TEST_F(GamePartiesTest, ANewGameReadsTheModulesPartiesIntoTheGameAndMarksTheMainParty)
{
    Game& campaign = create_game_with_parties(kPartiesText);
    campaign_loading().start_new_game();
    EXPECT_TRUE(logged("Read 3 parties from parties.txt."));
    EXPECT_EQ(ids_in_order(campaign), (std::vector<int32_t>{2, 1, 0})) << "slot order, not id order";
    EXPECT_EQ(campaign.parties.ids_issued(), 3);
    ASSERT_NE(campaign.get_main_party(), nullptr);
    EXPECT_EQ(campaign.get_main_party()->string_id, "p_main_party");
    EXPECT_EQ(campaign.get_main_party()->flags, 0x10000007Full) << "the flag word, its icon byte too, is kept";
    EXPECT_EQ(campaign.get_main_party()->personality, 0x80u) << "an aggressiveness of 8";
    EXPECT_EQ(campaign.get_main_party()->stack_count, 1);
    EXPECT_EQ(campaign.get_party(1)->flags, 0x7Full);
    EXPECT_EQ(campaign.get_party(1)->personality, 0u) << "only the main party's personality changes";
    EXPECT_EQ(campaign.get_party(2)->string_id, "p_camp_party");

    // A second new game starts from the file again, not on top of the first.
    (void)campaign.parties.create_party();
    campaign_loading().start_new_game();
    EXPECT_EQ(ids_in_order(campaign), (std::vector<int32_t>{2, 1, 0}));
    EXPECT_EQ(campaign.parties.ids_issued(), 3);
    EXPECT_EQ(campaign.get_main_party()->flags, 0x10000007Full);
    EXPECT_EQ(campaign.get_main_party()->personality, 0x80u);
}

TEST_F(GamePartiesTest, ARefusedPartiesFileIsNotCountedAsRead)
{
    Game& campaign = create_game_with_parties(
        "partiesfile version 1\n16 1\n0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
        "1 15 0 p_huge Huge_Host 0 0 0 0 0 0 0 0 -1 0.0 0.0 0.0 0.0 0.0 0.0 0.0 600\n");
    EXPECT_EQ(campaign.load_parties(), -1);
    bool named = false;
    for (const std::string& line : log_lines()) {
        named = named || line.find("parties.txt, party 0 'p_huge'") != std::string::npos;
        EXPECT_EQ(line.find("parties from parties.txt"), std::string::npos) << line;
    }
    EXPECT_TRUE(named) << "the refusal names the file and the party";
}

}  // namespace
}  // namespace zyn::campaign
