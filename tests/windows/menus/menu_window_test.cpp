// The menu window through the real window stack and UI manager: the options
// whose conditions hold (at most sixteen) as buttons stacked from the top of
// an area at least 0.24 high, a clicked or auto-selected option's
// consequences, the hand-over of every pending-screen kind to a window or
// the game flow, and a menu id outside the module's menus closing to the map.

#include "windows/menus/menu_window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "campaign/flow/game_flow.h"
#include "campaign/game.h"
#include "campaign/menus/game_menu.h"
#include "core/files/text_file_reader.h"
#include "mission/objects/mission_object.h"
#include "script/interpreter/script_host.h"
#include "script/loading/module_file_frame.h"
#include "ui/manager/ui_manager.h"
#include "ui/ui_flags.h"
#include "ui/widgets/image_button.h"
#include "ui/widgets/scroll_panel.h"
#include "ui/window_stack/window_stack.h"
#include "windows/battle/pointers/action_target.h"
#include "windows/presentations/presentation_windows_fixture.h"

namespace zyn::windows {

namespace {

constexpr int32_t kMenuTestMap = 6;
constexpr int32_t kMenuTestInventory = 7;
constexpr int32_t kMenuTestParty = 8;
constexpr int32_t kMenuTestMenu = 18;
constexpr int32_t kMenuTestNotes = 21;
constexpr int32_t kMenuTestPresentation = 22;
constexpr int32_t kMenuTestFlow = ui::kNextWindowByGameFlow;
constexpr uint32_t kMenuTestLowRequest = 0x2;  // a request the flow serves by opening the menu again

struct MenuOptionSource {
    // Borrowed pointer: the string behind it has to live until read_menu has copied it into the
    // file text.
    const char* id;
    bool offered;
    int32_t trace = 0;  // the consequences trace this value when it is not 0
};

// Lays out one option in file order: id, conditions block, text, consequences block, door text.
// For {"mno_first", true, 2} that is the id, a block that succeeds, "mno_first_text", a block
// tracing 2 and a lone "." as the door text.
std::string option_text(const MenuOptionSource& option)
{
    const std::string conditions = script::block_text({{option.offered ? script::kTestSucceed : script::kTestFail}});
    const std::string consequences = option.trace != 0 ? script::block_text({{script::kTestTrace, {option.trace}}})
                                                       : script::block_text({});
    return std::string(option.id) + "\n" + conditions + option.id + "_text\n" + consequences + ".\n";
}

class MenuWindowTest : public PresentationWindowsTest {
protected:
    void SetUp() override
    {
        PresentationWindowsTest::SetUp();
        ui::window_stack().register_window(ui::WindowId::game_menu, std::make_unique<MenuWindow>());
    }
    // The parsed menus are not part of the window stack or the fixture, so they are cleared
    // separately to keep them from reaching the next test.
    void TearDown() override
    {
        PresentationWindowsTest::TearDown();
        campaign::clear_game_menus();
    }
    // One menu "mnu_test" with these options and flags, and a second without options.
    void read_menu(const std::vector<MenuOptionSource>& options, uint32_t flags = 0)
    {
        // A menu's line holds its id, flags and text; its operations block follows, and then the
        // option count that tells the reader how many options to expect. The 2 before it counts
        // both menus.
        std::string text = "menusfile version 1\n2\nmnu_test " + std::to_string(flags) + " The_test_menu. none\n" +
                           script::block_text({}) + std::to_string(options.size()) + "\n";
        for (const MenuOptionSource& option : options)
            text += option_text(option);
        // This menu gets id 1. It gives a script another menu to jump to, recognisable by its zero
        // options, and makes 2 the first id outside the list.
        text += "mnu_other 0 Other. none\n" + script::block_text({}) + "0\n";
        core::TextFileReader reader;
        open_text(reader, text);
        // The version line has to be consumed first, because read_game_menus starts at the menu
        // count.
        script::read_file_header(reader);
        ASSERT_EQ(campaign::read_game_menus(reader), 2);
    }
    MenuWindow& open_menu(int32_t menu = 0, int32_t next_window = kMenuTestMap)
    {
        // The window finds its menu through window_state while opening, so both this and
        // next_window are set before the switch. next_window also decides who serves a pending
        // screen: the game flow for kMenuTestFlow, the window itself for the map.
        campaign::game()->window_state = menu;
        MenuWindow& menu_window = window();
        menu_window.next_window = next_window;
        harness.switch_to(ui::WindowId::game_menu);
        return menu_window;
    }
    static MenuWindow& window()
    {
        // The cast to a reference throws std::bad_cast if another window type sits in the slot, so
        // a wrong registration cannot go unnoticed.
        return dynamic_cast<MenuWindow&>(*ui::window_stack().window(ui::WindowId::game_menu));
    }
    static std::vector<std::string> shown_button_texts()
    {
        std::vector<std::string> texts;
        for (const ui::ImageButton* button : window().option_buttons) {
            // A slot may be empty or hold a hidden button; neither counts as shown.
            if (button && (button->state & ui::Widget::kHiddenState) == 0)
                texts.emplace_back(button->text.c_str());
        }
        return texts;
    }
    // The stack's last id is the window on top; -1 for an empty stack equals none of the expected
    // window ids.
    static int32_t top_window() { return ui::window_stack().ids().empty() ? -1 : ui::window_stack().ids().back(); }
};

TEST_F(MenuWindowTest, AMenuWithTwentyOfferedOptionsShowsTheFirstSixteen)
{
    std::vector<MenuOptionSource> options;
    std::vector<std::string> expected;
    // Of 22 options, 3 and 7 fail, which leaves 20 offered. The first sixteen of those are 0 to 2,
    // 4 to 6 and 8 to 17.
    for (int32_t i = 0; i < 22; ++i) {
        const bool offered = i != 3 && i != 7;
        options.push_back({nullptr, offered});
        // The reader turns underscores into spaces, so "mno_4_text" in the file is expected as
        // "mno 4 text" on the button.
        if (offered && expected.size() < 16)
            expected.push_back("mno " + std::to_string(i) + " text");
    }
    std::vector<std::string> ids;
    for (int32_t i = 0; i < 22; ++i)
        ids.push_back("mno_" + std::to_string(i));
    // The pointers are taken only once ids is complete: a push_back that reallocates moves the
    // strings and could leave earlier c_str() results dangling.
    for (size_t i = 0; i < options.size(); ++i)
        options[i].id = ids[i].c_str();
    read_menu(options);
    MenuWindow& menu = open_menu();
    EXPECT_EQ(menu.shown_count, 16);
    EXPECT_EQ(shown_button_texts(), expected);
    // shown_items maps a button's position to the option's index in the menu. Up to position 2
    // they agree; skipping 3 shifts them by one, and skipping 7 by another, so position 15 holds
    // option 17.
    EXPECT_EQ(menu.shown_items[2], 2);
    EXPECT_EQ(menu.shown_items[3], 4) << "the option whose conditions failed is left out";
    EXPECT_EQ(menu.shown_items[15], 17);
    EXPECT_EQ(std::string(campaign::game()->menu_window_text.c_str()), "The test menu.");
}

TEST_F(MenuWindowTest, TheOptionsAreaIsAtLeastSixLinesHighAndTheButtonsStackFromItsTop)
{
    struct Case {
        int32_t offered;
        float height;
    };
    // A line is 0.04 high. Two options need only 0.08 and are raised to the minimum 0.24, six fill
    // it exactly, and eight exceed it with 8 * 0.04 = 0.32.
    const Case cases[] = {{2, 0.24f}, {6, 0.24f}, {8, 0.32f}};
    for (const Case& c : cases) {
        std::vector<std::string> ids;
        for (int32_t i = 0; i < c.offered; ++i)
            ids.push_back("mno_" + std::to_string(i));
        std::vector<MenuOptionSource> options;
        for (const std::string& id : ids)
            options.push_back({id.c_str(), true});
        read_menu(options);
        MenuWindow& menu = open_menu();
        ASSERT_NE(menu.options_panel, nullptr);
        EXPECT_FLOAT_EQ(menu.options_panel->content->extent_max.y, c.height) << c.offered;
        const ui::ImageButton& first = *menu.option_buttons[0];
        const ui::ImageButton& last = *menu.option_buttons[static_cast<size_t>(c.offered - 1)];
        // Positions grow upwards, so the first button sits one line below the top edge: at 0.20 in
        // an area 0.24 high. With two options the last is at 0.16 and the spare room stays at the
        // bottom; with eight it reaches 0.
        EXPECT_NEAR(first.position.y - menu.options_panel->content->position.y, c.height - 0.04f, 1e-5f) << c.offered;
        EXPECT_NEAR(first.position.y - last.position.y, 0.04f * static_cast<float>(c.offered - 1), 1e-5f) << c.offered;
        EXPECT_NEAR(first.extent_max.x, 0.64f, 1e-6f) << "game_menu_width missing: 0.65 less 0.01";
        // Leaving for the map makes the next round's open_menu a fresh opening, which builds the
        // buttons for the newly read options.
        harness.switch_to(ui::WindowId::campaign_map);
    }
}

TEST_F(MenuWindowTest, AClickedOptionRunsItsConsequencesAndAnAutoSelectingMenuChoosesItsFirstAtOnce)
{
    // The hidden option comes first and has its own trace value, so mistaking a button's position
    // for an option index would run the wrong consequences and show up as a different number.
    read_menu({{"mno_hidden", false, 1}, {"mno_first", true, 2}, {"mno_second", true, 3}});
    MenuWindow& menu = open_menu();
    // Button 1 belongs to mno_second, the third option, since the hidden one takes no button.
    const ui::ImageButton& second = *menu.option_buttons[1];
    harness.click(
        core::Vec2(second.position.x + second.extent_max.x / 2.0f, second.position.y + second.extent_max.y / 2.0f));
    EXPECT_EQ(m_executor.trace, std::vector<int64_t>{3});

    // Two buttons activated in one frame: the later one on the screen is chosen.
    m_executor.trace.clear();
    open_menu();
    menu.option_buttons[0]->raise_event(ui::kEventActivated);
    menu.option_buttons[1]->raise_event(ui::kEventActivated);
    // Both events are already raised when this single update runs, so the window meets them
    // together. The trace must hold 3 alone: one option is chosen, not both in turn.
    ui::window_stack().update_top_window(0.05f);
    EXPECT_EQ(m_executor.trace, std::vector<int64_t>{3});

    m_executor.trace.clear();
    read_menu({{"mno_hidden", false, 1}, {"mno_first", true, 2}, {"mno_second", true, 3}}, campaign::kMenuAutoSelect);
    open_menu();
    EXPECT_TRUE(shown_button_texts().empty()) << "an auto-selecting menu shows no buttons";
    // The choice is checked after one frame with no input. It skips the hidden option and takes
    // the first whose conditions hold, hence 2 and not 1.
    harness.frame(0.05f);
    EXPECT_EQ(m_executor.trace, std::vector<int64_t>{2});
}

TEST_F(MenuWindowTest, EveryPendingScreenKindIsHandedOverToItsWindowOrTheGameFlow)
{
    struct Case {
        const char* what;
        int32_t kind;
        int32_t next_window;
        int32_t top;                   // the window on top afterwards
        // Windows opened on the menu's behalf record kMenuTestMenu as their last value, while the
        // map records 0.
        std::vector<Opening> opened;   // what the stand-in windows saw
        uint32_t requests_after;       // with kMenuTestLowRequest pending before when the flow decides
        // Kinds 3 and 4 stay on the stack while the inventory is open. Kind 9 stays when the menu
        // was opened from the map but is removed when the flow decides.
        std::vector<int32_t> pending;  // the stack afterwards
    };
    // Troop, party and argument differ from one another, so a value handed to the wrong field
    // fails the comparison.
    constexpr int32_t kTroop = 9;
    constexpr int32_t kParty = 4;
    constexpr int32_t kArgument = 3;
    const Case cases[] = {
        {"1, the flow decides: a menu result", 1, kMenuTestFlow, kMenuTestMenu, {}, campaign::kRequestAfterBattle, {}},
        {"1, opened from the map", 1, kMenuTestMap, kMenuTestMap, {{kMenuTestMap, 0, 0, 0}}, 0, {}},
        {"2, the inventory request", 2, kMenuTestFlow, kMenuTestMenu, {}, campaign::kRequestInventory, {}},
        {"3, trading", 3, kMenuTestMap, kMenuTestInventory, {{kMenuTestInventory, 4, kTroop, kMenuTestMenu}}, 0, {3}},
        {"4, looking", 4, kMenuTestMap, kMenuTestInventory, {{kMenuTestInventory, 2, kTroop, kMenuTestMenu}}, 0, {4}},
        {"5, a party exchange", 5, kMenuTestMap, kMenuTestParty, {{kMenuTestParty, 1, 0, kMenuTestMenu}}, 0, {}},
        {"6, its second mode", 6, kMenuTestMap, kMenuTestParty, {{kMenuTestParty, 6, 0, kMenuTestMenu}}, 0, {}},
        {"7, a party view", 7, kMenuTestMap, kMenuTestParty, {{kMenuTestParty, 7, 0, kMenuTestMenu}}, 0, {}},
        {"8, the party request", 8, kMenuTestFlow, kMenuTestMenu, {}, campaign::kRequestPartyWindow, {}},
        {"9, not the menu's, the flow decides", 9, kMenuTestFlow, kMenuTestMenu, {}, 0, {}},
        {"9, not the menu's", 9, kMenuTestMap, kMenuTestMenu, {}, 0, {9}},
        {"13, a battle", 13, kMenuTestFlow, kMenuTestMenu, {}, campaign::kRequestBattle, {}},
        {"14, a conversation mission", 14, kMenuTestFlow, kMenuTestMenu, {}, campaign::kRequestConversationMission, {}},
        {"15, the flow decides", 15, kMenuTestFlow, kMenuTestMenu, {}, campaign::kRequestPresentation, {}},
        {"15, a presentation",
         15,
         kMenuTestMap,
         kMenuTestPresentation,
         {{kMenuTestPresentation, kArgument, 0, kMenuTestMenu}},
         0,
         {}},
        {"16, the flow decides", 16, kMenuTestFlow, kMenuTestMenu, {}, campaign::kRequestNotes, {}},
        {"16, the notes", 16, kMenuTestMap, kMenuTestNotes, {{kMenuTestNotes, 0, 0, kMenuTestMenu}}, 0, {}},
        {"17, the map after the battle",
         17,
         kMenuTestMap,
         kMenuTestMap,
         {{kMenuTestMap, 0, 0, 0}},
         campaign::kRequestMap,
         {}},
        {"18, the flow decides", 18, kMenuTestFlow, kMenuTestMenu, {}, 0, {}},
        {"18, another menu", 18, kMenuTestMap, kMenuTestMenu, {}, 0, {}},
    };
    read_menu({{"mno_only", true}});
    ui::window_stack().register_window(ui::WindowId::presentation, std::make_unique<StandInWindow>(22, openings));
    for (const Case& c : cases) {
        open_menu(0, c.next_window);
        campaign::Game& game = *campaign::game();
        game.conversation_troop = kTroop;
        game.request_extra = kParty;
        // Starts non-zero so that the reset to 0 expected for kind 18 can be seen.
        game.request_value = 5;
        // Set after menu 0 has opened, as a script jumping to another menu would do: for kind 18
        // the frame below finds id 1 here and opens the menu without options.
        game.window_state = c.kind == 18 ? 1 : 0;
        game.push_pending_screen(c.kind, kArgument);
        campaign::GameFlow& flow = campaign::game_flow();
        // The low request has to be gone afterwards, even for kinds 9 and 18, which put no request
        // of their own in its place; otherwise the flow would open the menu again.
        flow.requests = c.next_window == kMenuTestFlow ? kMenuTestLowRequest : 0;
        flow.after_battle_pending = 1;
        // Drops what open_menu recorded, leaving only the openings caused by the frame.
        openings.clear();
        harness.frame(0.05f);
        EXPECT_EQ(top_window(), c.top) << c.what;
        EXPECT_EQ(openings, c.opened) << c.what;
        EXPECT_EQ(flow.requests, c.requests_after) << c.what;
        EXPECT_EQ(pending_kinds(), c.pending) << c.what;
        if (c.kind >= 5 && c.kind <= 7) {
            EXPECT_EQ(ui::window_stack().window(ui::WindowId::party)->second_subject, kParty) << c.what;
        }
        // With the flow deciding, the presentation does not open yet, but its mode must already
        // hold the argument for when the flow opens it.
        if (c.kind == 15 && c.next_window == kMenuTestFlow) {
            EXPECT_EQ(ui::window_stack().window(ui::WindowId::presentation)->mode, kArgument) << c.what;
        }
        if (c.kind == 18) {
            EXPECT_EQ(game.request_value, 0) << c.what;
            EXPECT_EQ(window().shown_count, 0) << c.what << ": the other menu opened";
        }
        // Going to the map directly clears the after-battle mark for both kinds; a menu result
        // left to the flow keeps it at 1.
        if (c.kind == 1 || c.kind == 17) {
            EXPECT_EQ(flow.after_battle_pending, c.next_window == kMenuTestFlow ? 1 : 0) << c.what;
        }
        // Kinds 3, 4 and 9 can leave an entry behind, and the windows handed over to keep a
        // next_window, so both are cleared before the next case. The loop dereferences each slot,
        // which requires a registered window for every id.
        game.screen_stack.clear();
        flow.requests = 0;
        harness.switch_to(ui::WindowId::campaign_map);
        for (int32_t id = 0; id < ui::kWindowIdCount; ++id)
            ui::window_stack().window(id)->next_window = 0;
    }
}

// A menu's scripts may end the running game, which opens the main menu at
// once (as the operation that ends it does): the menu window, opened or
// updated, touches nothing of the game that is gone.
TEST_F(MenuWindowTest, AMenuWhoseScriptsEndTheGameLeavesTheMainMenuOpen)
{
    struct Case {
        const char* what;
        bool in_operations;  // else in the consequences of its one option, clicked
    };
    const Case cases[] = {
        {"the menu's operations, when it opens", true},
        {"its option's consequences, when it is chosen", false},
    };
    constexpr int32_t kMainMenu = 4;
    // Runs from inside the menu window's own opening or update, so control returns to that window
    // after its game has been destroyed and another window is on top.
    m_executor.call = [] {
        ui::window_stack().reset_windows();
        campaign::game_holder().destroy_game();
        ui::window_stack().switch_to(ui::WindowId::main_menu);
    };
    const std::string ends = script::block_text({{script::kTestCall}});
    for (const Case& c : cases) {
        // The previous case destroyed the game, and open_menu writes to it, so a new one is
        // needed.
        if (!campaign::game())
            campaign::set_game(std::make_unique<campaign::Game>());
        // The ending block goes either into the menu's operations or into the option's
        // consequences, with an empty block in the other place. The option's conditions block is
        // empty too, which counts as fulfilled, so its button is there to click.
        const std::string text = "menusfile version 1\n1\nmnu_over 0 Over. none\n" +
                                 (c.in_operations ? ends : script::block_text({})) + "1\nmno_back\n" +
                                 script::block_text({}) + "Back.\n" +
                                 (c.in_operations ? script::block_text({}) : ends) + ".\n";
        core::TextFileReader reader;
        open_text(reader, text);
        script::read_file_header(reader);
        ASSERT_EQ(campaign::read_game_menus(reader), 1) << c.what;
        // Cleared before opening, because in the first case the main menu already opens during
        // open_menu.
        openings.clear();
        open_menu(0, kMenuTestFlow);
        if (!c.in_operations) {
            // Opening alone must not end the game here; only the click may.
            ASSERT_NE(campaign::game(), nullptr) << c.what;
            const ui::ImageButton& back = *window().option_buttons[0];
            harness.click(
                core::Vec2(back.position.x + back.extent_max.x / 2.0f, back.position.y + back.extent_max.y / 2.0f));
        }
        EXPECT_EQ(campaign::game(), nullptr) << c.what;
        EXPECT_EQ(top_window(), kMainMenu) << c.what;
        EXPECT_EQ(openings, (std::vector<Opening>{{kMainMenu, 0, 0, 0}})) << c.what;
        // One more frame shows that nothing left over from the menu replaces the main menu later.
        harness.frame(0.05f);
        EXPECT_EQ(top_window(), kMainMenu) << c.what << ": the main menu stays";
    }
}

TEST_F(MenuWindowTest, AMenuIdOutsideTheModulesMenusClosesToTheMapWithAMessage)
{
    read_menu({{"mno_only", true}});
    // read_menu defines ids 0 and 1, so these are the nearest ids on either side of the valid
    // range.
    for (const int32_t bad : {-1, 2}) {
        open_menu(bad);
        EXPECT_EQ(window().menu_root, nullptr) << bad;
        openings.clear();
        // The bad id builds no widgets on opening; the move to the map is looked for in the
        // following frame, after openings has been emptied.
        harness.frame(0.05f);
        EXPECT_EQ(top_window(), kMenuTestMap) << bad;
        EXPECT_EQ(openings, (std::vector<Opening>{{kMenuTestMap, 0, 0, 0}})) << bad;
        const std::string wanted = "The game menu " + std::to_string(bad) + " does not exist; back to the map.";
        bool logged = false;
        for (const std::string& line : log_lines())
            logged = logged || line.find(wanted) != std::string::npos;
        EXPECT_TRUE(logged) << bad;
    }
}

// A scene's door stands for an option of the current game menu: its second
// variation value names the option, and there is none without a current
// menu past the first or with a value outside the menu's options.
TEST_F(MenuWindowTest, APassageStandsForTheCurrentMenusOptionItsSecondVariationNames)
{
    // Menu 0 has no options and menu 1 has two, each ending with its door text, the field the
    // passage is checked against.
    const std::string doors = "menusfile version 1\n2\nmnu_start 0 Start. none\n" + script::block_text({}) +
                              "0\nmnu_town 0 Town. none\n" + script::block_text({}) + "2\n" + "town_hall\n" +
                              script::block_text({}) + "Hall\n" + script::block_text({}) +
                              "Door_to_the_hall\ntown_gate\n" + script::block_text({}) + "Gate\n" +
                              script::block_text({}) + "Door_to_the_gate\n";
    core::TextFileReader reader;
    open_text(reader, doors);
    script::read_file_header(reader);
    ASSERT_EQ(campaign::read_game_menus(reader), 2);
    mission::MissionObject passage;
    passage.type = mission::kObjectPassage;
    struct PassageCase {
        int32_t menu;
        int32_t option;
        const char* door;  // null: no passage
    };
    // In menu 1, values 0 and 1 name its two options, while 2 is one past the end and -1 lies
    // below the start. The last two cases have no menu past the first, so even value 0 finds
    // nothing.
    for (const PassageCase& c :
         {PassageCase{1, 1, "Door to the gate"}, PassageCase{1, 0, "Door to the hall"}, PassageCase{1, 2, nullptr},
          PassageCase{1, -1, nullptr}, PassageCase{0, 0, nullptr}, PassageCase{-1, 0, nullptr}}) {
        campaign::game()->window_state = c.menu;
        passage.second_value = c.option;
        const campaign::GameMenuItem* item = passage_menu_item(passage);
        if (c.door == nullptr) {
            EXPECT_EQ(item, nullptr) << c.menu << " " << c.option;
            continue;
        }
        ASSERT_NE(item, nullptr) << c.menu << " " << c.option;
        EXPECT_EQ(std::string(item->get_door_text().c_str()), c.door);
    }
}

}  // namespace
}  // namespace zyn::windows
