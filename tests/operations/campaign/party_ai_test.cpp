// The party AI's weights, script word B, names, icons and skills; stacks
// read by index and their seeds; experience spread by shares (10 for the
// player, 3 for another hero, a regular stack its troop count) and the
// upgrades it earns; casualties; attachments, the group's troops copied and
// spread; the battle advantage. All through the real script machine on the
// small campaign.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "campaign/flow/game_flow.h"
#include "campaign/parties/party_behaviour_codes.h"
#include "campaign/parties/party_network_events.h"
#include "campaign/troops/troop_levels.h"
#include "config/campaign_settings.h"
#include "core/context/game_context.h"
#include "operations/campaign/campaign_scenario_fixture.h"
#include "script/interpreter/opcodes.h"
#include "script/interpreter/script_context.h"
#include "script/records/troop.h"
#include "support/seam_guard.h"

namespace zyn::operations {
namespace {

using test_support::reg;

// Runs party statements on the small campaign and checks them either in the Party records directly
// or through the matching read statement. Reads go through stored(), which plants this value in
// register 10 first, so a statement that writes nothing can be told from one that answers 0 or -1.
// Troop records, game flow and network mode are shared beyond one test, so tests that change them
// put them back themselves. Several expectations rest on the fixture's stacks, such as the
// outlaws' eight bandits, two of them wounded, and one captive soldier.
constexpr int64_t kAiUntouched = 777;
constexpr int32_t kAiNoParty = 999;

class PartyAiTest : public CampaignScenarioTest {
protected:
    void SetUp() override
    {
        CampaignScenarioTest::SetUp();
        // Makes 3 the last good map icon and 4 the first refused.
        script::script_record_counts().map_icons = 4;
        script::script_record_counts().party_templates = 0;
    }
    void TearDown() override
    {
        script::script_record_counts().map_icons = 0;
        CampaignScenarioTest::TearDown();
    }
    // Returns what the statement left in register 10, or 777 if it wrote nothing. The register
    // goes in as the first operand, and the list is brought to exactly three, so a caller can pass
    // at most two more; missing ones become 0.
    int64_t stored(script::Opcode opcode, std::initializer_list<int64_t> operands)
    {
        context().registers[10] = kAiUntouched;
        std::vector<int64_t> all{reg(10)};
        all.insert(all.end(), operands.begin(), operands.end());
        all.resize(3, 0);
        EXPECT_TRUE(run(opcode, {all[0], all[1], all[2]}));
        return context().registers[10];
    }
};

TEST_F(PartyAiTest, TheWeightsAreSetAsPercentagesWithinTheirRangesAndReadBackRounded)
{
    struct Case {
        script::Opcode set;
        script::Opcode read;
        int64_t value;
        int64_t read_back;
    };
    // Values beyond a range are pulled to its end, not refused: factors 1 and 5 keep 0 to 100,
    // factor 2 keeps 0 to 9999. So 150 reads back as 100 and -4 as 0.
    for (const Case c : {Case{script::kOpSetPartyAiFactor1, script::kOpStorePartyAiFactor1, 150, 100},
                         Case{script::kOpSetPartyAiFactor1, script::kOpStorePartyAiFactor1, -4, 0},
                         Case{script::kOpSetPartyAiFactor1, script::kOpStorePartyAiFactor1, 37, 37},
                         Case{script::kOpSetPartyAiFactor2, script::kOpStorePartyAiFactor2, 10000, 9999},
                         Case{script::kOpSetPartyAiFactor2, script::kOpStorePartyAiFactor2, -1, 0},
                         Case{script::kOpSetPartyAiFactor2, script::kOpStorePartyAiFactor2, 250, 250},
                         Case{script::kOpSetPartyAiFactor5, script::kOpStorePartyAiFactor5, 101, 100},
                         Case{script::kOpSetPartyAiFactor5, script::kOpStorePartyAiFactor5, 55, 55}}) {
        ASSERT_TRUE(run(c.set, {kCaravan, c.value}));
        EXPECT_EQ(stored(c.read, {kCaravan}), c.read_back) << c.set << " " << c.value;
    }
    // Factors 3 and 4 are checked in the party itself. Factor 3 is divided by 100, so 250 gives
    // 2.5, while factor 4 is taken as it is.
    ASSERT_TRUE(run(script::kOpSetPartyAiFactor3, {kCaravan, 250}));
    EXPECT_FLOAT_EQ(party(kCaravan).helping_scale, 2.5f);
    ASSERT_TRUE(run(script::kOpSetPartyAiFactor4, {kCaravan, 7}));
    EXPECT_FLOAT_EQ(party(kCaravan).patrol_divisor, 7.0f);
}

TEST_F(PartyAiTest, OrdersTargetsAndScriptWordBAreKeptAndReadBack)
{
    // The statement is given the number of a position register, here 4, and takes the target's x
    // and y from its origin.
    context().position_registers[4].origin = core::Vec4{12.0f, 7.5f, 3.0f, 0.0f};
    ASSERT_TRUE(run(script::kOpSetPartyAiTargetPoint, {kCaravan, 4}));
    EXPECT_FLOAT_EQ(party(kCaravan).ai_target_point.x, 12.0f);
    EXPECT_FLOAT_EQ(party(kCaravan).ai_target_point.y, 7.5f);
    ASSERT_TRUE(run(script::kOpSetPartyScriptWordB, {kCaravan, -12}));
    EXPECT_EQ(stored(script::kOpStorePartyScriptWordB, {kCaravan}), -12);
    // Only a finished behaviour has a party it reached.
    party(kCaravan).current_target = kTown;
    party(kCaravan).current_behaviour = campaign::kBehaviourDone;
    EXPECT_EQ(stored(script::kOpStorePartyCurrentTarget, {kCaravan}), kTown);
    // The target is still the town; the change of behaviour alone turns the answer into -1.
    party(kCaravan).current_behaviour = campaign::kBehaviourTravelToParty;
    EXPECT_EQ(stored(script::kOpStorePartyCurrentTarget, {kCaravan}), -1);
    // A delay sets the timer ahead of now, so five seconds of delay read as -5 elapsed.
    ASSERT_TRUE(run(script::kOpDelayPartyAvoidPlayer, {kCaravan, 5}));
    EXPECT_NEAR(party(kCaravan).avoid_player_timer.get_elapsed_seconds(), -5.0f, 0.01f);
    // A negative delay counts as none: the timer restarts at 0 and does not read as 5 seconds
    // already gone.
    ASSERT_TRUE(run(script::kOpDelayPartyAvoidPlayer, {kCaravan, -5}));
    EXPECT_NEAR(party(kCaravan).avoid_player_timer.get_elapsed_seconds(), 0.0f, 0.01f);
}

TEST_F(PartyAiTest, TheIconTakesTheLowByteAndClearsTheHighFlags)
{
    // Three parts to tell apart: a bit above the low 32, a flag above the low byte, and icon 2 in
    // the low byte. Setting icon 3 clears the first, keeps the second and replaces the third,
    // which gives 0x4003.
    party(kCaravan).flags = 0x100000000ull | 0x4000 | 0x02;
    ASSERT_TRUE(run(script::kOpSetPartyIcon, {kCaravan, 3}));
    EXPECT_EQ(party(kCaravan).flags, 0x4000u | 0x03u);
    EXPECT_EQ(stored(script::kOpStorePartyFlagsLow, {kCaravan}), 0x4003);
    clear_log();
    ASSERT_TRUE(run(script::kOpSetPartyIcon, {kCaravan, 4}));
    EXPECT_TRUE(logged("Invalid Map Icon ID: 4"));
    // A refused icon leaves the one set before.
    EXPECT_EQ(party(kCaravan).get_icon(), 3);
    ASSERT_TRUE(run(script::kOpSetPartySecondIcon, {kCaravan, 2}));
    EXPECT_EQ(party(kCaravan).second_icon, 2);
}

TEST_F(PartyAiTest, TheThirdIconsAnimationIsFixedPointAndNeverNegative)
{
    const script::Statement set = test_support::make_statement(script::kOpSetPartyThirdIcon,
                                                               {kCaravan, 1, 50, 200, 0, 25});
    ASSERT_TRUE(script::execute_operation(set, nullptr, 0, false));
    EXPECT_EQ(party(kCaravan).third_icon, 1);
    // The animation operands are hundredths: 50, 200 and 25 become 0.5, 2.0 and 0.25.
    EXPECT_FLOAT_EQ(party(kCaravan).third_icon_bob_amplitude, 0.5f);
    EXPECT_FLOAT_EQ(party(kCaravan).third_icon_bob_frequency, 2.0f);
    EXPECT_FLOAT_EQ(party(kCaravan).third_icon_fade_frequency, 0.25f);
    // One negative animation value refuses the whole statement, so icon 1 stays although icon 2 by
    // itself would be valid.
    const script::Statement refused = test_support::make_statement(script::kOpSetPartyThirdIcon,
                                                                   {kCaravan, 2, 50, 200, 0, -1});
    ASSERT_TRUE(script::execute_operation(refused, nullptr, 0, false));
    EXPECT_EQ(party(kCaravan).third_icon, 1);
}

TEST_F(PartyAiTest, SkillsOutsideTheSkillTableAreSkipped)
{
    EXPECT_EQ(stored(script::kOpStorePartySkillLevel, {kCaravan, 42}), kAiUntouched);
    EXPECT_EQ(stored(script::kOpStorePartySkillLevel, {kCaravan, -1}), kAiUntouched);
    // A skill inside the table really answers 0, which is why the untouched value has to be
    // something else.
    EXPECT_EQ(stored(script::kOpStorePartySkillLevel, {kCaravan, 1}), 0);
}

TEST_F(PartyAiTest, StacksAreReadByIndexAmongMembersOrPrisoners)
{
    // Adds a second prisoner stack behind the bandits and the captive soldier. The vector is
    // enlarged first, and stack_count must follow it, as it tells how many stacks are in use.
    party(kOutlaws).stacks.resize(3);
    party(kOutlaws).stacks[2] = campaign::PartyStack{4, kRecruit, campaign::kPrisonerStack, 0, 0, 0, 0.0f};
    party(kOutlaws).stack_count = 3;
    struct Case {
        script::Opcode opcode;
        int64_t index;
        int64_t value;
    };
    // Plain stack reads count every stack, so index 1 is the captive soldier. Prisoner reads count
    // prisoner stacks alone, so their index 1 is the stack at position 2, the four recruits. An
    // index past the end or below zero writes nothing.
    for (const Case c :
         {Case{script::kOpStorePartyPrisonerStackCount, 0, 2}, Case{script::kOpStorePartyStackTroop, 0, kBandit},
          Case{script::kOpStorePartyStackTroop, 1, kSoldier}, Case{script::kOpStorePartyStackTroop, 3, kAiUntouched},
          Case{script::kOpStorePartyStackTroop, -1, kAiUntouched},
          Case{script::kOpStorePartyPrisonerStackTroop, 1, kRecruit},
          Case{script::kOpStorePartyPrisonerStackSize, 1, 4},
          Case{script::kOpStorePartyPrisonerStackSize, 2, kAiUntouched},
          Case{script::kOpStorePartyPrisonerStackSize, -2, kAiUntouched}}) {
        EXPECT_EQ(stored(c.opcode, {kOutlaws, c.index}), c.value) << c.opcode << " index " << c.index;
    }
}

TEST_F(PartyAiTest, StackSeedsComeFromTheMainPartysTableOrFromThePartyAndTroop)
{
    // The table is flat, with kValuesPerStack entries for each stack; stack 3's seed is the first
    // of its entries.
    game().stack_values[3 * campaign::kValuesPerStack] = 4242;
    EXPECT_EQ(stored(script::kOpStorePartyStackSeed, {kMainParty, 3}), 4242);
    // Other parties keep no table: the seed is worked out from troop and party id. Member index 1
    // and prisoner index 0 name the same stack of soldiers, so both reads must agree.
    EXPECT_EQ(stored(script::kOpStorePartyStackSeed, {kOutlaws, 1}), kSoldier * 447 + kOutlaws * 31671 + 17883);
    EXPECT_EQ(stored(script::kOpStorePartyPrisonerStackSeed, {kOutlaws, 0}), kSoldier * 447 + kOutlaws * 31671 + 17883);
    // Stack 32 is refused for the main party and for another party alike.
    EXPECT_EQ(stored(script::kOpStorePartyStackSeed, {kMainParty, 32}), kAiUntouched);
    EXPECT_EQ(stored(script::kOpStorePartyStackSeed, {kCaravan, 32}), kAiUntouched);
}

// 2700 experience over 27 shares: 100 a share, each stack's grant drawn
// between 0.75 and 1.25 of its shares.
TEST_F(PartyAiTest, SharedExperienceWeighsThePlayerTenAnotherHeroThreeAndARegularStackItsCount)
{
    // Upgrades far ahead keep the regulars' grants in their stacks' experience.
    for (const int32_t regular : {kRecruit, kSoldier}) {
        // Raising the upgrade's cost needs both an upgrade troop and a high level, as the grants
        // would otherwise be turned into upgradable troops.
        script::find_troop(regular)->upgrade_troop = kVeteran;
        script::find_troop(regular)->level = 30;
    }
    const int32_t player_before = script::find_troop(kPlayer)->experience;
    const int32_t companion_before = script::find_troop(kCompanion)->experience;
    ASSERT_TRUE(run(script::kOpSharePartyExperience, {kMainParty, 2700}));
    // Counts each upgradable troop at its upgrade cost and adds the experience left in the stack,
    // so the whole grant is recovered even if part of it was converted.
    const auto gained_by_stack = [](int32_t i) {
        const campaign::PartyStack& stack = party(kMainParty).get_stack(i);
        return stack.experience + static_cast<float>(stack.upgradable * campaign::get_upgrade_xp(stack.troop));
    };
    struct Case {
        const char* who;
        float gained;
        float shares;
    };
    // The shares add up to 10 + 3 + 10 + 4 = 27, the divisor that makes 2700 come to 100 a share.
    for (const Case c :
         {Case{"player", static_cast<float>(script::find_troop(kPlayer)->experience - player_before), 10.0f},
          Case{"companion", static_cast<float>(script::find_troop(kCompanion)->experience - companion_before), 3.0f},
          Case{"recruits", gained_by_stack(2), 10.0f}, Case{"soldiers", gained_by_stack(3), 4.0f}}) {
        // For the player's ten shares this means at least 749 and less than 1250. The 1 taken off
        // the lower bound leaves room for experience kept as a whole number.
        EXPECT_GE(c.gained, 75.0f * c.shares - 1.0f) << c.who;
        EXPECT_LT(c.gained, 125.0f * c.shares) << c.who;
    }
    EXPECT_EQ(party(kMainParty).get_stack(2).upgradable, 0);
    // The troop records were changed in place, so upgrade and level are put back by hand.
    script::find_troop(kRecruit)->upgrade_troop = 0;
    script::find_troop(kSoldier)->upgrade_troop = 0;
    script::find_troop(kRecruit)->level = 1;
    script::find_troop(kSoldier)->level = 8;
}

TEST_F(PartyAiTest, EarnedUpgradesMoveTroopsToTheUpgradeTroopsStack)
{
    script::find_troop(kRecruit)->upgrade_troop = kSoldier;
    // Three of the ten recruits have earned the upgrade, and with eight wounded only two are
    // healthy. Those two go first and the third is a wounded one.
    party(kMainParty).get_stack(2).upgradable = 3;
    party(kMainParty).get_stack(2).wounded = 8;
    ASSERT_TRUE(run(script::kOpGivePartyExperienceAndUpgrade, {kMainParty, 1, 1}));
    EXPECT_EQ(party(kMainParty).get_stack(2).count, 7);
    // The four soldiers already there become seven; the recruits join their stack and make no new
    // one.
    EXPECT_EQ(party(kMainParty).get_stack(3).count, 7);
    // The healthy leave first: one of the three was wounded.
    EXPECT_EQ(party(kMainParty).get_stack(3).wounded, 1);
    // No experience, or a path outside 0..2, does nothing.
    party(kMainParty).get_stack(2).upgradable = 2;
    ASSERT_TRUE(run(script::kOpGivePartyExperienceAndUpgrade, {kMainParty, 0, 1}));
    ASSERT_TRUE(run(script::kOpGivePartyExperienceAndUpgrade, {kMainParty, 5, 3}));
    EXPECT_EQ(party(kMainParty).get_stack(2).count, 7);
    script::find_troop(kRecruit)->upgrade_troop = 0;
}

TEST_F(PartyAiTest, CasualtiesWoundAStandingPlayerOnceAndKillEveryTroopThatAlwaysDies)
{
    constexpr uint64_t kAlwaysDies = 0x80;
    // An empty party that receives the casualties, so that the losses can be counted.
    const int32_t tally = make_party(kKingdomFaction, {}, 8.0f);
    // The player alone: a candidate while he stands, wounded by the first
    // blow that falls and then no candidate; he never dies of it.
    party(kMainParty).stack_count = 1;
    script::find_troop(kPlayer)->hit_points = 1000;
    // The strength is far more than the party can absorb, so the result does not depend on chance.
    ASSERT_TRUE(run(script::kOpInflictCasualties, {kMainParty, 100000, tally}));
    EXPECT_EQ(party(kMainParty).count_member_troops(), 1);
    EXPECT_LT(script::find_troop(kPlayer)->hit_points, config::settings::campaign.fPlayerWoundedThreshold);
    // The wounded player is still entered in the tally once, although he stays in his own party.
    ASSERT_EQ(party(tally).stack_count, 1);
    EXPECT_EQ(party(tally).get_stack(0).count, 1);

    script::find_troop(kBandit)->flags |= kAlwaysDies;
    // Starts with all eight bandits standing, so that no earlier wound is mixed with the losses.
    party(kOutlaws).get_stack(0).wounded = 0;
    ASSERT_TRUE(run(script::kOpInflictCasualties, {kOutlaws, 100000, tally}));
    // Taken off before the checks, since a failed ASSERT there would leave the test with the
    // shared troop record still marked.
    script::find_troop(kBandit)->flags &= ~kAlwaysDies;
    // Counts members only; the captive soldier is not among them.
    EXPECT_EQ(party(kOutlaws).count_member_troops(), 0);
    // Still one stack: the player's entry from the first run is gone, so the tally is emptied
    // before it is filled.
    ASSERT_EQ(party(tally).stack_count, 1);
    // All eight are dead and none wounded, because the flag rules out a casualty that survives.
    EXPECT_EQ(party(tally).get_stack(0).count, 8);
    EXPECT_EQ(party(tally).get_stack(0).wounded, 0);
}

TEST_F(PartyAiTest, AttachedPartiesAreReadBackAndAFailedCheckReadsAsNone)
{
    // Attached parties are listed in the order they joined, so the caravan is at index 0 and the
    // outlaws at 1.
    ASSERT_TRUE(run(script::kOpAttachPartyTo, {kCaravan, kTown}));
    ASSERT_TRUE(run(script::kOpAttachPartyTo, {kOutlaws, kTown}));
    EXPECT_EQ(stored(script::kOpStorePartyAttachedTo, {kCaravan}), kTown);
    EXPECT_EQ(stored(script::kOpStoreAttachedPartyCount, {kTown}), 2);
    EXPECT_EQ(stored(script::kOpStoreAttachedParty, {kTown, 1}), kOutlaws);
    // Unlike a stack index out of range, a missing attachment is written as -1 and does not leave
    // the register alone.
    EXPECT_EQ(stored(script::kOpStoreAttachedParty, {kTown, 2}), -1);
    clear_log();
    // A bad party id writes an answer too: -1 for the party attached to and 0 for the count.
    EXPECT_EQ(stored(script::kOpStorePartyAttachedTo, {kAiNoParty}), -1);
    EXPECT_EQ(stored(script::kOpStoreAttachedPartyCount, {kAiNoParty}), 0);
    EXPECT_TRUE(logged("Invalid Party ID: 999"));
    ASSERT_TRUE(run(script::kOpDetachParty, {kCaravan}));
    EXPECT_EQ(stored(script::kOpStorePartyAttachedTo, {kCaravan}), -1);
    EXPECT_EQ(stored(script::kOpStoreAttachedPartyCount, {kTown}), 1);
    // Outside an encounter nobody joins a side.
    ASSERT_TRUE(run(script::kOpJoinEncounterSide, {kCaravan, 1}));
    EXPECT_EQ(party(kCaravan).attached_to, -1);
    EXPECT_FALSE(party(kCaravan).joined_for_battle);
}

TEST_F(PartyAiTest, AGroupsTroopsAreCopiedWithTheirWoundsAndTheGroupKeepsThem)
{
    ASSERT_TRUE(run(script::kOpAttachPartyTo, {kOutlaws, kCaravan}));
    // Starts with two recruits of its own so that the copy can be seen to replace them.
    const int32_t copy = make_party(kKingdomFaction, {{2, kRecruit}}, 9.0f);
    ASSERT_TRUE(run(script::kOpCopyPartyGroupTroops, {kCaravan, copy}));
    // One stack from the caravan, then the outlaws' two; the recruits are no longer there.
    ASSERT_EQ(party(copy).stack_count, 3);
    EXPECT_EQ(party(copy).get_stack(0).troop, kVeteran);
    EXPECT_EQ(party(copy).get_stack(1).count, 8);
    EXPECT_EQ(party(copy).get_stack(1).wounded, 2);
    EXPECT_TRUE(party(copy).get_stack(2).is_prisoner());
    EXPECT_EQ(party(kOutlaws).count_all_troops(), 9);
    EXPECT_EQ(party(kCaravan).count_all_troops(), 5);
}

TEST_F(PartyAiTest, RegularTroopsAreSpreadOverTheGroupAndTheSourceKeepsThem)
{
    ASSERT_TRUE(run(script::kOpAttachPartyTo, {kCaravan, kTown}));
    ASSERT_TRUE(run(script::kOpSpreadTroopsOverGroup, {kTown, kOutlaws}));
    // How the eight bandits are divided is left open, so only the sum over town and caravan is
    // checked.
    EXPECT_EQ(game().count_troop_in_party(kTown, kBandit, false) +
                  game().count_troop_in_party(kCaravan, kBandit, false),
              8);
    // The last argument asks for prisoners: the captive soldier must arrive still a captive.
    EXPECT_EQ(game().count_troop_in_party(kTown, kSoldier, true) +
                  game().count_troop_in_party(kCaravan, kSoldier, true),
              1);
    EXPECT_EQ(party(kOutlaws).count_all_troops(), 9);
    // Heroes are not spread.
    ASSERT_TRUE(run(script::kOpSpreadTroopsOverGroup, {kTown, kMainParty}));
    EXPECT_EQ(game().count_troop_in_party(kTown, kCompanion, false) +
                  game().count_troop_in_party(kCaravan, kCompanion, false),
              0);
}

TEST_F(PartyAiTest, TheOpponentIsTheOtherSideOfTheGroupsMapEvent)
{
    EXPECT_EQ(stored(script::kOpStorePartyBattleOpponent, {kCaravan}), -1);
    ASSERT_GE(game().create_battle_event(core::Vec2{2.5f, 0.0f}, kTown, kOutlaws), 0);
    // The caravan fights in no event of its own; it finds its opponent through the outlaws it is
    // attached to.
    ASSERT_TRUE(run(script::kOpAttachPartyTo, {kCaravan, kOutlaws}));
    EXPECT_EQ(stored(script::kOpStorePartyBattleOpponent, {kCaravan}), kTown);
    EXPECT_EQ(stored(script::kOpStorePartyBattleOpponent, {kTown}), kOutlaws);
}

TEST_F(PartyAiTest, LeavingTheGroupDetachesAJoinedPartyOrEndsTheBattleItFights)
{
    const int32_t battle = game().create_battle_event(core::Vec2{2.5f, 0.0f}, kTown, kOutlaws);
    ASSERT_GE(battle, 0);
    ASSERT_TRUE(run(script::kOpAttachPartyTo, {kCaravan, kTown}));
    // Set by hand, because a party becomes joined through an encounter and there is none here.
    party(kCaravan).joined_for_battle = true;
    ASSERT_TRUE(run(script::kOpLeavePartyGroup, {kCaravan}));
    EXPECT_EQ(party(kCaravan).attached_to, -1);
    // The caravan was only attached to one side, so its leaving does not end the battle.
    EXPECT_TRUE(game().map_events.is_live(battle));
    // The outlaws are themselves a side, so their leaving ends the event and releases both parties
    // from it.
    ASSERT_TRUE(run(script::kOpLeavePartyGroup, {kOutlaws}));
    EXPECT_FALSE(game().map_events.is_live(battle));
    EXPECT_EQ(party(kTown).map_event, -1);
    EXPECT_EQ(party(kOutlaws).map_event, -1);
}

TEST_F(PartyAiTest, TheBattleAdvantageStaysWithinItsBounds)
{
    struct Case {
        int64_t value;
        int64_t kept;
    };
    // 100 and -100 are expected to come back as the configured maximum and minimum, so the bounds
    // are read from the settings and not repeated here.
    for (const Case c : {Case{3, 3}, Case{100, config::settings::campaign.iMaxBattleAdvantage},
                         Case{-100, config::settings::campaign.iMinBattleAdvantage}}) {
        ASSERT_TRUE(run(script::kOpSetBattleAdvantage, {c.value}));
        EXPECT_EQ(stored(script::kOpStoreBattleAdvantage, {}), c.kept) << c.value;
    }
    // The advantage lives in the shared game flow, not in the game the fixture installs, so it is
    // reset here.
    campaign::game_flow().battle_advantage = 0;
}

// Writes each call down as a line of text in the order it comes, so one comparison checks which
// events were sent, for which party and in what order.
class NamedEvents final : public campaign::PartyNetworkEvents {
public:
    void party_renamed(int32_t party) override { lines.push_back("renamed " + std::to_string(party)); }
    void party_flags_changed(int32_t party) override { lines.push_back("flags " + std::to_string(party)); }
    void stacks_cleared(int32_t party) override { lines.push_back("cleared " + std::to_string(party)); }
    std::vector<std::string> lines;
};

TEST_F(PartyAiTest, ACampaignServerTellsNewIconsAndNamesButNotForANetworkLocalParty)
{
    // Declared before the guard and so destroyed after it: the recorder outlives its place in the
    // seam.
    NamedEvents events;
    test_support::SeamGuard<campaign::PartyNetworkEvents> guard{campaign::party_network_events_seam(), &events};
    // The network mode is shared by the whole process, so it is kept here and put back after the
    // loop.
    const core::NetworkMode mode = core::game_context().network_mode;
    core::game_context().network_mode = core::NetworkMode::campaign_server;
    // The same two statements run twice, first for an ordinary party and then for one marked
    // network-local.
    for (const uint64_t local : {uint64_t{0}, campaign::kPartyNetworkLocal}) {
        party(kCaravan).flags = local;
        events.lines.clear();
        ASSERT_TRUE(run(script::kOpSetPartyIcon, {kCaravan, 2}));
        // Makes sure that the rename, too, meets a party with the flag, whatever the icon
        // statement left in the flags.
        party(kCaravan).flags |= local;  // the icon keeps the flag
        context().string_registers[1] = "Salt caravan";
        ASSERT_TRUE(run(script::kOpSetPartyName, {kCaravan, 1}));
        const std::vector<std::string> told{"flags 3", "renamed 3"};
        // The ordinary party gives the icon's line and then the name's; the local one must give
        // none.
        EXPECT_EQ(events.lines, local ? std::vector<std::string>{} : told) << local;
    }
    core::game_context().network_mode = mode;
    // Silence towards the network does not mean the change was dropped: the flags were overwritten
    // before the second pass, so this icon was set by the local party's own statement.
    EXPECT_EQ(party(kCaravan).get_icon(), 2);
    EXPECT_STREQ(party(kCaravan).get_name().c_str(), "Salt caravan");
    EXPECT_TRUE(party(kCaravan).custom_name);
}

}  // namespace
}  // namespace zyn::operations
