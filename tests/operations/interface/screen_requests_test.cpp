// Screen requests, the conversation panel and the game menu's values
// through the real script machine on the small campaign: each request
// pushes its kind on the Game's pending-screen stack with the troop, party
// or notes page it names, a failed id check pushes nothing, and ending the
// game leaves no Game and opens the main menu by window id.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "campaign/game.h"
#include "config/application_settings.h"
#include "operations/campaign/campaign_scenario_fixture.h"
#include "script/interpreter/opcodes.h"
#include "script/interpreter/script_host.h"
#include "ui/window_stack/window_id.h"
#include "ui/window_stack/window_stack.h"

namespace zyn::operations {
namespace {

constexpr int32_t kNoId = 99;
// A marker put into a field before a run. It differs from the ids used here and from -1, so a
// field that still holds it was not written.
constexpr int32_t kUnset = -5;
// Valid menu ids are 0 to 2, which makes the count itself the first id to be refused.
constexpr int32_t kMenuCount = 3;
constexpr int32_t kNoScreenArgument = -1;

// Sets record counts without loading any records, which is enough for the id checks these
// operations make. The counts, the windows and the starter request belong to the program, so
// TearDown puts them back.
class ScreenRequestsTest : public CampaignScenarioTest {
protected:
    void SetUp() override
    {
        CampaignScenarioTest::SetUp();
        script::ScriptRecordCounts& counts = script::script_record_counts();
        counts.menus = kMenuCount;
        counts.tableau_materials = 2;
        counts.factions = kFactionCount;
        counts.quests = 2;
        counts.info_pages = 2;
    }
    void TearDown() override
    {
        script::ScriptRecordCounts& counts = script::script_record_counts();
        counts.menus = counts.tableau_materials = counts.factions = counts.quests = counts.info_pages = 0;
        ui::window_stack().delete_game_windows();
        // Ending the game with the menu scene on leaves a starter request of mode 5, which this
        // call replaces.
        ui::window_stack().prepare_game_starter(0, ui::window_slot(ui::WindowId::main_menu), 0);
        CampaignScenarioTest::TearDown();
    }
    // Looks the Game up on each call and returns its own stack, so tests can clear it. It can't be
    // used once a script has ended the game.
    static std::vector<campaign::PendingScreen>& requests() { return game().screen_stack; }
    // The requests take at most two operands.
    bool run_with(uint32_t opcode, const std::vector<int64_t>& operands)
    {
        // The operands go to run as a braced list, so each count has its own call. The default
        // branch reads two elements and would ignore a third.
        switch (operands.size()) {
        case 0:
            return run(opcode, {});
        case 1:
            return run(opcode, {operands[0]});
        default:
            return run(opcode, {operands[0], operands[1]});
        }
    }
};

TEST_F(ScreenRequestsTest, EachRequestPushesItsKindWithTheTroopPartyOrPageItNames)
{
    struct Case {
        uint32_t opcode;
        std::vector<int64_t> operands;
        int32_t kind;
        // A case that leaves out the troop or the party expects the marker to remain, which proves
        // that the request did not touch that field.
        int32_t troop = kUnset;  // the request troop after
        int32_t party = kUnset;  // the request party after
    };
    // For the party exchange the first operand selects the kind: 0 gives kind 5 with the main
    // party, 1 gives kind 6 with the party named second. The unchecked troop screen accepts 99, an
    // id that the troop view refuses.
    const Case cases[] = {
        {script::kOpRequestReturnFromMenus, {}, 1},
        {script::kOpRequestTroopView, {kSoldier}, 2, kSoldier},
        {script::kOpRequestTroopTrade, {kBandit}, 3, kBandit},
        {script::kOpRequestTroopInventory, {kVeteran}, 4, kVeteran},
        {script::kOpRequestPartyExchange, {0, 0}, 5, kUnset, kMainParty},
        {script::kOpRequestPartyExchange, {1, kCaravan}, 6, kUnset, kCaravan},
        {script::kOpRequestPartyView, {0}, 7, kUnset, kMainParty},
        {script::kOpRequestPartyView, {kOutlaws}, 7, kUnset, kOutlaws},
        {script::kOpRequestPartyScreen, {kTown}, 8, kUnset, kTown},
        {script::kOpRequestScreenKind9, {}, 9},
        {script::kOpRequestScreenKind10, {}, 10},
        {script::kOpRequestTroopScreenUnchecked, {kNoId}, 11, kNoId},
        {script::kOpRequestScreenKind12, {}, 12},
        {script::kOpRequestBattle, {}, 13},
        {script::kOpRequestTroopMission, {kCompanion}, 14, kCompanion},
        {script::kOpRequestScreenKind17, {}, 17},
        {script::kOpRequestScreenKind19, {}, 19},
        {script::kOpRequestScreenKind20, {}, 20},
    };
    for (const Case& c : cases) {
        requests().clear();
        // Both fields get the marker again, or a value written by the previous case could pass for
        // this one's.
        game().conversation_troop = kUnset;
        game().request_extra = kUnset;
        clear_log();
        EXPECT_TRUE(run_with(c.opcode, c.operands));
        // Must be an ASSERT, because back() on an empty vector is undefined.
        ASSERT_EQ(requests().size(), 1u) << c.opcode;
        EXPECT_EQ(requests().back().kind, c.kind) << c.opcode;
        EXPECT_EQ(requests().back().id, kNoScreenArgument) << c.opcode;
        EXPECT_EQ(game().conversation_troop, c.troop) << c.opcode;
        EXPECT_EQ(game().request_extra, c.party) << c.opcode;
        EXPECT_TRUE(log_lines().empty()) << c.opcode;
    }
}

TEST_F(ScreenRequestsTest, ANotesRequestOpensThePageOfEachKindOfRecord)
{
    // The first number selects the kind of record: 1 troop, 2 faction, 3 party, 4 quest, 5 info
    // page. All five push the same screen kind, 16, and differ in the note kind and entry stored
    // in the Game.
    for (const auto& [kind, id] : {std::pair{1, kCompanion}, std::pair{2, kOutlawFaction}, std::pair{3, kCaravan},
                                   std::pair{4, 1}, std::pair{5, 0}}) {
        requests().clear();
        EXPECT_TRUE(run(script::kOpRequestNotes, {kind, id}));
        ASSERT_EQ(requests().size(), 1u) << kind;
        EXPECT_EQ(requests().back().kind, 16);
        EXPECT_EQ(game().note_kind, kind);
        EXPECT_EQ(game().note_entry, id);
    }
}

TEST_F(ScreenRequestsTest, ARequestNamingNoRecordReportsItAndPushesNothing)
{
    struct Case {
        uint32_t opcode;
        std::vector<int64_t> operands;
        const char* error;  // null: refused without a report
    };
    // Note kinds 0 and 6 lie just outside the range 1 to 5 and are refused without a report, while
    // a bad id within a known kind is logged under that record's name.
    const Case cases[] = {
        {script::kOpRequestTroopView, {kNoId}, "Invalid Troop ID: 99"},
        {script::kOpRequestTroopTrade, {-1}, "Invalid Troop ID: -1"},
        {script::kOpRequestPartyExchange, {0, kNoId}, "Invalid Party ID: 99"},
        {script::kOpRequestPartyView, {kNoId}, "Invalid Party ID: 99"},
        {script::kOpRequestPartyScreen, {kNoId}, "Invalid Party ID: 99"},
        {script::kOpRequestNotes, {1, kNoId}, "Invalid Troop ID: 99"},
        {script::kOpRequestNotes, {2, kNoId}, "Invalid Faction ID: 99"},
        {script::kOpRequestNotes, {3, kNoId}, "Invalid Party ID: 99"},
        {script::kOpRequestNotes, {4, kNoId}, "Invalid Quest ID: 99"},
        {script::kOpRequestNotes, {5, kNoId}, "Invalid Info_page ID: 99"},
        {script::kOpRequestNotes, {6, 0}, nullptr},
        {script::kOpRequestNotes, {0, 0}, nullptr},
        {script::kOpOpenGameMenu, {kMenuCount}, "Invalid Menu ID: 3"},
    };
    for (const Case& c : cases) {
        requests().clear();
        // With the marker still there after the run, a refused notes request is known to have
        // stored no kind before its check failed.
        game().note_kind = kUnset;
        clear_log();
        // A refused request does not stop the script: the run still succeeds.
        EXPECT_TRUE(run_with(c.opcode, c.operands)) << c.opcode;
        EXPECT_TRUE(requests().empty()) << c.opcode;
        EXPECT_EQ(game().note_kind, kUnset) << c.opcode;
        if (c.error)
            EXPECT_TRUE(logged(c.error)) << c.error;
        else
            EXPECT_TRUE(log_lines().empty()) << c.opcode << " " << c.operands[0];
    }
}

TEST_F(ScreenRequestsTest, OpeningAGameMenuMakesItCurrentAndPushesTheMenuRequest)
{
    // The menu's number is kept in window_state, apart from the pushed request, which carries kind
    // 18.
    EXPECT_TRUE(run(script::kOpOpenGameMenu, {2}));
    EXPECT_EQ(game().window_state, 2);
    ASSERT_EQ(requests().size(), 1u);
    EXPECT_EQ(requests().back().kind, 18);

    game().option_disabled = 0;
    EXPECT_TRUE(run(script::kOpDisableMenuItem, {}));
    EXPECT_EQ(game().option_disabled, 1);
}

TEST_F(ScreenRequestsTest, TheConversationPanelTakesItsBarAndLinesAndMarksThemChanged)
{
    EXPECT_TRUE(run(script::kOpSetConversationPanelShown, {1}));
    EXPECT_EQ(game().dialogue_values.show_relation, 1);
    EXPECT_TRUE(run(script::kOpSetConversationPanelShown, {0}));
    EXPECT_EQ(game().dialogue_values.show_relation, 0);
    // The bar's value is stored as given, with no clamping: 150 and -100 both arrive unchanged.
    for (const int64_t bar : {int64_t{150}, int64_t{-100}}) {
        EXPECT_TRUE(run(script::kOpSetConversationPanelBar, {bar}));
        EXPECT_EQ(game().dialogue_values.relation, bar);
    }

    context().registers[1] = 30;
    context().string_registers[2] = "Relation: {reg1}";
    // The operands are the panel line and the string register. {reg1} is filled in when the text
    // is set, so the panel keeps "Relation: 30".
    EXPECT_TRUE(run(script::kOpSetConversationPanelText, {4, 2}));
    EXPECT_STREQ(game().dialogue_texts[4].c_str(), "Relation: 30");
    EXPECT_EQ(game().dialogue_flag, 1);

    // Cleared by hand so that a refused line can be told from an accepted one, which would raise
    // the flag again.
    game().dialogue_flag = 0;
    for (const int64_t line : {int64_t{5}, int64_t{-1}, int64_t{1} << 32})
        EXPECT_TRUE(run(script::kOpSetConversationPanelText, {line, 2}));
    EXPECT_EQ(game().dialogue_flag, 0) << "a line outside 0..4 changes nothing";
    EXPECT_TRUE(run(script::kOpSetConversationPanelText, {0, 128}));
    EXPECT_TRUE(logged("Invalid String Register ID: 128"));
    EXPECT_EQ(game().dialogue_flag, 0);
}

TEST_F(ScreenRequestsTest, TheMenuPictureNeedsACurrentMenuAndATableau)
{
    pos(3).origin = core::Vec4{0.25f, 0.5f, 0.0f, 0.0f};
    // The menu count is the first invalid menu number, so the picture is refused although its
    // tableau, 1, is valid.
    game().window_state = kMenuCount;
    EXPECT_TRUE(run(script::kOpSetMenuTableauPicture, {1, 7, 3}));
    EXPECT_TRUE(logged("Invalid Menu ID: 3"));
    EXPECT_EQ(game().menu_window_values.tableau, -1);

    game().window_state = 1;
    // Now the menu is valid and the tableau is not: with two materials, ids 0 and 1 exist. The -1
    // shows that no picture has been stored so far.
    EXPECT_TRUE(run(script::kOpSetMenuTableauPicture, {2, 7, 3}));
    EXPECT_TRUE(logged("Invalid Tableau ID: 2"));
    EXPECT_EQ(game().menu_window_values.tableau, -1);

    // The operands are the tableau, a value passed on to it and a position register. The point is
    // stored in thousandths, so 0.25 and 0.5 become 250 and 500.
    EXPECT_TRUE(run(script::kOpSetMenuTableauPicture, {1, 7, 3}));
    EXPECT_EQ(game().menu_window_values.tableau, 1);
    EXPECT_EQ(game().menu_window_values.values[0], 7);
    EXPECT_EQ(game().menu_window_values.values[1], 250);
    EXPECT_EQ(game().menu_window_values.values[2], 500);
}

TEST_F(ScreenRequestsTest, EndingTheGameLeavesNoGameAndOpensTheMainMenuOrItsScene)
{
    for (const bool scene : {false, true}) {
        // The first pass ends with no Game, so the second has to install a new one before a script
        // can end it.
        if (!campaign::game())
            install_game();
        config::settings::general.bMainMenuScene = scene;
        // The game menu is put on top first, so finding another window there afterwards is the
        // work of the operation.
        ui::window_stack().switch_to(ui::WindowId::game_menu);
        EXPECT_TRUE(run(script::kOpEndRunningGame, {}));
        EXPECT_EQ(campaign::game(), nullptr);
        ASSERT_FALSE(ui::window_stack().ids().empty());
        if (scene) {
            EXPECT_EQ(ui::window_stack().ids().back(), ui::window_slot(ui::WindowId::game_starter));
            // With the scene on, the main menu comes second: the starter window opens with mode 5
            // and names the main menu as the window to follow.
            EXPECT_EQ(ui::window_stack().game_starter_request().mode, 5);
            EXPECT_EQ(ui::window_stack().game_starter_request().next_window, ui::window_slot(ui::WindowId::main_menu));
        } else {
            EXPECT_EQ(ui::window_stack().ids().back(), ui::window_slot(ui::WindowId::main_menu));
        }
    }
}

}  // namespace
}  // namespace zyn::operations
