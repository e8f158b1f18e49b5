// Party stacks through the real script machine on the small campaign:
// counts, troops added and taken with register 0 telling how many, the
// wounded clamp, separate and leader stacks, cleared stacks, flags, texts
// and personality, and what a campaign server tells its clients.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "campaign/parties/party_network_events.h"
#include "core/context/game_context.h"
#include "operations/campaign/campaign_scenario_fixture.h"
#include "script/interpreter/opcodes.h"
#include "script/interpreter/script_context.h"
#include "support/seam_guard.h"

namespace zyn::operations {
namespace {

using test_support::reg;

// Runs the stack operations on the scenario's parties and compares whole parties as short strings,
// so an unexpected extra stack shows as well as a wrong number. Adding and taking troops also
// leave a number in script register 0, which the tests fill with 777 beforehand to tell "wrote 0"
// from "wrote nothing". The second fixture reuses the first, switches the game to a campaign
// server and puts a recorder in place of the network events, so the same operations can be checked
// for what they tell the clients.
constexpr int64_t kUntouched = 777;
constexpr int32_t kStacksNoParty = 999;
constexpr int32_t kStacksNoTroop = 99;

// A reference, so a test can preset the register as well as read it.
int64_t& reg0() { return script::script_context().registers[0]; }

// Sets the global faction count, which the faction operation checks ids against, and puts it back
// to 0 afterwards.
class PartyStacksTest : public CampaignScenarioTest {
protected:
    void SetUp() override
    {
        CampaignScenarioTest::SetUp();
        script::script_record_counts().factions = kFactionCount;
    }
    void TearDown() override
    {
        script::script_record_counts().factions = 0;
        CampaignScenarioTest::TearDown();
    }

    // The party's stacks as "count troop[p] wounded", in order.
    static std::vector<std::string> stacks_of(int32_t id)
    {
        std::vector<std::string> out;
        const campaign::Party& p = party(id);
        for (int32_t i = 0; i < p.stack_count; ++i) {
            const campaign::PartyStack& s = p.get_stack(i);
            // The outlaws read "8 5 2" and "1 3p 0": 8 bandits (troop 5), 2 of them wounded, and
            // one captive soldier (troop 3). The wounded are part of the count.
            out.push_back(std::to_string(s.count) + " " + std::to_string(s.troop) + (s.is_prisoner() ? "p" : "") + " " +
                          std::to_string(s.wounded));
        }
        return out;
    }
};

TEST_F(PartyStacksTest, MembersAndPrisonersAreCountedByTheirStacks)
{
    ASSERT_TRUE(run(script::kOpStorePartyMemberCount, {reg(10), kOutlaws}));
    // All 8 bandits count, the 2 wounded ones too. The captive soldier is left to the prisoner
    // count.
    EXPECT_EQ(context().registers[10], 8);
    ASSERT_TRUE(run(script::kOpStorePartyPrisonerCount, {reg(10), kOutlaws}));
    EXPECT_EQ(context().registers[10], 1);
    // A leading prisoner stack makes every stack after it a prisoner's too.
    const int32_t captives = make_party(kOutlawFaction, {{3, kSoldier, 0, campaign::kPrisonerStack}}, 5.0f);
    ASSERT_TRUE(run(script::kOpStorePartyMemberCount, {reg(10), captives}));
    EXPECT_EQ(context().registers[10], 0);
}

TEST_F(PartyStacksTest, AddedTroopsJoinTheirStackAndRegisterZeroTellsHowMany)
{
    reg0() = kUntouched;
    ASSERT_TRUE(run(script::kOpAddPartyMembers, {kCaravan, kVeteran, 3}));
    EXPECT_EQ(reg0(), 3);
    ASSERT_TRUE(run(script::kOpAddPartyPrisoners, {kCaravan, kBandit, 2}));
    EXPECT_EQ(reg0(), 2);
    // The 3 veterans join the 5 in their stack. The bandits had none, so a prisoner stack is made
    // for them behind it.
    EXPECT_EQ(stacks_of(kCaravan), (std::vector<std::string>{"8 4 0", "2 5p 0"}));
    // Nothing is asked for: register 0 keeps its value.
    reg0() = kUntouched;
    ASSERT_TRUE(run(script::kOpAddPartyMembers, {kCaravan, kVeteran, 0}));
    EXPECT_EQ(reg0(), kUntouched);
}

TEST_F(PartyStacksTest, AFullPartyUnderItsLimitsTakesNoneAndRegisterZeroIsZero)
{
    // The town's 20 soldiers fill its companion limit; it may hold no prisoners.
    party(kTown).flags |= campaign::kPartyLimitMembers;
    // Bandits have no stack in the town, so this also shows that a refused addition leaves no
    // empty stack behind.
    for (const script::Opcode opcode : {script::kOpAddPartyMembers, script::kOpAddPartyPrisoners}) {
        reg0() = kUntouched;
        ASSERT_TRUE(run(opcode, {kTown, kBandit, 4}));
        // Troops were asked for and none fitted, so 0 is written. Asking for none at all leaves
        // the register alone.
        EXPECT_EQ(reg0(), 0) << opcode;
    }
    EXPECT_EQ(stacks_of(kTown), (std::vector<std::string>{"20 3 0"}));
}

TEST_F(PartyStacksTest, TheMainPartysNewMembersGetFreshSoldierIdsAndTheOthersKeepTheirs)
{
    // Marks slots that nobody has written since the fill below.
    constexpr int32_t kOld = -5;
    game().stack_values.fill(kOld);
    ASSERT_TRUE(run(script::kOpAddPartyMembers, {kMainParty, kRecruit, 2}));
    // The array is flat: soldier k of a stack is found at stack * kValuesPerStack + k.
    const auto value = [](int32_t stack, int32_t k) {
        return game().stack_values[static_cast<size_t>(stack * campaign::kValuesPerStack + k)];
    };
    // Stack 2 held 10 recruits: 0..9 stay, 10 and 11 are new.
    EXPECT_EQ(value(2, 9), kOld);
    EXPECT_NE(value(2, 10), kOld);
    EXPECT_NE(value(2, 11), kOld);
    // The slot behind the two newcomers and the first slot of the next stack show that the writing
    // stops at the right place.
    EXPECT_EQ(value(2, 12), kOld);
    EXPECT_EQ(value(3, 0), kOld);
}

TEST_F(PartyStacksTest, TakenTroopsSetRegisterZeroToTheNumberTakenAndZeroWhenNone)
{
    struct Case {
        script::Opcode opcode;
        int32_t party;
        int32_t troop;
        int32_t count;
        int64_t taken;
        std::vector<std::string> stacks;
    };
    // The stacks a case starts with, used as the expected result where nothing is taken. They must
    // match what the loop below builds.
    const std::vector<std::string> outlaws{"8 5 2", "1 3p 0"};
    // Of the 8 bandits 6 are healthy, so taking 3 healthy first leaves 5 with both wounded among
    // them. Taking the wounded first uses up those 2 and then one healthy bandit, which leaves 5
    // with none wounded. Asking for more than there are takes the whole stack, and the emptied
    // stack disappears.
    const Case cases[] = {
        // The healthy go first: the two wounded stay.
        {script::kOpRemovePartyMembers, kOutlaws, kBandit, 3, 3, {"5 5 2", "1 3p 0"}},
        // The wounded go first.
        {script::kOpRemoveWoundedPartyMembers, kOutlaws, kBandit, 3, 3, {"5 5 0", "1 3p 0"}},
        {script::kOpRemovePartyMembers, kOutlaws, kBandit, 20, 8, {"1 3p 0"}},
        {script::kOpRemovePartyPrisoners, kOutlaws, kSoldier, 5, 1, {"8 5 2"}},
        // Members are no prisoners, and the other way round.
        {script::kOpRemovePartyMembers, kOutlaws, kSoldier, 1, 0, outlaws},
        {script::kOpRemovePartyPrisoners, kOutlaws, kBandit, 1, 0, outlaws},
        {script::kOpRemovePartyMembers, kOutlaws, kVeteran, 4, 0, outlaws},
        {script::kOpRemovePartyMembers, kOutlaws, kBandit, 0, 0, outlaws},
        {script::kOpRemovePartyMembers, kOutlaws, kBandit, -3, 0, outlaws},
    };
    for (const Case& c : cases) {
        // The party is rebuilt for each row, so the rows do not depend on one another. The reset
        // is followed by writing the id back.
        party(kOutlaws).reset();
        party(kOutlaws).id = kOutlaws;
        // Must come before the two writes by index. It also makes both stacks count, since nothing
        // else here sets stack_count.
        ASSERT_TRUE(party(kOutlaws).reserve_stacks(2));
        party(kOutlaws).stacks[0] = campaign::PartyStack{8, kBandit, 0, 0, 2, 0, 0.0f};
        party(kOutlaws).stacks[1] = campaign::PartyStack{1, kSoldier, campaign::kPrisonerStack, 0, 0, 0, 0.0f};
        reg0() = kUntouched;
        ASSERT_TRUE(run(c.opcode, {c.party, c.troop, c.count}));
        // Taking writes 0 for a count of 0 or below as well, where adding 0 leaves the register as
        // it was.
        EXPECT_EQ(reg0(), c.taken) << c.opcode << " troop " << c.troop << " count " << c.count;
        EXPECT_EQ(stacks_of(kOutlaws), c.stacks) << c.opcode << " troop " << c.troop << " count " << c.count;
    }
}

TEST_F(PartyStacksTest, WoundsStayBetweenNoneAndTheWholeStack)
{
    struct Case {
        // Added to the wounded count. A negative change heals.
        int32_t change;
        int32_t wounded;
    };
    // Starting from 2 wounded of 8: 3 more give 5, 6 more just reach 8, and 100 more stop there.
    // Going down, -1 gives 1 and -100 stops at 0.
    for (const Case c : {Case{3, 5}, Case{6, 8}, Case{100, 8}, Case{-1, 1}, Case{-100, 0}, Case{0, 2}}) {
        // Put back for each case, so the changes do not add up.
        party(kOutlaws).get_stack(0).wounded = 2;
        ASSERT_TRUE(run(script::kOpWoundPartyMembers, {kOutlaws, kBandit, c.change}));
        EXPECT_EQ(party(kOutlaws).get_stack(0).wounded, c.wounded) << c.change;
    }
    // A troop held only as a prisoner has no member stack to wound.
    ASSERT_TRUE(run(script::kOpWoundPartyMembers, {kOutlaws, kSoldier, 1}));
    EXPECT_EQ(party(kOutlaws).get_stack(1).wounded, 0);
}

TEST_F(PartyStacksTest, ALeaderStackGoesInFrontExceptInTheMainParty)
{
    // The count asked for is 0, yet the new front stack holds one companion. The veterans move
    // back to stack 1.
    ASSERT_TRUE(run(script::kOpInsertPartyLeaderStack, {kCaravan, kCompanion, 0}));
    EXPECT_EQ(stacks_of(kCaravan), (std::vector<std::string>{"1 1 0", "5 4 0"}));
    // The player has to stay in stack 0, so the main party ignores the request. It still has its 4
    // stacks, and the script goes on.
    ASSERT_TRUE(run(script::kOpInsertPartyLeaderStack, {kMainParty, kVeteran, 3}));
    EXPECT_EQ(party(kMainParty).get_stack(0).troop, kPlayer);
    EXPECT_EQ(party(kMainParty).stack_count, 4);
}

TEST_F(PartyStacksTest, ASeparateStackIsAddedOnlyForATroopWithoutOne)
{
    // The veterans already have a member stack, so nothing is added, not even to that stack.
    ASSERT_TRUE(run(script::kOpAddSeparateMemberStack, {kCaravan, kVeteran, 2}));
    ASSERT_TRUE(run(script::kOpAddSeparateMemberStack, {kCaravan, kSoldier, 0}));
    ASSERT_TRUE(run(script::kOpAddSeparateMemberStack, {kCaravan, kRecruit, 3}));
    ASSERT_TRUE(run(script::kOpAddSeparatePrisonerStack, {kCaravan, kBandit, 2}));
    // Only stacks of the same kind count as already there: the veterans' member stack does not
    // stop a prisoner stack for the same troop.
    ASSERT_TRUE(run(script::kOpAddSeparatePrisonerStack, {kCaravan, kVeteran, 1}));
    // Of the five calls three leave a mark. The veterans stay at 5, and the soldiers asked for
    // with a count of 0 get no stack.
    EXPECT_EQ(stacks_of(kCaravan), (std::vector<std::string>{"5 4 0", "3 2 0", "2 5p 0", "1 4p 0"}));
}

TEST_F(PartyStacksTest, ClearedStacksLeaveTheLeaderOnlyToTheMainPartyAndPlayerLedParties)
{
    constexpr int32_t kLocalPlayerControl = 2;
    // A party other than the main one with a companion in front, to show that the control kind
    // decides whether its leader stays.
    const int32_t led = make_party(kPlayerFaction, {{1, kCompanion}, {6, kRecruit}}, 6.0f);
    party(led).control_kind = kLocalPlayerControl;
    struct Case {
        int32_t party;
        int32_t left;
    };
    for (const Case c : {Case{kMainParty, 1}, Case{led, 1}, Case{kOutlaws, 0}, Case{kCaravan, 0}}) {
        // Read before the clearing, which may leave no stack to read it from.
        const int32_t leader = party(c.party).get_stack(0).troop;
        ASSERT_TRUE(run(script::kOpClearPartyStacks, {c.party}));
        EXPECT_EQ(party(c.party).stack_count, c.left) << c.party;
        if (c.left == 1) {
            EXPECT_EQ(party(c.party).get_stack(0).troop, leader);
        }
        // The number of troops equals the number of stacks left, so a stack that stays holds just
        // the leader.
        EXPECT_EQ(party(c.party).count_all_troops(), c.left) << c.party;
    }
}

TEST_F(PartyStacksTest, FlagsAreSetOrClearedAndThePersonalityHalvesClamped)
{
    // Bit 32, just above what 32 bits can hold, so a flag cut to 32 bits on its way from the
    // script would be lost.
    constexpr uint64_t kHighFlag = 0x100000000ull;
    ASSERT_TRUE(run(script::kOpSetPartyFlags, {kCaravan, static_cast<int64_t>(kHighFlag | 0x200), 1}));
    EXPECT_EQ(party(kCaravan).flags & (kHighFlag | 0x200), kHighFlag | 0x200);
    // A last operand of 0 clears the flags named and no others: 0x200 stays set.
    ASSERT_TRUE(run(script::kOpSetPartyFlags, {kCaravan, static_cast<int64_t>(kHighFlag), 0}));
    EXPECT_EQ(party(kCaravan).flags & (kHighFlag | 0x200), 0x200u);

    struct Case {
        int32_t aggressiveness;
        int32_t courage;
        uint32_t personality;
    };
    // Both values are held between 0 and 15 and share one byte, aggressiveness in the upper half
    // and courage in the lower. So 3 and 9 give 0x39, 40 and -2 become 15 and 0 and give 0xF0, and
    // -1 and 15 give 0x0F.
    for (const Case c : {Case{3, 9, 0x39}, Case{40, -2, 0xF0}, Case{-1, 15, 0x0F}}) {
        ASSERT_TRUE(run(script::kOpSetPartyAggressiveness, {kCaravan, c.aggressiveness}));
        ASSERT_TRUE(run(script::kOpSetPartyCourage, {kCaravan, c.courage}));
        // Looks at the low byte alone, since only these two halves are under test.
        EXPECT_EQ(party(kCaravan).personality & 0xFF, c.personality) << c.aggressiveness << " " << c.courage;
    }
    ASSERT_TRUE(run(script::kOpSetPartyScriptWordA, {kCaravan, 41}));
    // The value ends up in the party's menu field.
    EXPECT_EQ(party(kCaravan).menu, 41);
}

TEST_F(PartyStacksTest, TheTemplateAndTerrainAreStored)
{
    // Both fields are written directly, because the operations below only read them.
    party(kCaravan).party_template = 6;
    party(kCaravan).current_terrain = 4;
    ASSERT_TRUE(run(script::kOpStorePartyTemplate, {reg(10), kCaravan}));
    EXPECT_EQ(context().registers[10], 6);
    ASSERT_TRUE(run(script::kOpStorePartyTerrain, {reg(10), kCaravan}));
    EXPECT_EQ(context().registers[10], 4);
}

TEST_F(PartyStacksTest, BadPartyAndTroopIdsAreReportedAndChangeNothing)
{
    struct Case {
        script::Opcode opcode;
        int64_t party;
        int64_t troop;
        const char* report;
    };
    // Ids too high and below zero are tried, for the party and for the troop.
    const Case cases[] = {
        {script::kOpAddPartyMembers, kStacksNoParty, kBandit, "Invalid Party ID: 999"},
        {script::kOpAddPartyMembers, kOutlaws, kStacksNoTroop, "Invalid Troop ID: 99"},
        {script::kOpAddSeparateMemberStack, kOutlaws, kStacksNoTroop, "Invalid Troop ID: 99"},
        {script::kOpInsertPartyLeaderStack, kOutlaws, -1, "Invalid Troop ID: -1"},
        {script::kOpWoundPartyMembers, -1, kBandit, "Invalid Party ID: -1"},
        {script::kOpRemovePartyMembers, kStacksNoParty, kBandit, "Invalid Party ID: 999"},
        {script::kOpClearPartyStacks, kStacksNoParty, 0, "Invalid Party ID: 999"},
        {script::kOpSetPartyFlags, kStacksNoParty, 1, "Invalid Party ID: 999"},
    };
    for (const Case& c : cases) {
        clear_log();
        // Lets the last check tell the two kinds of refusal apart: adding to a bad id leaves 777,
        // where adding to a full party wrote 0.
        reg0() = kUntouched;
        // Some of these operations need fewer operands. All get three, so one call serves the
        // whole table.
        ASSERT_TRUE(run(c.opcode, {c.party, c.troop, 2}));
        EXPECT_TRUE(logged(c.report)) << c.opcode << " " << c.report;
        // Checked even when the row names a party that does not exist, in case the operation
        // reached the outlaws instead.
        EXPECT_EQ(stacks_of(kOutlaws), (std::vector<std::string>{"8 5 2", "1 3p 0"})) << c.opcode;
        // Taking troops says "none taken" even when the check refuses.
        EXPECT_EQ(reg0(), c.opcode == script::kOpRemovePartyMembers ? 0 : kUntouched) << c.opcode;
    }
}

// Turns each event into one line, a word followed by its numbers, in the order the events arrive.
// A test can then compare a whole sequence at once, and an event too many shows as clearly as a
// missing one.
class RecordedEvents final : public campaign::PartyNetworkEvents {
public:
    // The last parameter has no name and is left out of the line. The flags tell the kind of
    // stack: 0 for members, 1 for prisoners.
    void members_added(int32_t party, int32_t troop, int32_t count, uint32_t flags, int32_t) override
    {
        add("add " + std::to_string(party) + " " + std::to_string(troop) + " " + std::to_string(count) + " " +
            std::to_string(flags));
    }
    void stack_inserted_at_front(int32_t party, int32_t troop, int32_t count) override
    {
        add("front " + std::to_string(party) + " " + std::to_string(troop) + " " + std::to_string(count));
    }
    void stack_wounded_changed(int32_t party, int32_t stack, int32_t wounded) override
    {
        add("wounded " + std::to_string(party) + " " + std::to_string(stack) + " " + std::to_string(wounded));
    }
    void stack_size_changed(int32_t party, int32_t stack, int32_t count) override
    {
        add("size " + std::to_string(party) + " " + std::to_string(stack) + " " + std::to_string(count));
    }
    void stack_removed(int32_t party, int32_t stack) override
    {
        add("remove " + std::to_string(party) + " " + std::to_string(stack));
    }
    // This and the next two events carry only the party's id, so a line shows that something
    // changed but not the new value.
    void party_flags_changed(int32_t party) override { add("flags " + std::to_string(party)); }
    void party_faction_changed(int32_t party) override { add("faction " + std::to_string(party)); }
    void stacks_cleared(int32_t party) override { add("cleared " + std::to_string(party)); }

    // Public, so the tests can compare it and empty it between cases.
    std::vector<std::string> lines;

private:
    void add(std::string line) { lines.push_back(std::move(line)); }
};

// Repeats the plain fixture with the game acting as a campaign server, the mode in which changes
// are passed on to clients.
class PartyStackEventsTest : public PartyStacksTest {
protected:
    void SetUp() override
    {
        PartyStacksTest::SetUp();
        // Kept before the mode is changed, so that TearDown can put it back. The mode is global
        // and would otherwise reach later tests.
        m_mode = core::game_context().network_mode;
        core::game_context().network_mode = core::NetworkMode::campaign_server;
    }
    void TearDown() override
    {
        core::game_context().network_mode = m_mode;
        PartyStacksTest::TearDown();
    }

    RecordedEvents m_events;
    // Declared after the recorder on purpose: members are destroyed in reverse order, so the guard
    // that holds its address goes first.
    test_support::SeamGuard<campaign::PartyNetworkEvents> m_guard{campaign::party_network_events_seam(), &m_events};

private:
    core::NetworkMode m_mode = core::NetworkMode::single_player;
};

TEST_F(PartyStackEventsTest, ACampaignServerTellsItsClientsEveryStackChangeButNotForANetworkLocalParty)
{
    struct Case {
        script::Opcode opcode;
        std::vector<int64_t> operands;  // after the party
        std::vector<std::string> told;  // for the caravan (party 3)
    };
    // Taking 2 of 5 veterans sends the new size and then the wounded count, even though nobody was
    // wounded. Taking all 5 sends only the removal of stack 0. The numbers begin with the party,
    // so "size 3 0 3" means party 3, stack 0, 3 left.
    const Case cases[] = {
        {script::kOpAddPartyMembers, {kVeteran, 2}, {"add 3 4 2 0"}},
        {script::kOpAddPartyPrisoners, {kBandit, 1}, {"add 3 5 1 1"}},
        {script::kOpInsertPartyLeaderStack, {kCompanion, 1}, {"front 3 1 1"}},
        {script::kOpAddSeparateMemberStack, {kRecruit, 2}, {"add 3 2 2 0"}},
        {script::kOpRemovePartyMembers, {kVeteran, 2}, {"size 3 0 3", "wounded 3 0 0"}},
        {script::kOpRemovePartyMembers, {kVeteran, 5}, {"remove 3 0"}},
        {script::kOpWoundPartyMembers, {kVeteran, 2}, {"wounded 3 0 2"}},
        {script::kOpClearPartyStacks, {}, {"cleared 3"}},
        // Flags 0 change nothing, and the clients are told all the same.
        {script::kOpSetPartyFlags, {0, 1}, {"flags 3"}},
        {script::kOpSetPartyFaction, {kOutlawFaction}, {"faction 3"}},
    };
    // The value is the party's whole flags word: 0 for a party the clients know, or the
    // network-local flag. The table runs once with each.
    for (const uint64_t local : {uint64_t{0}, campaign::kPartyNetworkLocal}) {
        for (const Case& c : cases) {
            // Starts each row from one stack of 5 healthy veterans, since several rows empty or
            // reorder the party.
            party(kCaravan).reset();
            party(kCaravan).id = kCaravan;
            party(kCaravan).flags = local;
            // Differs from the faction set in the last row, so that row makes a real change.
            party(kCaravan).faction = kKingdomFaction;
            ASSERT_TRUE(party(kCaravan).reserve_stacks(1));
            party(kCaravan).stacks[0] = campaign::PartyStack{5, kVeteran, 0, 0, 0, 0, 0.0f};
            // Emptied after the party is rebuilt, so only the operation's own events are compared.
            m_events.lines.clear();
            // Operands left out read 0.
            std::vector<int64_t> operands = c.operands;
            // Without this, reading operands[1] would run past the end for rows that list fewer
            // than two.
            operands.resize(2, 0);
            ASSERT_TRUE(run(c.opcode, {kCaravan, operands[0], operands[1]}));
            // For a network-local party the same operations must send nothing at all.
            EXPECT_EQ(m_events.lines, local ? std::vector<std::string>{} : c.told) << c.opcode << " local " << local;
        }
    }
}

}  // namespace
}  // namespace zyn::operations
