// String registers through the base executor on the small campaign: texts
// with their tokens substituted, the names of troops, item kinds, parties,
// factions and quests (non-ASCII ones byte for byte), link tags, group
// names, URL escaping, and the register left as it was when a check fails.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "campaign/game.h"
#include "core/files/text_file_reader.h"
#include "operations/campaign/campaign_scenario_fixture.h"
#include "script/interpreter/opcodes.h"
#include "script/items/item_kind.h"
#include "script/record_fixture.h"
#include "script/records/troop.h"

namespace zyn::operations {
namespace {

constexpr int32_t kQuest = 1;
constexpr int32_t kSword = 1;
const char* const kStringUntouched = "untouched";
// Names with letters outside ASCII, and one with a brace that must stay text.
const char* const kNorseName = "Þórr Ælfsige";
const char* const kTownName = "Łódź {reg1}";

class StringRegistersTest : public CampaignScenarioTest {
protected:
    void SetUp() override
    {
        CampaignScenarioTest::SetUp();
        script::script_record_counts().factions = kFactionCount;
        game().factions[kOutlawFaction].set_name(core::EngineString("Бродяги"));
        game().quests.resize(2);
        game().quests[kQuest].display_name = core::EngineString("Find {s5}");
        script::script_record_counts().quests = 2;
        script::get_troop(kCompanion).set_name(core::EngineString(kNorseName));
        party(kTown).set_name(core::EngineString(kTownName));
        std::string items = "2\n";
        for (const char* id : {"itm_stick", "itm_sword"}) {
            test_support::ItemText item;
            item.id = id;
            item.name = std::string(id + 4);
            item.plural = item.name + "s";
            items += item.text();
        }
        core::TextFileReader reader;
        ASSERT_TRUE(reader.open(m_home.write_file("item_kinds1.txt", items).c_str()));
        script::read_item_kinds(reader, 3);
        script::script_record_counts().item_kinds = script::item_kind_count();
    }
    void TearDown() override
    {
        script::clear_item_kinds();
        auto& counts = script::script_record_counts();
        counts.item_kinds = counts.quests = counts.factions = 0;
        CampaignScenarioTest::TearDown();
    }

    core::EngineString& text(int32_t index) { return context().string_registers[index]; }
    std::string str(int32_t index) { return text(index).c_str(); }
    // Runs the operation into register 0, which starts as kStringUntouched; its text after.
    std::string into_register_0(uint32_t opcode, std::initializer_list<int64_t> operands)
    {
        text(0) = core::EngineString(kStringUntouched);
        EXPECT_TRUE(run(opcode, operands)) << opcode;
        return str(0);
    }
};

TEST_F(StringRegistersTest, NamesAreCopiedAsTheyAreWhateverTheirLetters)
{
    context().registers[1] = 42;
    struct Case {
        uint32_t opcode;
        int64_t id;
        int64_t count;
        const char* name;
    };
    for (const Case c : {
             Case{script::kOpStringFromTroopName, kCompanion, 0, kNorseName},
             Case{script::kOpStringFromTroopName, kBandit, 0, "bandit"},
             Case{script::kOpStringFromTroopPlural, kBandit, 0, "bandits"},
             Case{script::kOpStringFromTroopCount, kBandit, 1, "bandit"},
             Case{script::kOpStringFromTroopCount, kBandit, 2, "bandits"},
             Case{script::kOpStringFromItemName, kSword, 0, "sword"},
             Case{script::kOpStringFromItemPlural, kSword, 0, "swords"},
             Case{script::kOpStringFromItemCount, kSword, 0, "sword"},
             Case{script::kOpStringFromItemCount, kSword, 5, "swords"},
             Case{script::kOpStringFromPartyName, kTown, 0, kTownName},
             Case{script::kOpStringFromFactionName, kOutlawFaction, 0, "Бродяги"},
         })
        EXPECT_EQ(into_register_0(c.opcode, {0, c.id, c.count}), c.name) << c.opcode << " " << c.id;
}

TEST_F(StringRegistersTest, LinkTagsCarryTheIdAndTheNameUntouched)
{
    struct Case {
        uint32_t opcode;
        int64_t id;
        const char* tag;
    };
    for (const Case c : {
             Case{script::kOpTroopLinkString, kCompanion, "<trp=1>Þórr Ælfsige</>"},
             Case{script::kOpPartyLinkString, kTown, "<p=1>Łódź {reg1}</>"},
             Case{script::kOpFactionLinkString, kOutlawFaction, "<fac=2>Бродяги</>"},
             Case{script::kOpQuestLinkString, kQuest, "<qst=1>Find {s5}</>"},
         })
        EXPECT_EQ(into_register_0(c.opcode, {0, c.id}), c.tag) << c.opcode;
}

TEST_F(StringRegistersTest, TextsAndQuestNamesHaveTheirTokensSubstituted)
{
    context().registers[3] = 7;
    text(5) = core::EngineString("the ŝtone");
    text(2) = core::EngineString("{reg3} coins for {s5}");
    EXPECT_EQ(into_register_0(script::kOpStringFromString, {0, 2}), "7 coins for the ŝtone");
    EXPECT_EQ(into_register_0(script::kOpStringFromQuestName, {0, kQuest}), "Find the ŝtone");
    // A register copied onto itself is substituted first.
    text(4) = core::EngineString("{s5} and {reg3}");
    ASSERT_TRUE(run(script::kOpCopyStringRegister, {4, 4}));
    EXPECT_EQ(str(4), "the ŝtone and 7");
}

TEST_F(StringRegistersTest, EmptyClearedGroupsDatesAndEscapes)
{
    text(6) = core::EngineString(" ");
    EXPECT_FALSE(run(script::kOpStringIsEmpty, {6}));
    ASSERT_TRUE(run(script::kOpClearString, {6}));
    EXPECT_TRUE(run(script::kOpStringIsEmpty, {6}));
    game().group_names[8] = core::EngineString("Bogenschützen");
    EXPECT_EQ(into_register_0(script::kOpStringFromGroupName, {0, 8}), "Bogenschützen");
    EXPECT_EQ(into_register_0(script::kOpStringFromGroupName, {0, 9}), kStringUntouched);
    EXPECT_EQ(into_register_0(script::kOpStringFromGroupName, {0, -1}), kStringUntouched);
    EXPECT_EQ(into_register_0(script::kOpStringFromDate, {0, -1}), kStringUntouched);
    text(7) = core::EngineString("a b&c");
    ASSERT_TRUE(run(script::kOpUrlEscapeString, {7}));
    EXPECT_EQ(str(7), core::EngineString("a b&c").url_escape().c_str());
    EXPECT_NE(str(7), "a b&c");
}

TEST_F(StringRegistersTest, AFailedCheckLeavesTheRegisterAndReportsIt)
{
    struct Case {
        uint32_t opcode;
        int64_t id;
        const char* report;
    };
    for (const Case c : {
             Case{script::kOpStringFromTroopName, kTroopCount, "Invalid Troop ID: 6"},
             Case{script::kOpTroopLinkString, -1, "Invalid Troop ID: -1"},
             Case{script::kOpStringFromItemCount, 2, "Invalid Item Kind ID: 2"},
             Case{script::kOpPartyLinkString, 9, "Invalid Party ID: 9"},
             Case{script::kOpStringFromFactionName, 3, "Invalid Faction ID: 3"},
             Case{script::kOpQuestLinkString, 2, "Invalid Quest ID: 2"},
             Case{script::kOpStringFromAgentName, 0, "Invalid Agent ID: 0"},
             Case{script::kOpCopyStringRegister, 128, "Invalid Register ID: 128"},
         }) {
        clear_log();
        EXPECT_EQ(into_register_0(c.opcode, {0, c.id, 2}), kStringUntouched) << c.opcode;
        EXPECT_TRUE(logged(c.report)) << c.report;
    }
    clear_log();
    EXPECT_TRUE(run(script::kOpStringFromTroopName, {128, kPlayer}));
    EXPECT_TRUE(logged("Invalid Register ID: 128"));
    EXPECT_TRUE(run(script::kOpStringIsEmpty, {-1}));
}

}  // namespace
}  // namespace zyn::operations
