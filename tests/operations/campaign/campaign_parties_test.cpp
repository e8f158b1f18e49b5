// The campaign's party operations through the base executor: a party
// spawned around another, the AI's order and object, member stacks read by
// index, a fight's casualties and the live parties of a template, with the
// party check reporting ids that name no live party.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "campaign/game.h"
#include "campaign/parties/party.h"
#include "campaign/parties/party_behaviour_codes.h"
#include "campaign/party_templates/party_template.h"
#include "core/files/text_file_reader.h"
#include "operations/operation_fixture.h"
#include "script/interpreter/opcodes.h"
#include "script/interpreter/script_host.h"
#include "script/record_fixture.h"
#include "script/records/troop.h"

namespace zyn::operations {
namespace {

using test_support::reg;

// Each test puts parties straight into the installed game's party table, runs script operations on
// them through the base fixture and then checks registers, party fields or the log. The troop, the
// templates and their record counts are global tables which the fixture fills before it installs
// the game and empties again afterwards. Operations that refuse an operand still let the script go
// on, so refusals show only as an unchanged value and, for some, a log line.
constexpr int32_t kTroop = 0;
constexpr int32_t kBandits = 1;  // a template of kTroop, 3 to 3
// Preloaded into a register so that an operation which stores nothing can be told from one that
// stores 0 or -1.
constexpr int64_t kCampaignPartiesUntouched = 777;
// Far above the few ids a test issues, so it never names a party here.
constexpr int32_t kNoParty = 999;

class CampaignPartiesTest : public OperationTest {
protected:
    void SetUp() override
    {
        OperationTest::SetUp();
        script::TroopText troop;
        troop.id = "trp_bandit";
        core::TextFileReader reader;
        // The file starts with its troop count, 1, so the single record becomes troop 0, which is
        // kTroop.
        ASSERT_TRUE(reader.open(m_home.write_file("troops.txt", "1\n" + troop.text()).c_str()));
        script::read_troops(reader, 2);
        script::script_record_counts().troops = script::troop_count();
        // Two entries make 0 and 1 the valid template ids and 2 the first one outside. Entry 0
        // keeps its defaults.
        campaign::party_templates().assign(2, campaign::PartyTemplate{});
        // Equal lower and upper bounds leave the size of a band no room to vary, so a test can
        // expect exactly 3 troops.
        campaign::party_templates()[kBandits].stacks[0] = campaign::TemplateStack{kTroop, 3, 3, 0};
        script::script_record_counts().party_templates = 2;
        install_game();
    }
    // The tables are global and would carry over into the next test. The troops go last, after the
    // base fixture has shut down.
    void TearDown() override
    {
        campaign::party_templates().clear();
        script::script_record_counts().party_templates = 0;
        OperationTest::TearDown();
        script::clear_troops();
    }

    static campaign::Game& game() { return *campaign::game(); }
    // Returns the id of a live party holding the given stacks in order. The id is written again
    // after the reset, so the party is sure to carry the id it was issued under.
    static int32_t make_party(std::vector<campaign::PartyStack> stacks, float x = 0.0f, float y = 0.0f)
    {
        const int32_t id = game().parties.create_party();
        campaign::Party& party = *game().get_party(id);
        party.reset();
        party.id = id;
        party.position = core::Vec3(x, y, 0.0f);
        for (const campaign::PartyStack& stack : stacks) {
            // stack_count says how many entries are in use, while the vector may already be
            // longer. It therefore grows only when the next index does not fit: with size 1 and
            // count 0 it stays, with size 1 and count 1 it becomes 2.
            party.stacks.resize(std::max(party.stacks.size(), static_cast<size_t>(party.stack_count) + 1));
            party.stacks[static_cast<size_t>(party.stack_count++)] = stack;
        }
        return id;
    }
    // The wounded are part of count, not added to it: troops(6, 2) is six men of whom four are
    // healthy. Zero flags make it a member stack.
    static campaign::PartyStack troops(int32_t count, int32_t wounded = 0)
    {
        return campaign::PartyStack{count, kTroop, 0, 0, wounded, 0, 0.0f};
    }
    // Returns a reference, so the same call preloads a register and reads it back.
    int64_t& r(int32_t index) { return context().registers[index]; }
    [[nodiscard]] bool reported_party(int32_t id) const { return logged("Invalid Party ID: " + std::to_string(id)); }
};

TEST_F(CampaignPartiesTest, APartySpawnsAroundAnotherWithinTheSpawnRadiusAndItsIdInRegisterZero)
{
    const int32_t camp = make_party({troops(5)}, 20.0f, 18.0f);
    ASSERT_TRUE(run(script::kOpSpawnAroundParty, {camp, kBandits}));
    // The operation has no destination operand, so the new id must be taken from register 0 before
    // another spawn replaces it.
    const int32_t band = static_cast<int32_t>(r(0));
    ASSERT_TRUE(game().party_exists(band));
    const campaign::Party& spawned = *game().get_party(band);
    EXPECT_EQ(spawned.party_template, kBandits);
    EXPECT_EQ(spawned.count_member_troops(), 3);
    // The camp stands away from the origin, so the distance is measured from the camp itself. A
    // band left at (0, 0) would be about 26.9 away.
    EXPECT_LE(std::hypot(spawned.position.x - 20.0f, spawned.position.y - 18.0f), game().spawn_radius);
}

TEST_F(CampaignPartiesTest, SpawningAroundNoPartyOrOfNoTemplateReportsItAndSpawnsNothing)
{
    const int32_t camp = make_party({troops(5)});
    struct Case {
        int64_t party;
        int64_t party_template;
        const char* report;
    };
    for (const Case c :
         {Case{kNoParty, kBandits, "Invalid Party ID: 999"}, Case{camp, 2, "Invalid Party Template ID: 2"},
          Case{camp, -1, "Invalid Party Template ID: -1"}}) {
        clear_log();
        r(0) = kCampaignPartiesUntouched;
        EXPECT_TRUE(run(script::kOpSpawnAroundParty, {c.party, c.party_template}));
        EXPECT_EQ(r(0), kCampaignPartiesUntouched);
        EXPECT_TRUE(logged(c.report)) << c.report;
    }
    // Only the camp was given an id: a refused spawn does not even use one up.
    EXPECT_EQ(game().parties.ids_issued(), 1);
}

// A battle's hold and a finished behaviour give way to the new order; any
// other current behaviour stays until the AI decides again.
TEST_F(CampaignPartiesTest, ANewOrderEndsOnlyTheBattleAndTheFinishedBehaviour)
{
    struct Case {
        int32_t current;
        int32_t after;
    };
    for (const Case c : {Case{campaign::kBehaviourInBattle, campaign::kBehaviourHold},
                         Case{campaign::kBehaviourDone, campaign::kBehaviourHold},
                         Case{campaign::kBehaviourFlee, campaign::kBehaviourFlee},
                         Case{campaign::kBehaviourEngage, campaign::kBehaviourEngage}}) {
        // A new band for each case keeps the behaviour left by one case out of the next.
        const int32_t band = make_party({troops(2)});
        game().get_party(band)->current_behaviour = c.current;
        ASSERT_TRUE(run(script::kOpSetPartyAiBehaviour, {band, campaign::kBehaviourPatrolParty}));
        // The order itself is taken in all four cases; only the effect on the current behaviour
        // differs.
        EXPECT_EQ(game().get_party(band)->ai_behaviour, campaign::kBehaviourPatrolParty);
        EXPECT_EQ(game().get_party(band)->current_behaviour, c.after) << c.current;
    }
}

TEST_F(CampaignPartiesTest, TheAiObjectIsALivePartyOrMinusOneWhichPassesUnchecked)
{
    const int32_t band = make_party({troops(2)});
    const int32_t town = make_party({troops(9)});
    ASSERT_TRUE(run(script::kOpSetPartyAiObject, {band, town}));
    EXPECT_EQ(game().get_party(band)->ai_object, town);
    ASSERT_TRUE(run(script::kOpSetPartyAiObject, {band, -1}));
    EXPECT_EQ(game().get_party(band)->ai_object, -1);
    EXPECT_FALSE(logged("Invalid Party ID: -1"));
    ASSERT_TRUE(run(script::kOpSetPartyAiObject, {band, kNoParty}));
    // The object was -1 before this call, so still finding -1 shows that 999 was not stored.
    EXPECT_EQ(game().get_party(band)->ai_object, -1);
    EXPECT_TRUE(reported_party(kNoParty));
    game().remove_party(town);
    ASSERT_TRUE(run(script::kOpSetPartyAiBehaviour, {town, campaign::kBehaviourHold}));
    EXPECT_TRUE(reported_party(town)) << "a removed party fails the check";
}

TEST_F(CampaignPartiesTest, MemberStacksAreReadByIndexAndAnIndexOutsideThemStoresNothingSilently)
{
    campaign::PartyStack prisoners = troops(4);
    prisoners.flags = campaign::kPrisonerStack;
    // Stack 0 has 6 men with 2 wounded, stack 1 has 3 and stack 2 holds the 4 prisoners. The
    // member stack count is thus 2 although three stacks are in use.
    const int32_t band = make_party({troops(6, 2), troops(3), prisoners});
    ASSERT_TRUE(run(script::kOpStorePartyMemberStackCount, {reg(1), band}));
    EXPECT_EQ(r(1), 2);
    ASSERT_TRUE(run(script::kOpStorePartyStackSize, {reg(2), band, 0}));
    ASSERT_TRUE(run(script::kOpStorePartyStackWounded, {reg(3), band, 0}));
    EXPECT_EQ(r(2), 6);
    EXPECT_EQ(r(3), 2);
    ASSERT_TRUE(run(script::kOpStorePartyStackSize, {reg(2), band, 2}));
    EXPECT_EQ(r(2), 4) << "a stack index reaches the prisoner stacks too";
    clear_log();
    // The stacks fill indexes 0 to 2, so these are the nearest values outside on either side.
    for (const int64_t outside : {3, -1}) {
        r(4) = kCampaignPartiesUntouched;
        ASSERT_TRUE(run(script::kOpStorePartyStackSize, {reg(4), band, outside}));
        ASSERT_TRUE(run(script::kOpStorePartyStackWounded, {reg(4), band, outside}));
        EXPECT_EQ(r(4), kCampaignPartiesUntouched) << outside;
    }
    EXPECT_TRUE(log_lines().empty());
    r(5) = kCampaignPartiesUntouched;
    // Unlike a bad stack index, a bad party id is logged; the register is left alone in both
    // cases.
    ASSERT_TRUE(run(script::kOpStorePartyMemberStackCount, {reg(5), kNoParty}));
    EXPECT_EQ(r(5), kCampaignPartiesUntouched);
    EXPECT_TRUE(reported_party(kNoParty));
}

// The casualty party receives the casualties unless it is the main party
// or fails its check; the casualties are inflicted either way.
TEST_F(CampaignPartiesTest, CasualtiesFallOnThePartyAndGoToTheCasualtyPartyUnlessItIsTheMainOrNoParty)
{
    const int32_t main = make_party({troops(1)});
    game().main_party = main;
    // The bandits are troop 0, so -1 makes sure that no stack here counts as the player's own
    // troop.
    game().player_troop = -1;
    struct Case {
        int64_t receiver;
        bool received;
        bool reported;
    };
    const int32_t tally = make_party({troops(2)});
    for (const Case c : {Case{tally, true, false}, Case{main, false, false}, Case{kNoParty, false, true}}) {
        clear_log();
        const int32_t band = make_party({troops(8)});
        // The first case leaves 8 in the tally, so it is put back to 2 each time. A receiving
        // tally ends at 8 and not 10, because its old troops are cleared out first.
        game().get_party(tally)->get_stack(0) = troops(2);
        ASSERT_TRUE(run(script::kOpInflictCasualties, {band, 100000, c.receiver}));
        const campaign::PartyStack& left = game().get_party(band)->get_stack(0);
        // Killed men leave the count and wounded ones stay in it, so the difference is the number
        // still able to fight.
        EXPECT_EQ(left.count - left.wounded, 0) << "every healthy bandit fell";
        EXPECT_EQ(game().get_party(tally)->count_member_troops(), c.received ? 8 : 2) << c.receiver;
        EXPECT_EQ(game().get_party(main)->count_member_troops(), 1) << "the main party receives nothing";
        // The main party is passed over silently, whereas an id that names no party is logged.
        EXPECT_EQ(reported_party(kNoParty), c.reported);
    }
    clear_log();
    ASSERT_TRUE(run(script::kOpInflictCasualties, {kNoParty, 5, tally}));
    EXPECT_TRUE(reported_party(kNoParty));
    EXPECT_EQ(game().get_party(tally)->count_member_troops(), 2) << "no fight, no emptied tally";
}

TEST_F(CampaignPartiesTest, TheLivePartiesOfATemplateAreCountedAndAnUnknownTemplateCountsNone)
{
    const int32_t camp = make_party({troops(5)});
    for (int32_t i = 0; i < 3; ++i)
        ASSERT_TRUE(run(script::kOpSpawnAroundParty, {camp, kBandits}));
    // Register 0 holds the id of the last band spawned. Removing it leaves 2 of 3, which shows
    // that live parties are counted, not spawns.
    game().remove_party(static_cast<int32_t>(r(0)));
    ASSERT_TRUE(run(script::kOpStoreTemplatePartyCount, {reg(1), kBandits}));
    EXPECT_EQ(r(1), 2);
    ASSERT_TRUE(run(script::kOpStoreTemplatePartyCount, {reg(1), 0}));
    EXPECT_EQ(r(1), 1) << "the camp, of template 0";
    // An id outside the table stores 0 and logs nothing, whereas spawning from such a template is
    // reported and leaves the register alone.
    ASSERT_TRUE(run(script::kOpStoreTemplatePartyCount, {reg(1), 57}));
    EXPECT_EQ(r(1), 0);
    EXPECT_FALSE(logged("Invalid Party Template ID: 57"));
}

}  // namespace
}  // namespace zyn::operations
