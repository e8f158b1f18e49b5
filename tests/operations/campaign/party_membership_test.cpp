// The main party's members through the base executor on the scenario
// campaign: a partner's party joining as members or prisoners, troops and
// prisoners joining and leaving with what the player is told, prisoners
// released, the party healed, and parties disabled, removed or made for a
// hero, with what a campaign server tells its clients.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "campaign/game.h"
#include "campaign/parties/party.h"
#include "config/campaign_settings.h"
#include "operations/campaign/campaign_operation_support.h"
#include "script/interpreter/opcodes.h"
#include "script/records/troop.h"
#include "support/settings_guard.h"

namespace zyn::operations {
namespace {

using Lines = std::vector<std::string>;

// Drives member and prisoner operations through run() with an opcode and its operands, then reads
// the effect in several places. held() sums the main party's or another party's stacks, told()
// gives the messages shown to the player since it was last asked, logged() finds reports about bad
// ids, and m_sent.lines holds what went out to the clients. An operation that refuses a bad id
// still runs to success here, so the tests look at the report and the unchanged party rather than
// at run()'s result. The expected totals start from the scenario's main party, which has 10
// recruits in stack 2 and 4 soldiers in stack 3.
constexpr int32_t kMissingTroop = 99;
// The same number as the missing troop, so the wording of the report, "Troop" or "Party", shows
// which check refused the call.
constexpr int32_t kNoParty = 99;

// Adds party names and a guard on the campaign settings to the shared campaign set-up. The names
// matter because the joining messages quote them.
class PartyMembershipTest : public CampaignOperationTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first, since the parties named below belong to the campaign it
        // prepares.
        CampaignOperationTest::SetUp();
        party(kOutlaws).set_name(core::EngineString("Outlaws"));
        party(kCaravan).set_name(core::EngineString("Caravan"));
    }
    // Members and prisoners of the troop in the party.
    static int32_t held(int32_t party_id, int32_t troop, bool prisoners)
    {
        int32_t n = 0;
        const campaign::Party& p = party(party_id);
        for (int32_t i = 0; i < p.stack_count; ++i) {
            const campaign::PartyStack& stack = p.get_stack(i);
            // The whole comparison is the condition of the ?:, so a stack of another troop or of
            // the other kind adds 0. The count includes the wounded.
            n += stack.troop == troop && stack.is_prisoner() == prisoners ? stack.count : 0;
        }
        return n;
    }

    // One test below lowers iBaseCompanionLimit in the global settings. As a fixture member the
    // guard lives for a single test, because gtest builds a new fixture object for each.
    test_support::SettingsGuard<config::settings::CampaignSettings> m_campaign{config::settings::campaign};
};

TEST_F(PartyMembershipTest, ThePartnersPartyJoinsAsMembersOrPrisonersAndIsGone)
{
    campaign::dialogue_state().partner_party = kCaravan;
    // The operation has no operands: it finds the partner through dialogue_state().partner_party,
    // which must be set first.
    ASSERT_TRUE(run(script::kOpMergePartnerPartyIntoMain, {}));
    EXPECT_EQ(held(kMainParty, kVeteran, false), 5);
    EXPECT_FALSE(game().party_exists(kCaravan));
    EXPECT_EQ(told(), Lines{"Caravan joined your party."});

    // Taken prisoner: the band's members become prisoners, its captive goes free into the ranks.
    campaign::dialogue_state().partner_party = kOutlaws;
    ASSERT_TRUE(run(script::kOpTakePartnerPartyPrisoner, {}));
    EXPECT_EQ(held(kMainParty, kBandit, true), 8);
    // The outlaws held 1 soldier captive, so the main party's 4 soldiers become 5, while the 8
    // bandits arrive as prisoners.
    EXPECT_EQ(held(kMainParty, kSoldier, false), 5);
    EXPECT_FALSE(game().party_exists(kOutlaws));
    EXPECT_EQ(told(), Lines{"Outlaws joined your party as prisoners."});
}

TEST_F(PartyMembershipTest, APartnerPartyThatIsGoneOrWasNeverNamedChangesNothing)
{
    // Covers a partner never named (-1), an id with no party behind it (99), and a party that
    // existed until it was removed.
    for (const int32_t partner : {-1, kNoParty, kCaravan}) {
        if (partner == kCaravan)
            game().remove_party(kCaravan);
        campaign::dialogue_state().partner_party = partner;
        // Taken after the removal and before both operations, so the comparison sees only what
        // they do.
        const int32_t before = party(kMainParty).count_all_troops();
        EXPECT_TRUE(run(script::kOpMergePartnerPartyIntoMain, {}));
        EXPECT_TRUE(run(script::kOpTakePartnerPartyPrisoner, {}));
        EXPECT_EQ(party(kMainParty).count_all_troops(), before) << partner;
        EXPECT_TRUE(told().empty()) << partner;
    }
}

TEST_F(PartyMembershipTest, OneTroopJoinsAsAMemberOrAPrisonerAndAFullPartyTakesNone)
{
    ASSERT_TRUE(run(script::kOpAddTroopToMainParty, {kRecruit}));
    ASSERT_TRUE(run(script::kOpAddPrisonerToMainParty, {kBandit}));
    // 10 recruits plus the newcomer. The bandit goes into a prisoner stack and does not count as a
    // member.
    EXPECT_EQ(held(kMainParty, kRecruit, false), 11);
    EXPECT_EQ(held(kMainParty, kBandit, true), 1);
    EXPECT_EQ(told(), (Lines{"recruit has joined your party.", "bandit has been taken prisoner."}));

    // Held to its size: the player is still told, but nobody joins.
    config::settings::campaign.iBaseCompanionLimit = party(kMainParty).count_member_troops();
    // The limit now equals the present number of members, which leaves no room, and this flag puts
    // the main party under that limit.
    party(kMainParty).flags |= campaign::kPartyLimitMembers;
    ASSERT_TRUE(run(script::kOpAddTroopToMainParty, {kVeteran}));
    EXPECT_EQ(held(kMainParty, kVeteran, false), 0);
    EXPECT_EQ(told(), Lines{"veteran has joined your party."});

    // Unlike a full party, a bad troop id is refused before the player is told anything.
    ASSERT_TRUE(run(script::kOpAddTroopToMainParty, {kMissingTroop}));
    EXPECT_TRUE(logged("Invalid Troop ID: 99"));
    EXPECT_TRUE(told().empty());
}

// The newcomer's place in the main party's soldier seeds gets a seed of
// its own; the members already there keep theirs.
TEST_F(PartyMembershipTest, ATroopJoiningTheMainPartyGetsAFreshSoldierSeed)
{
    // Index of the stack that holds the 10 recruits.
    constexpr int32_t kRecruitStack = 2;
    constexpr int32_t kMarker = -7;
    // With the marker in all slots, a slot that no longer holds it must have been written by the
    // operation.
    std::fill(game().stack_values.begin(), game().stack_values.end(), kMarker);
    ASSERT_TRUE(run(script::kOpAddTroopToMainParty, {kRecruit}));
    for (int32_t k = 0; k < campaign::kValuesPerStack; ++k) {
        // The seeds lie in one flat array with kValuesPerStack slots to a stack, so slot k of
        // stack 2 is at 2 * kValuesPerStack + k.
        const int32_t seed = game().stack_values[static_cast<size_t>(kRecruitStack * campaign::kValuesPerStack + k)];
        // The recruits present use slots 0 to 9, so the eleventh takes slot 10. The slots behind
        // it must stay as they were too.
        if (k == 10)
            EXPECT_NE(seed, kMarker);
        else
            EXPECT_EQ(seed, kMarker) << k;
    }
}

TEST_F(PartyMembershipTest, RemovingOneTroopTakesAPrisonerBeforeAMember)
{
    // The main party now holds soldiers both ways, 4 as members and 1 as a prisoner, so the
    // operation has to choose.
    party(kMainParty).add_members(kSoldier, 1, campaign::kPrisonerStack, 0, true);
    // The troop comes first and the party second here.
    ASSERT_TRUE(run(script::kOpRemoveTroopFromParty, {kSoldier, 0}));
    EXPECT_EQ(held(kMainParty, kSoldier, true), 0);
    EXPECT_EQ(held(kMainParty, kSoldier, false), 4);
    // With no captive soldier left, the same call falls back to the members: 4 become 3.
    ASSERT_TRUE(run(script::kOpRemoveTroopFromParty, {kSoldier, 0}));
    EXPECT_EQ(held(kMainParty, kSoldier, false), 3);
    // The main party's player hears of it even when there was none to go.
    ASSERT_TRUE(run(script::kOpRemoveTroopFromParty, {kBandit, 0}));
    EXPECT_EQ(told(), (Lines{"soldier left the party.", "soldier left the party.", "bandit left the party."}));

    // Another party loses its troop without a word.
    ASSERT_TRUE(run(script::kOpRemoveTroopFromParty, {kSoldier, kOutlaws}));
    // The outlaws' only soldier was their prisoner, so he is the one who goes and the 8 bandits
    // stay.
    EXPECT_EQ(held(kOutlaws, kSoldier, true), 0);
    EXPECT_EQ(held(kOutlaws, kBandit, false), 8);
    EXPECT_TRUE(told().empty());
}

TEST_F(PartyMembershipTest, ABadTroopOrPartyRemovesNothingAndTellsNothing)
{
    struct Case {
        int64_t troop;
        int64_t party;
        const char* report;
    };
    for (const Case c : {Case{kMissingTroop, 0, "Invalid Troop ID: 99"},
                         Case{kSoldier, kNoParty, "Invalid Party ID: 99"}, Case{-1, 0, "Invalid Troop ID: -1"}}) {
        // Empties the log so that the report found below belongs to this case.
        clear_log();
        EXPECT_TRUE(run(script::kOpRemoveTroopFromParty, {c.troop, c.party}));
        EXPECT_TRUE(logged(c.report)) << c.report;
        EXPECT_EQ(held(kMainParty, kSoldier, false), 4);
        EXPECT_TRUE(told().empty());
    }
}

TEST_F(PartyMembershipTest, ReleasingPrisonersFreesTheRegularsFromTheLastStackUpAndKeepsTheHeroes)
{
    // With no prisoners there is nothing to release and nothing to say.
    ASSERT_TRUE(run(script::kOpReleaseMainPartyPrisoners, {}));
    EXPECT_TRUE(told().empty());

    campaign::Party& main = party(kMainParty);
    // The order of these three stacks decides the order of the messages: release works from the
    // last stack up, so the 2 soldiers are named before the 3 bandits.
    main.add_members(kBandit, 3, campaign::kPrisonerStack, 0, true);
    main.add_members(kCompanion, 1, campaign::kPrisonerStack, 0, true);
    main.add_members(kSoldier, 2, campaign::kPrisonerStack, 0, true);
    ASSERT_TRUE(run(script::kOpReleaseMainPartyPrisoners, {}));
    EXPECT_EQ(told(), (Lines{"2 soldier left the party.", "3 bandit left the party."}));
    // The captive companion is a hero and stays. The 4 member soldiers checked below are
    // untouched, although soldiers were released from a prisoner stack.
    EXPECT_EQ(main.count_prisoner_troops(), 1);
    EXPECT_EQ(held(kMainParty, kCompanion, true), 1);
    EXPECT_EQ(held(kMainParty, kSoldier, false), 4);
}

TEST_F(PartyMembershipTest, RemovingSeveralTellsOfAHeroAlwaysAndOfOthersWhenSomeLeft)
{
    party(kMainParty).add_members(kBandit, 3, campaign::kPrisonerStack, 0, true);
    struct Case {
        uint32_t opcode;
        int64_t troop;
        int64_t count;
        // Both totals are running ones: they give the state after this row and all rows before it.
        int32_t recruits_after;
        int32_t prisoners_after;
        Lines said;
    };
    // The rows share one party and depend on their order. Recruits go 10, 7, then 0, and captive
    // bandits 3, then 0. Asking for more than there are takes what is there, and the message gives
    // the number that left: 3 of the 5 bandits asked for, 7 of the 50 recruits. The member
    // operation leaves the captive bandits alone.
    const Case cases[] = {
        {script::kOpRemoveTroopsFromMainParty, kRecruit, 3, 7, 3, {"3 recruit left the party."}},
        {script::kOpRemoveTroopsFromMainParty, kRecruit, 0, 7, 3, {}},
        {script::kOpRemoveTroopsFromMainParty, kVeteran, 2, 7, 3, {}},
        {script::kOpRemoveTroopsFromMainParty, kBandit, 2, 7, 3, {}},
        {script::kOpRemovePrisonersFromMainParty, kBandit, 5, 7, 0, {"3 bandit left the party."}},
        {script::kOpRemoveTroopsFromMainParty, kRecruit, 50, 0, 0, {"7 recruit left the party."}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(run(c.opcode, {c.troop, c.count}));
        EXPECT_EQ(held(kMainParty, kRecruit, false), c.recruits_after) << c.troop << " " << c.count;
        EXPECT_EQ(held(kMainParty, kBandit, true), c.prisoners_after) << c.troop << " " << c.count;
        EXPECT_EQ(told(), c.said) << c.troop << " " << c.count;
    }
    // A hero who was never there is still said to have left.
    game().remove_troops_from_last_stack(kMainParty, kCompanion, 1, false, false);
    // The companion was just taken out by a direct call that told the player nothing, so the one
    // message comes from this operation. A hero's message has no number in it.
    ASSERT_TRUE(run(script::kOpRemoveTroopsFromMainParty, {kCompanion, 1}));
    EXPECT_EQ(told(), Lines{"companion left the party."});
}

TEST_F(PartyMembershipTest, TheHealthyLeaveFirst)
{
    // Leaves 6 healthy among the 10 recruits, enough for the 5 asked for, so none of the 4 wounded
    // has to go.
    party(kMainParty).get_stack(2).wounded = 4;
    ASSERT_TRUE(run(script::kOpRemoveTroopsFromMainParty, {kRecruit, 5}));
    EXPECT_EQ(party(kMainParty).get_stack(2).count, 5);
    EXPECT_EQ(party(kMainParty).get_stack(2).wounded, 4);
}

TEST_F(PartyMembershipTest, HealingRestoresTheHeroesAndTheWoundedAndTellsTheClientsOfEveryStackHealed)
{
    // A hero's health is kept in his troop record, while other troops only have a wounded count on
    // their stack. Healing has to restore both.
    script::get_troop(kCompanion).hit_points = 3.0f;
    party(kMainParty).get_stack(2).wounded = 4;
    party(kMainParty).get_stack(3).wounded = 1;
    serve_networked_campaign();
    ASSERT_TRUE(run(script::kOpHealMainParty, {}));
    EXPECT_EQ(script::get_troop(kCompanion).hit_points,
              static_cast<float>(script::get_troop(kCompanion).get_max_hit_points()));
    EXPECT_EQ(party(kMainParty).get_stack(2).wounded, 0);
    EXPECT_EQ(party(kMainParty).get_stack(3).wounded, 0);
    // A line gives the party, the stack and its new wounded count. The hero's recovery adds no
    // line.
    EXPECT_EQ(m_sent.lines, (Lines{"wounded 0 2 0", "wounded 0 3 0"}));

    // A party that is not replicated tells nobody; neither does a single-player game.
    for (const bool local : {true, false}) {
        // Reading the sent lines does not empty them, so they are cleared by hand before the next
        // check.
        m_sent.lines.clear();
        // Gives the party something to heal again, so that silence cannot come from having nothing
        // to do.
        party(kMainParty).get_stack(2).wounded = 2;
        if (local)
            party(kMainParty).flags |= campaign::kPartyNetworkLocal;
        else
            core::game_context().network_mode = core::NetworkMode::single_player;
        ASSERT_TRUE(run(script::kOpHealMainParty, {}));
        EXPECT_EQ(party(kMainParty).get_stack(2).wounded, 0);
        EXPECT_TRUE(m_sent.lines.empty()) << local;
    }
}

TEST_F(PartyMembershipTest, DisablingAndEnablingAPartyTellsTheClientsOfItsFlags)
{
    serve_networked_campaign();
    ASSERT_TRUE(run(script::kOpDisableParty, {kCaravan}));
    EXPECT_TRUE(party(kCaravan).is_disabled());
    ASSERT_TRUE(run(script::kOpEnableParty, {kCaravan}));
    EXPECT_FALSE(party(kCaravan).is_disabled());
    // The 3 is the caravan's id, not a flag value. Disabling and enabling send one line apiece.
    EXPECT_EQ(m_sent.lines, (Lines{"flags 3", "flags 3"}));

    m_sent.lines.clear();
    party(kOutlaws).flags |= campaign::kPartyNetworkLocal;
    ASSERT_TRUE(run(script::kOpDisableParty, {kOutlaws}));
    EXPECT_TRUE(party(kOutlaws).is_disabled());
    ASSERT_TRUE(run(script::kOpDisableParty, {kNoParty}));
    EXPECT_TRUE(logged("Invalid Party ID: 99"));
    // Covers both calls above: the change to the local party and the refusal of an id without a
    // party.
    EXPECT_TRUE(m_sent.lines.empty());
}

TEST_F(PartyMembershipTest, RemovingAPartyEndsIt)
{
    ASSERT_TRUE(run(script::kOpRemoveParty, {kCaravan}));
    EXPECT_FALSE(game().party_exists(kCaravan));
    // The id is no longer valid after the first removal, so a second one is reported and changes
    // nothing.
    ASSERT_TRUE(run(script::kOpRemoveParty, {kCaravan}));
    EXPECT_TRUE(logged("Invalid Party ID: 3"));
}

TEST_F(PartyMembershipTest, AHerosOwnPartyStandsWithTheMainPartyUnderHisNameAndFaction)
{
    // Place and morale get values of their own here, so that finding them on the new party shows
    // they were taken from the main party.
    party(kMainParty).position = core::Vec3(4.0f, 5.0f, 0.0f);
    party(kMainParty).morale = 0.4f;
    serve_networked_campaign();
    ASSERT_TRUE(run(script::kOpCreatePartyForHero, {kVeteran}));
    // Party ids count up from 0, so the first new party gets the number of parties the scenario
    // started with.
    const int32_t made = kPartyCount;
    ASSERT_TRUE(game().party_exists(made));
    const campaign::Party& hero = party(made);
    EXPECT_STREQ(hero.get_name().c_str(), "veteran");
    EXPECT_TRUE(hero.custom_name);
    EXPECT_EQ(hero.faction, kKingdomFaction);
    EXPECT_EQ(hero.position.x, 4.0f);
    EXPECT_EQ(hero.position.y, 5.0f);
    ASSERT_EQ(hero.stack_count, 1);
    EXPECT_EQ(hero.get_stack(0).troop, kVeteran);
    EXPECT_EQ(hero.get_stack(0).count, 1);
    EXPECT_NE(hero.flags & campaign::kPartyLimitMembers, 0u);
    EXPECT_EQ(hero.ai_behaviour, 6);
    EXPECT_EQ(hero.morale, 0.4f);
    // The clients get a single line for the new party, whose id is 4.
    EXPECT_EQ(m_sent.lines, Lines{"flags 4"});

    ASSERT_TRUE(run(script::kOpCreatePartyForHero, {kMissingTroop}));
    EXPECT_TRUE(logged("Invalid Troop ID: 99"));
    // The refused call must not leave an empty party behind at the next id.
    EXPECT_FALSE(game().party_exists(made + 1));
}

}  // namespace
}  // namespace zyn::operations
