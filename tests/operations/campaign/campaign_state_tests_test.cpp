// The campaign and dialogue state tests through the base executor on the
// small campaign: the main party's room, which parties can take in which,
// the AI's pursuit and finished behaviours, the encounter and the
// conversation, quests, the troops' items and flags, and the setters.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "campaign/game.h"
#include "campaign/parties/party.h"
#include "campaign/parties/party_behaviour_codes.h"
#include "config/campaign_settings.h"
#include "operations/campaign/campaign_scenario_fixture.h"
#include "script/interpreter/opcodes.h"
#include "script/interpreter/script_interpreter.h"
#include "script/records/troop.h"
#include "support/settings_guard.h"
#include "support/test_statements.h"

namespace zyn::operations {
namespace {

// SetUp gives the main party 1 + 1 + 10 + 4 = 16 members, so this limit leaves room for exactly 4
// more. The counts 4 and 5 in the cases below sit on either side of that edge and must move
// together with this value.
constexpr int32_t kMemberLimit = 20;  // the main party holds 16 members and takes no prisoners
// Far past the handful of parties a test here creates, so the id names none. The expected log text
// spells out 99 and must change with it.
constexpr int32_t kStateNoParty = 99;
// The low 32 bits are zero, so a swap operand narrowed to 32 bits would read as no swap. The
// captive would then stay a prisoner and be refused, and the case that expects it to be absorbed
// would fail.
constexpr int64_t kHighSwapWord = int64_t{1} << 32;  // swap asked for in the high half only

// Turns the small campaign's main party into a limited one, so that the room tests have an edge to
// probe. The other parties keep no such limit and serve as the contrast.
class CampaignStateTestsTest : public CampaignScenarioTest {
protected:
    void SetUp() override
    {
        // The base must run first: it creates the game and the main party whose flags are changed
        // below.
        CampaignScenarioTest::SetUp();
        config::settings::campaign.iBaseCompanionLimit = kMemberLimit;
        party(kMainParty).flags |= campaign::kPartyLimitMembers;
    }
    void TearDown() override
    {
        // The record counts are global and outlive the test, and the base resets only the troop
        // count. A quest count left behind would let the next test's id check accept quests its
        // game does not have.
        script::script_record_counts().quests = 0;
        CampaignScenarioTest::TearDown();
    }

    // For condition operations the result of the run is the answer itself. The setters call run
    // directly, since there the result only says that the statement went through.
    bool test(uint32_t opcode, std::initializer_list<int64_t> operands) { return run(opcode, operands); }

    // As a member it is constructed before SetUp changes the companion limit and destroyed after
    // TearDown, so it spans the whole change to the global settings.
    test_support::SettingsGuard<config::settings::CampaignSettings> m_campaign{config::settings::campaign};
};

TEST_F(CampaignStateTestsTest, APartyIsAbsorbedOnlyWithinTheLimitsOfALimitedParty)
{
    const int32_t four = make_party(kPlayerFaction, {{4, kRecruit}}, 0.0f);
    const int32_t five = make_party(kPlayerFaction, {{5, kRecruit}}, 0.0f);
    const int32_t captive = make_party(kPlayerFaction, {{1, kSoldier, 0, campaign::kPrisonerStack}}, 0.0f);
    // Created last and then removed: no party is made afterwards, so the id cannot be handed out
    // again before the cases use it.
    const int32_t removed = make_party(kPlayerFaction, {{1, kRecruit}}, 0.0f);
    game().remove_party(removed);
    // Party a is to go into party b. A nonzero swap turns a's members into prisoners and its
    // prisoners into members before the room is judged: the captive alone needs a prisoner's place
    // without swap, but with it becomes member 17 of 20.
    struct Case {
        int32_t a;
        int32_t b;
        int64_t swap;
        bool absorbed;
    };
    for (const Case c : {
             Case{four, kMainParty, 0, true},      // 16 + 4 members fill the limit exactly
             Case{five, kMainParty, 0, false},     // one member too many
             Case{captive, kMainParty, 0, false},  // no room for a prisoner
             Case{captive, kMainParty, 1, true},   // the prisoner joins as a member
             Case{five, kMainParty, 1, false},     // five members as prisoners: no room either
             Case{captive, kMainParty, kHighSwapWord, true},
             Case{kCaravan, kTown, 0, true},  // an unlimited party takes anything
             Case{kOutlaws, kTown, 1, true},
             Case{removed, kMainParty, 0, false},  // a removed party is none
             Case{kStateNoParty, kTown, 0, false},
             Case{four, kStateNoParty, 0, false},
         }) {
        EXPECT_EQ(test(script::kOpPartyCanBeAbsorbed, {c.a, c.b, c.swap}), c.absorbed)
            << c.a << " into " << c.b << " swap " << c.swap;
    }
}

TEST_F(CampaignStateTestsTest, OnlyTheMainPartyIsHeldToItsRoom)
{
    EXPECT_TRUE(test(script::kOpPartyHasRoomForMembers, {kMainParty}));
    EXPECT_FALSE(test(script::kOpPartyHasRoomForPrisoners, {kMainParty}));
    EXPECT_TRUE(test(script::kOpPartyHasRoomForPrisoners, {kOutlaws}));
    // Stack 2 is the recruits, third in the order SetUp lists them. The other stacks hold 1 + 1 +
    // 4 = 6, so 14 recruits bring the party to exactly 20, where not even one more fits.
    party(kMainParty).get_stack(2).count = kMemberLimit - 6;  // 20 members
    EXPECT_FALSE(test(script::kOpPartyHasRoomForMembers, {kMainParty}));
    // The town also holds 20 soldiers, so it is the missing limit and not the head count that lets
    // it pass.
    EXPECT_TRUE(test(script::kOpPartyHasRoomForMembers, {kTown}));
    EXPECT_FALSE(test(script::kOpPartyHasRoomForMembers, {kStateNoParty}));
    EXPECT_TRUE(logged("Invalid Party ID: 99"));
}

TEST_F(CampaignStateTestsTest, RoomForACountOfTroopsIsTestedOnlyForAPositiveCount)
{
    // With 16 of 20 places taken, 4 more fit and 5 do not. A count of zero or below passes even
    // for prisoners, of whom the party can take none, because there is nobody to find a place for.
    struct Case {
        uint32_t opcode;
        int64_t count;
        bool room;
    };
    for (const Case c :
         {Case{script::kOpMainPartyHasRoomForMembers, 4, true}, Case{script::kOpMainPartyHasRoomForMembers, 5, false},
          Case{script::kOpMainPartyHasRoomForPrisoners, 1, false},
          Case{script::kOpMainPartyHasRoomForPrisoners, 0, true},
          Case{script::kOpMainPartyHasRoomForPrisoners, -3, true}})
        EXPECT_EQ(test(c.opcode, {c.count}), c.room) << c.opcode << " " << c.count;
}

TEST_F(CampaignStateTestsTest, TheConversationPartnerJoinsAsMembersOrAsPrisoners)
{
    const int32_t captive = make_party(kPlayerFaction, {{1, kSoldier, 0, campaign::kPrisonerStack}}, 0.0f);
    // Asked before any partner is set, to show that both tests fail without a conversation.
    EXPECT_FALSE(test(script::kOpPartnerCanJoinAsMembers, {}));
    EXPECT_FALSE(test(script::kOpConversationIsFromEncounter, {}));
    // The base's TearDown clears the conversation, so these global values do not reach the next
    // test.
    campaign::dialogue_state().partner_party = captive;
    campaign::dialogue_state().started_on_map = 1;
    // The partner's only troop is a prisoner. Joining as members keeps it one, and there is no
    // prisoner room; joining as prisoners swaps the roles, so it becomes a member and fits.
    EXPECT_FALSE(test(script::kOpPartnerCanJoinAsMembers, {}));
    EXPECT_TRUE(test(script::kOpPartnerCanJoinAsPrisoners, {}));
    EXPECT_TRUE(test(script::kOpConversationIsFromEncounter, {}));
}

TEST_F(CampaignStateTestsTest, TheMainPartyPursuesItsTargetOnlyBeyondItsReach)
{
    campaign::Party& main = party(kMainParty);
    main.radius = 1.0f;
    main.current_behaviour = campaign::kBehaviourEngage;
    main.current_target = kOutlaws;
    struct Case {
        float x;
        bool pursuing;
    };
    // The main party stands at x = 0, so the distance is the size of x: 2.3 is still within reach,
    // 2.31 is beyond it, and -5 shows that the side does not matter.
    for (const Case c : {Case{2.0f, false}, Case{2.3f, false}, Case{2.31f, true}, Case{-5.0f, true}}) {
        party(kOutlaws).position = core::Vec3(c.x, 0.0f, 0.0f);
        EXPECT_EQ(test(script::kOpMainPartyIsPursuingParty, {kOutlaws}), c.pursuing) << c.x;
    }
    // The caravan stands at x = 3, beyond the reach found above, so only its not being the current
    // target makes this fail.
    EXPECT_FALSE(test(script::kOpMainPartyIsPursuingParty, {kCaravan}));
    // The loop left the outlaws at x = -5, where pursuit passed, so the change of behaviour alone
    // turns the answer.
    main.current_behaviour = campaign::kBehaviourFlee;
    EXPECT_FALSE(test(script::kOpMainPartyIsPursuingParty, {kOutlaws}));
}

TEST_F(CampaignStateTestsTest, AFinishedBehaviourAndAPartyInPlay)
{
    campaign::Party& caravan = party(kCaravan);
    caravan.current_behaviour = campaign::kBehaviourDone;
    caravan.current_target = kTown;
    EXPECT_TRUE(test(script::kOpPartyIsDone, {kCaravan}));
    EXPECT_TRUE(test(script::kOpPartyIsDoneWithTarget, {kCaravan, kTown}));
    // The behaviour is finished, but with the town: both the behaviour and the target must match.
    EXPECT_FALSE(test(script::kOpPartyIsDoneWithTarget, {kCaravan, kOutlaws}));
    EXPECT_FALSE(test(script::kOpPartyIsDone, {kOutlaws}));
    struct Case {
        uint64_t flags;
        bool active;
    };
    for (const Case c : {Case{0, true}, Case{campaign::kPartyDisabled, false}, Case{campaign::kPartyNoLabel, false},
                         Case{campaign::kPartyBusy, false}, Case{campaign::kPartyMarked, true}}) {
        // Assigned rather than added, so that each case tests its flag alone.
        caravan.flags = c.flags;
        EXPECT_EQ(test(script::kOpPartyIsActive, {kCaravan}), c.active) << c.flags;
    }
    // A missing party is simply not active here, without the error that the room test logs for the
    // same id. The log is emptied first so that only this call could fill it.
    clear_log();
    EXPECT_FALSE(test(script::kOpPartyIsActive, {kStateNoParty}));
    EXPECT_TRUE(log_lines().empty());
}

TEST_F(CampaignStateTestsTest, TheMainPartyHoldsATroopAmongItsMembersOrPrisoners)
{
    // Placed directly, although the party has no room for prisoners. The bandit is in no member
    // stack, so finding it proves that prisoners are searched too.
    party(kMainParty).add_members(kBandit, 1, campaign::kPrisonerStack, 0, true);
    EXPECT_TRUE(test(script::kOpMainPartyHasTroop, {kSoldier}));
    EXPECT_TRUE(test(script::kOpMainPartyHasTroop, {kBandit}));
    EXPECT_FALSE(test(script::kOpMainPartyHasTroop, {kVeteran}));
    // Troop ids run from 0 to 5, so the count itself is the first invalid one.
    EXPECT_FALSE(test(script::kOpMainPartyHasTroop, {kTroopCount}));
    EXPECT_TRUE(logged("Invalid Troop ID: 6"));
}

TEST_F(CampaignStateTestsTest, ATroopsItemsAndGuaranteeFlags)
{
    constexpr int32_t kSword = 7;
    constexpr int32_t kHorse = 9;
    script::Troop& player = script::get_troop(kPlayer);
    // The sword lies in the inventory and the horse in an equipment slot, which lets the checks
    // below tell carrying an item from having it equipped.
    player.inventory[3] = script::ItemSlot(kSword, 0);
    script::Troop& soldier = script::get_troop(kSoldier);
    soldier.equipment[static_cast<size_t>(script::kEquipmentHorse)] = script::ItemSlot(kHorse, 0);
    soldier.flags |= script::kTroopFlagGuaranteeRanged;
    EXPECT_TRUE(test(script::kOpPlayerHasItem, {kSword}));
    EXPECT_FALSE(test(script::kOpPlayerHasItem, {kHorse}));
    EXPECT_TRUE(test(script::kOpTroopHasItemEquipped, {kSoldier, kHorse}));
    EXPECT_FALSE(test(script::kOpTroopHasItemEquipped, {kPlayer, kSword}));
    EXPECT_TRUE(test(script::kOpTroopHasHorse, {kSoldier}));
    EXPECT_FALSE(test(script::kOpTroopHasHorse, {kPlayer}));
    EXPECT_TRUE(test(script::kOpTroopGuaranteesRanged, {kSoldier}));
    EXPECT_FALSE(test(script::kOpTroopGuaranteesHorse, {kSoldier}));
    for (const uint32_t opcode : {script::kOpTroopHasHorse, script::kOpTroopGuaranteesRanged,
                                  script::kOpTroopGuaranteesHorse, script::kOpTroopHasItemEquipped}) {
        // Emptied for each opcode, or the message of the one before would satisfy the check.
        clear_log();
        EXPECT_FALSE(test(opcode, {-1, kHorse})) << opcode;
        EXPECT_TRUE(logged("Invalid Troop ID: -1")) << opcode;
    }
}

TEST_F(CampaignStateTestsTest, EachQuestTestReadsItsOwnStatusBit)
{
    game().quests.resize(2);
    // The id check goes by this count, so it has to match the size of the quest list: 1 is valid
    // and 2 is the first id refused.
    script::script_record_counts().quests = 2;
    // The order is that of the status bits, from 0x100 for started up to 0x1000 for concluded. The
    // loop relies on it when it pairs an index with a bit.
    const uint32_t opcodes[] = {script::kOpQuestIsStarted, script::kOpQuestIsCompleted, script::kOpQuestSucceeded,
                                script::kOpQuestFailed, script::kOpQuestIsConcluded};
    for (int32_t bit = 0; bit < 5; ++bit) {
        // Exactly one bit is set at a time, so an operation that reads a neighbour's bit fails in
        // one of the 25 pairs.
        game().quests[1].status = 0x100u << bit;
        for (int32_t asked = 0; asked < 5; ++asked)
            EXPECT_EQ(test(opcodes[asked], {1}), asked == bit) << bit << " " << asked;
    }
    EXPECT_FALSE(test(script::kOpQuestIsStarted, {2}));
    EXPECT_TRUE(logged("Invalid Quest ID: 2"));
}

TEST_F(CampaignStateTestsTest, TheSettersAndTheEncounterAndDialogueValues)
{
    ASSERT_TRUE(run(script::kOpSetPlayerTroop, {kCompanion}));
    EXPECT_EQ(game().player_troop, kCompanion);
    // An invalid troop does not fail the statement; it only leaves the player troop as it was.
    ASSERT_TRUE(run(script::kOpSetPlayerTroop, {kTroopCount}));
    EXPECT_EQ(game().player_troop, kCompanion);
    game().dialogue_value = 42;
    // The operand names register 3 as the destination, and the value is then read back from there.
    ASSERT_TRUE(run(script::kOpStoreRepeatObject, {test_support::reg(3)}));
    EXPECT_EQ(context().registers[3], 42);
    EXPECT_FALSE(test(script::kOpEncounterCameToPlayer, {}));
    game().encounter_kind = 1;
    EXPECT_TRUE(test(script::kOpEncounterCameToPlayer, {}));
    EXPECT_FALSE(test(script::kOpPlayerArmourIsShown, {}));
    game().armour_view_flag = 1;
    EXPECT_TRUE(test(script::kOpPlayerArmourIsShown, {}));
    // No mission runs: the flag stays as it was.
    ASSERT_TRUE(run(script::kOpSetPlayerArmourShown, {0}));
    EXPECT_EQ(game().armour_view_flag, 1);
    EXPECT_FALSE(test(script::kOpConversationWindowIsOpen, {}));
}

TEST_F(CampaignStateTestsTest, AMapTriggerTestPassesOnlyWhileTheMainPartyIsAwake)
{
    struct Case {
        int32_t context;
        bool passes;
    };
    // Bit 0x1 must be set and bit 0x10000 clear. The context is an argument of the execution
    // itself, so the statement is built and executed here directly instead of through the helper.
    for (const Case c : {Case{0x1, true}, Case{0x10001, false}, Case{0x0, false}, Case{0x10000, false}}) {
        const script::Statement statement = test_support::make_statement(script::kOpRunsOnMapWithoutRest, {});
        EXPECT_EQ(script::execute_operation(statement, m_locals, c.context, false), c.passes) << c.context;
    }
}

TEST_F(CampaignStateTestsTest, ConcludingAPartysBattleEndsItsMapEvent)
{
    const int32_t battle = game().create_battle_event(core::Vec2(1.5f, 0.0f), kOutlaws, kCaravan);
    // Stops the test if no event was made, since the id is used again below.
    ASSERT_GE(battle, 0);
    ASSERT_TRUE(party(kOutlaws).is_in_battle());
    // Only the caravan is named, yet the outlaws must leave the battle too, because the event they
    // share ends.
    ASSERT_TRUE(run(script::kOpConcludePartyBattle, {kCaravan}));
    EXPECT_FALSE(game().map_events.is_live(battle));
    EXPECT_FALSE(party(kOutlaws).is_in_battle());
    EXPECT_FALSE(party(kCaravan).is_in_battle());
    ASSERT_TRUE(run(script::kOpConcludePartyBattle, {kCaravan}));  // in no battle: nothing happens
}

}  // namespace
}  // namespace zyn::operations
