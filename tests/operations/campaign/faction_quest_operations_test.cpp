// Factions and quests through the base executor on the scenario campaign:
// relations set both ways with what the player hears of his own faction's,
// names and colours, and a quest's course, flags, texts and values.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "campaign/economy/quest_notifications.h"
#include "campaign/game.h"
#include "campaign/parties/party.h"
#include "operations/campaign/campaign_operation_support.h"
#include "script/interpreter/opcodes.h"
#include "script/interpreter/script_context.h"
#include "script/interpreter/script_host.h"

namespace zyn::operations {
namespace {

using Lines = std::vector<std::string>;

constexpr int32_t kGuardQuest = 0;
constexpr int32_t kHuntQuest = 1;
constexpr int32_t kFactionQuestCount = 2;
// Lies past the last faction, quest and troop, so one number serves as the bad id for all three.
constexpr int32_t kNoRecord = 99;

// Gives the factions names that the messages can quote and adds two quests, one whose texts hold
// tokens and one with plain text. The tests run single operations and then read the records, the
// lines told to the player or the log.
class FactionQuestOperationsTest : public CampaignOperationTest {
protected:
    void SetUp() override
    {
        CampaignOperationTest::SetUp();
        // In the order of the faction ids, the player's own first.
        const char* names[kFactionCount] = {"the player's men", "the kingdom", "the outlaws"};
        for (int32_t f = 0; f < kFactionCount; ++f)
            game().factions[static_cast<size_t>(f)].name = names[f];
        script::script_record_counts().factions = kFactionCount;
        game().quests.resize(kFactionQuestCount);
        game().quests[kGuardQuest].string_id = "qst_guard";
        // The tokens are stored unexpanded, as the refresh test needs them to name a different
        // value later.
        game().quests[kGuardQuest].name = "Guard {s1}";
        game().quests[kGuardQuest].text = "Keep {s1} safe for {reg2} days";
        game().quests[kHuntQuest].string_id = "qst_hunt";
        game().quests[kHuntQuest].name = "Hunt";
        game().quests[kHuntQuest].display_name = "Hunt";
        script::script_record_counts().quests = kFactionQuestCount;
        // Labels start out clean, so that a dirty one can be put down to the operation under test.
        for (campaign::Party* p : {&party(kTown), &party(kCaravan), &party(kOutlaws)})
            p->label_dirty = false;
    }
    // The relation as a holds it towards b. Each faction keeps its own list, so both directions
    // have to be read to see that they agree.
    static float relation(int32_t a, int32_t b) { return game().factions[static_cast<size_t>(a)].relations[b]; }
    static const campaign::Quest& quest(int32_t id) { return game().quests[static_cast<size_t>(id)]; }
};

// Set both ways; the player's own faction's changes are told in whole
// percents, and the other side's parties redraw their labels.
TEST_F(FactionQuestOperationsTest, ARelationIsSetBothWaysAndThePlayerHearsOfHisOwnFactionsChanges)
{
    struct Case {
        int64_t a;
        int64_t b;
        int64_t percent;
        float stored;
        Lines said;
        bool kingdom_redrawn;
    };
    // The rows build on each other, so their order matters: the first starts from the scenario's
    // 0.3, the second repeats 50 and so tells nothing, and the third moves on from 50. There 250
    // percent is held at 1.0 and told as 100. The fifth row leaves the player's faction out, so
    // nothing is said and the town's label stays clean. In the second row the label is redrawn
    // although the relation did not change.
    const Case cases[] = {
        {0, 1, 50, 0.5f, {"<c=-9437400>Your relations with the kingdom have improved from 30 to 50."}, true},
        {1, 0, 50, 0.5f, {}, true},
        {1, 0, 250, 1.0f, {"<c=-9437400>Your relations with the kingdom have improved from 50 to 100."}, true},
        {0, 2, -80, -0.8f, {"<c=-36824>Your relations with the outlaws have deteriorated from -50 to -80."}, false},
        {1, 2, 40, 0.4f, {}, false},
        {0, 0, 20, 0.2f, {"<c=-9437400>Your relations with the player's men have improved from 0 to 20."}, false},
    };
    for (const Case& c : cases) {
        // A label made dirty by an earlier row would otherwise still count in the rows that expect
        // no redraw.
        party(kTown).label_dirty = false;
        ASSERT_TRUE(run(script::kOpSetFactionRelation, {c.a, c.b, c.percent}));
        // In the last row both reads hit the same entry, a faction's relation with itself.
        EXPECT_FLOAT_EQ(relation(static_cast<int32_t>(c.a), static_cast<int32_t>(c.b)), c.stored);
        EXPECT_FLOAT_EQ(relation(static_cast<int32_t>(c.b), static_cast<int32_t>(c.a)), c.stored);
        EXPECT_EQ(told_with_colours(), c.said) << c.a << " " << c.b << " " << c.percent;
        EXPECT_EQ(party(kTown).label_dirty, c.kingdom_redrawn) << c.a << " " << c.b << " " << c.percent;
    }
}

TEST_F(FactionQuestOperationsTest, ABadFactionChangesNoRelation)
{
    // Only the second id is bad, which shows that the good one is not changed on its own: the
    // relation between 0 and 1 keeps its starting 0.3.
    ASSERT_TRUE(run(script::kOpSetFactionRelation, {0, kNoRecord, 50}));
    EXPECT_TRUE(logged("Invalid Faction ID: 99"));
    EXPECT_FLOAT_EQ(relation(0, 1), 0.3f);
    EXPECT_TRUE(told().empty());
}

TEST_F(FactionQuestOperationsTest, AFactionsNameIsTheExpandedTextAndItsColourAlwaysOpaque)
{
    // Both registers must be filled before the operation runs, because the token is expanded while
    // the name is being set.
    context().registers[4] = 3;
    context().string_registers[2] = "The {reg4} Crowns";
    ASSERT_TRUE(run(script::kOpSetFactionName, {kKingdomFaction, 2}));
    EXPECT_STREQ(game().factions[kKingdomFaction].get_name().c_str(), "The 3 Crowns");
    EXPECT_TRUE(game().factions[kKingdomFaction].custom_name);

    // The top byte given is 0 and the stored one is FF, whatever the script passes; the three
    // lower bytes are kept.
    ASSERT_TRUE(run(script::kOpSetFactionColour, {kKingdomFaction, 0x00123456}));
    EXPECT_EQ(game().factions[kKingdomFaction].colour, 0xFF123456u);
    // Read back as a positive 64-bit number. A colour with its top bit set would come out negative
    // if it were widened as a signed 32-bit value.
    EXPECT_EQ(compute(script::kOpStoreFactionColour, 0, {kKingdomFaction}), int64_t{0xFF123456});

    ASSERT_TRUE(run(script::kOpSetFactionName, {kNoRecord, 2}));
    EXPECT_TRUE(logged("Invalid Faction ID: 99"));
    // The second argument is what the destination holds beforehand, so getting 7 back means that a
    // bad faction stores nothing.
    EXPECT_EQ(compute(script::kOpStoreFactionColour, 7, {kNoRecord}), 7);
}

// The giver is the troop operand; without one, or with a bad one (which is
// reported), the conversation's partner.
TEST_F(FactionQuestOperationsTest, AQuestStartsWithItsGiver)
{
    // The partner must differ from the veteran, or the rows could not tell the operand from the
    // fallback.
    campaign::dialogue_state().partner_troop = kCompanion;
    struct Case {
        int64_t giver;
        int32_t recorded;
        bool reported;
    };
    // The veteran is recorded as given. With -1 the partner is taken silently, and with 99 the
    // partner is taken as well but the bad id is logged.
    for (const Case c :
         {Case{kVeteran, kVeteran, false}, Case{-1, kCompanion, false}, Case{kNoRecord, kCompanion, true}}) {
        // Log and status are put back on each pass, so that a message or a running quest from the
        // row before cannot satisfy the checks.
        clear_log();
        game().quests[kHuntQuest].status = 0;
        ASSERT_TRUE(run(script::kOpStartQuest, {kHuntQuest, c.giver}));
        EXPECT_EQ(quest(kHuntQuest).status, campaign::kQuestRunning) << c.giver;
        // The giver is kept in progress_a, the same value that the quest value A operation reads.
        EXPECT_EQ(quest(kHuntQuest).progress_a, c.recorded) << c.giver;
        EXPECT_EQ(logged("Invalid Troop ID: 99"), c.reported) << c.giver;
    }
    ASSERT_TRUE(run(script::kOpStartQuest, {kNoRecord, kVeteran}));
    EXPECT_TRUE(logged("Invalid Quest ID: 99"));
}

TEST_F(FactionQuestOperationsTest, AQuestRunsItsCourseAndKeepsTheFlagsItIsGiven)
{
    ASSERT_TRUE(run(script::kOpStartQuest, {kHuntQuest, kVeteran}));
    struct Case {
        uint32_t opcode;
        uint32_t status;
    };
    // One quest goes through the three stages without being started again. Each stage is tested as
    // a bit, since the status may hold several at once.
    for (const Case c : {Case{script::kOpSucceedQuest, campaign::kQuestSucceeded},
                         Case{script::kOpCompleteQuest, campaign::kQuestCompleted},
                         Case{script::kOpConcludeQuest, campaign::kQuestConcluded}}) {
        ASSERT_TRUE(run(c.opcode, {kHuntQuest}));
        EXPECT_NE(quest(kHuntQuest).status & c.status, 0u) << c.opcode;
    }
    ASSERT_TRUE(run(script::kOpStartQuest, {kGuardQuest, kVeteran}));
    ASSERT_TRUE(run(script::kOpFailQuest, {kGuardQuest}));
    EXPECT_NE(quest(kGuardQuest).status & campaign::kQuestFailed, 0u);
    // Cancelling takes the running bit away, and it does so here on a quest that has already
    // failed.
    ASSERT_TRUE(run(script::kOpCancelQuest, {kGuardQuest}));
    EXPECT_EQ(quest(kGuardQuest).status & campaign::kQuestRunning, 0u);

    // The flags are stored as the whole number given.
    ASSERT_TRUE(run(script::kOpSetQuestFlags, {kHuntQuest, 0x46}));
    EXPECT_EQ(quest(kHuntQuest).flags, 0x46u);
    for (const uint32_t opcode : {script::kOpCompleteQuest, script::kOpSucceedQuest, script::kOpFailQuest,
                                  script::kOpCancelQuest, script::kOpConcludeQuest, script::kOpSetQuestFlags}) {
        clear_log();
        // Only the flags operation has a use for the second operand; the 1 is passed to all of
        // them so that one loop can cover them.
        ASSERT_TRUE(run(opcode, {kNoRecord, 1}));
        EXPECT_TRUE(logged("Invalid Quest ID: 99")) << opcode;
    }
}

// Each refresh expands the quest's own texts again, so they follow the
// values their tokens name now.
TEST_F(FactionQuestOperationsTest, AQuestsTextsAreExpandedAfreshOnEveryRefresh)
{
    context().string_registers[1] = "the mill";
    context().registers[2] = 3;
    ASSERT_TRUE(run(script::kOpRefreshQuestTexts, {kGuardQuest}));
    EXPECT_STREQ(quest(kGuardQuest).get_text().c_str(), "Keep the mill safe for 3 days");
    EXPECT_STREQ(quest(kGuardQuest).get_name().c_str(), "Guard the mill");
    // Changing the registers and refreshing again shows that the first refresh left the source
    // texts alone. Had it written the result over them, no tokens would remain and the mill would
    // still be named.
    context().string_registers[1] = "the bridge";
    context().registers[2] = 5;
    ASSERT_TRUE(run(script::kOpRefreshQuestTexts, {kGuardQuest}));
    EXPECT_STREQ(quest(kGuardQuest).get_text().c_str(), "Keep the bridge safe for 5 days");
    EXPECT_STREQ(quest(kGuardQuest).get_name().c_str(), "Guard the bridge");

    // The extra text is expanded when it is set, with the value {s1} has at that moment, the
    // bridge.
    context().string_registers[3] = "Seen near {s1}";
    ASSERT_TRUE(run(script::kOpSetQuestExtraText, {kGuardQuest, 3}));
    EXPECT_STREQ(quest(kGuardQuest).script_text.c_str(), "Seen near the bridge");
    // Register 128 does not exist, so the error is logged and the earlier text is kept.
    ASSERT_TRUE(run(script::kOpSetQuestExtraText, {kGuardQuest, 128}));
    EXPECT_TRUE(logged("Invalid String Register ID: 128"));
    EXPECT_STREQ(quest(kGuardQuest).script_text.c_str(), "Seen near the bridge");
}

// A, B and C as the quest keeps them: the giver, the second value and the
// whole part of the clock reading it was taken at; a new quest's are the
// record's own (0, -1 and 0).
TEST_F(FactionQuestOperationsTest, AQuestsValuesAreItsGiverItsSecondValueAndTheWholePartOfItsTime)
{
    constexpr int64_t kQuestValueUnread = 777;
    // Reads a quest's three values through the script operations instead of from the record. The
    // register is loaded with 777 before each one, so an operation that stores nothing shows up as
    // 777 in the result.
    auto values = [this](int32_t id) {
        std::vector<int64_t> out;
        for (const script::Opcode opcode :
             {script::kOpStoreQuestValueA, script::kOpStoreQuestValueB, script::kOpStoreQuestValueC}) {
            context().registers[10] = kQuestValueUnread;
            EXPECT_TRUE(run(opcode, {test_support::reg(10), id}));
            out.push_back(context().registers[10]);
        }
        return out;
    };
    EXPECT_EQ(values(kGuardQuest), (std::vector<int64_t>{0, -1, 0})) << "a new quest";
    ASSERT_TRUE(run(script::kOpStartQuest, {kHuntQuest, kVeteran}));
    clear_log();
    // The clock reading is not known in advance, so the expected value comes from the record, cut
    // to its whole part just as the operation does it.
    const int64_t taken_at = static_cast<int64_t>(quest(kHuntQuest).progress_value);
    EXPECT_EQ(values(kHuntQuest), (std::vector<int64_t>{kVeteran, -1, taken_at})) << "taken from the veteran";
    struct Case {
        int32_t b;
        float time;
        int64_t c;
    };
    // The fraction is dropped towards zero, not rounded down: 12.75 gives 12, -2.5 gives -2 and
    // 0.999 gives 0. The giver stays 0 in each row because this quest was never started.
    for (const Case& c : {Case{7, 12.75f, 12}, Case{-3, -2.5f, -2}, Case{0, 0.999f, 0}}) {
        game().quests[kGuardQuest].progress_b = c.b;
        game().quests[kGuardQuest].progress_value = c.time;
        EXPECT_EQ(values(kGuardQuest), (std::vector<int64_t>{0, c.b, c.c})) << c.time;
    }
    // Checked before the bad id below is used, as that one does write to the log.
    EXPECT_TRUE(log_lines().empty()) << ::testing::PrintToString(log_lines());
    EXPECT_EQ(values(kNoRecord), (std::vector<int64_t>{kQuestValueUnread, kQuestValueUnread, kQuestValueUnread}));
    EXPECT_TRUE(logged("Invalid Quest ID: 99"));
}

}  // namespace
}  // namespace zyn::operations
