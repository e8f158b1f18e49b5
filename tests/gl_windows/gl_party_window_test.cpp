// The party and group windows drawn by the renderer on the OpenGL device
// (EGL offscreen) through the real window stack, with the Sample's troops,
// layout variables and languages and one-colour quads for the meshes: the
// player's party with its skills and a selected stack, an exchange with a
// second party after a member was given, and the group window over the
// party window after a click on one of its drawn rows. Each frame is saved
// as a PNG in the test's game folder, and also into the folder
// ZYN2_UI_PICTURES names when it is set, to look at.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "campaign/flow/game_flow.h"
#include "campaign/game.h"
#include "campaign/menus/game_menu.h"
#include "config/game_variables.h"
#include "core/files/key_value_text.h"
#include "core/text/language_table.h"
#include "gl_ui/gl_ui_fixture.h"
#include "gl_windows/gl_window_pixels.h"
#include "gl_windows/gl_sample_screen_data.h"
#include "graphics/graphics_manager.h"
#include "input/input_state.h"
#include "operations/base_operation_executor.h"
#include "platform/input/input_queue.h"
#include "script/loading/module_record_files.h"
#include "script/records/troop.h"
#include "ui/manager/ui_manager.h"
#include "ui/widget_container.h"
#include "ui/widgets/image_button.h"
#include "ui/widgets/list_box.h"
#include "ui/window_stack/window_stack.h"
#include "script/interpreter/script_host.h"
#include "windows/dialogs/message_window.h"
#include "windows/menus/menu_window.h"
#include "windows/party/group_window.h"
#include "windows/party/party_window.h"

namespace zyn::windows {

namespace {

// Plays the party screens as a user would: the tests fill parties with stacks, open a window,
// click the centres of its widgets and then compare the parties' stacks, the widgets' texts and
// the drawn pixels. SetUp builds the shared state in order, with layout, texts and troops before
// the game, and the game before the windows; TearDown takes it down again. Rows are looked up
// after a frame has been drawn, and again after a click that adds one.
constexpr uint32_t kPartyScreenWidth = 800;
constexpr uint32_t kPartyScreenHeight = 600;
// This and the row colour are the plain surfaces the pixel checks compare with; whatever differs
// from them inside a widget's rectangle counts as drawn content.
constexpr uint32_t kPartyBackground = 0xFF30281E;
constexpr uint32_t kPartyRowColour = 0xFF4A4030;
constexpr float kPartyFrameSeconds = 0.02f;
// These numbers index the troops loaded from the Sample's troops.txt, so a change in that file's
// order changes who the tests put into the parties.
constexpr int32_t kPartyCaptain = 0;
constexpr int32_t kPartySpearman = 1;
constexpr int32_t kPartyArcher = 3;
constexpr int32_t kPartyBandit = 5;
constexpr int32_t kPartyInfantry = 2;
constexpr int32_t kPartyCavalry = 4;
constexpr int32_t kPartyCaravanMaster = 7;
constexpr int32_t kPartyWestmarch = 3;  // its place in the Sample's parties.txt
constexpr int32_t kPartyKeyLeftShift = 0x2A;
constexpr int32_t kPartyKeyLeftCtrl = 0x1D;

// Width and height are in UI space, 1.0 by 0.75 for the screen. A pressed mesh has its own colour,
// so a button's state shows in the saved pictures.
constexpr ui::UiQuad kPartyUiQuads[] = {
    {"party_window_b", 1.0f, 0.75f, kPartyBackground},
    {"party_member_button", 0.648f, 0.072f, kPartyRowColour},
    {"party_member_button_pressed", 0.648f, 0.072f, 0xFF806030},
    {"short_button", 0.216f, 0.072f, 0xFF5A4A30},
    {"short_button_down", 0.216f, 0.072f, 0xFF302818},
    {"medium_button", 0.2664f, 0.072f, 0xFF5A4A30},
    {"medium_button_down", 0.2664f, 0.072f, 0xFF302818},
    {"longer_button", 0.6984f, 0.072f, 0xFF4A5A30},
    {"longer_button_down", 0.6984f, 0.072f, 0xFF283018},
    {"message_window", 1.0f, 1.0f, 0xFF8A7048},
    {"button_drop_child", 0.2265f, 0.029f, 0xFF5A4A30},
    {"button_drop_child_clicked", 0.2265f, 0.029f, 0xFF806030},
    {"button_drop_child_hl", 0.2265f, 0.029f, 0xFF6A5A40},
    {"track", 0.01f, 0.01f, 0xFF606060},
};

class GlPartyWindowTest : public ui::GlUiTest {
protected:
    GlPartyWindowTest()
    {
        screen_width = kPartyScreenWidth;
        screen_height = kPartyScreenHeight;
    }
    void SetUp() override
    {
        GlUiTest::SetUp();
        // Returns before any shared object is touched when the base could not start; TearDown
        // makes the matching check for a skip.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(m_sample_screen.load(source_game_folder()));
        const std::string sample = source_game_folder() + "/Modules/Sample/";
        const std::string description = ui::ui_quads_description(kPartyUiQuads);
        load_meshes_for_drawing(description.c_str(), "party_window_test_ui.brf");
        draw_as_the_game_does();
        platform::main_window_input().clear();
        input::input_state().init(platform::main_window_input());
        script::load_troops_file(core::EngineString(sample.c_str()), core::EngineString("troops.txt"));
        campaign::set_game(std::make_unique<campaign::Game>());
        campaign::Game& game = *campaign::game();
        // The first two parties get the ids 0 and 1, which the recruiting test counts on when it
        // creates the parties after them.
        game.main_party = game.parties.create_party();
        game.second_party = game.parties.create_party();
        game.player_troop = kPartyCaptain;
        // The text keys count from 1 and the array from 0, so group_names[2] comes from
        // ui_group_3. The lookup needs the language loaded by m_sample_screen above.
        for (int32_t i = 0; i < campaign::kGroupNameCount; ++i)
            game.group_names[static_cast<size_t>(i)] = core::localize(core::EngineString::format("ui_group_%d", i + 1));
        // Hands out a pointer to a member of this fixture, which is why TearDown sets it back to
        // null before the fixture is destroyed.
        script::set_operation_executor(&m_executor);
        ui::WindowStack& stack = ui::window_stack();
        // The menu window is registered as well because open() names its slot as the place to go
        // after the party window.
        stack.register_window(ui::WindowId::game_menu, std::make_unique<MenuWindow>());
        stack.register_window(ui::WindowId::message, std::make_unique<MessageWindow>());
        stack.register_window(ui::WindowId::party, std::make_unique<PartyWindow>());
        stack.register_window(ui::WindowId::group, std::make_unique<GroupWindow>());
    }
    void TearDown() override
    {
        if (!IsSkipped()) {
            ui::WindowStack& stack = ui::window_stack();
            // Windows leave the stack first, then they are deleted, and the game, menus and troops
            // they show are cleared after that.
            while (!stack.ids().empty())
                stack.pop();
            stack.delete_game_windows();
            ui::ui_manager().reset();
            input::input_state().release_devices();
            platform::main_window_input().clear();
            campaign::set_game(nullptr);
            campaign::clear_game_menus();
            campaign::game_flow().reset();
            script::set_operation_executor(nullptr);
            script::clear_troops();
            m_sample_screen.restore();
        }
        GlUiTest::TearDown();
    }

    // Writes the stacks by index, so room for them is reserved first. A failed assertion here
    // leaves this helper and not the test that called it.
    static void fill(int32_t party_id, const std::vector<campaign::PartyStack>& stacks)
    {
        campaign::Party& party = *campaign::game()->get_party(party_id);
        ASSERT_TRUE(party.reserve_stacks(static_cast<int32_t>(stacks.size())));
        for (size_t i = 0; i < stacks.size(); ++i)
            party.stacks[i] = stacks[i];
    }
    std::vector<uint32_t> frame(const char* picture)
    {
        ui::ui_manager().update(kPartyFrameSeconds);
        input::input_state().poll(kPartyFrameSeconds);
        ui::window_stack().update_top_window(kPartyFrameSeconds);
        return draw_ui_picture(picture);
    }
    // Clicks the centre of the widget's rectangle in three frames: move, press, release. The point
    // is worked out before the first of them and the widget is not read again, so the click may
    // rebuild it.
    void click(const ui::Widget& widget, const char* picture)
    {
        const core::Vec2 point = widget.position + (widget.extent_min + widget.extent_max) * 0.5f;
        graphics::ScreenState& screen = graphics::graphics_manager().screen;
        screen.cursor_x = static_cast<int32_t>(point.x * kPartyScreenWidth);
        // Turns the upward UI y into a row counted from the top. A 0.216 by 0.072 button at (0.1,
        // 0.2), with its extent starting at zero, has its centre at (0.208, 0.236), which gives
        // column 166 and row 411.
        screen.cursor_y = static_cast<int32_t>((1.0f - point.y / 0.75f) * kPartyScreenHeight);
        frame(picture);
        platform::main_window_input().push_mouse_button(0, true);
        frame(picture);
        platform::main_window_input().push_mouse_button(0, false);
        frame(picture);
    }
    // The key goes down one frame before the click and comes up one frame after it, so it is held
    // for both the press and the release of the button.
    void click_holding(int32_t key, const ui::Widget& widget, const char* picture)
    {
        platform::main_window_input().push_key(key, true);
        frame(picture);
        click(widget, picture);
        platform::main_window_input().push_key(key, false);
        frame(picture);
    }
    // Gives troop first and count second, the reverse of the order in the braces passed to fill,
    // and keeps the stacks in party order so that comparisons also check where a new stack landed.
    static std::vector<std::pair<int32_t, int32_t>> stacks_of(int32_t party_id)
    {
        std::vector<std::pair<int32_t, int32_t>> out;
        const campaign::Party& party = *campaign::game()->get_party(party_id);
        for (int32_t i = 0; i < party.stack_count; ++i)
            out.emplace_back(party.get_stack(i).troop, party.get_stack(i).count);
        return out;
    }
    // Mode and next window are set before the switch, so the window already has them when it
    // opens. The one registered window is reused, which is why a reference to it stays good across
    // calls.
    static PartyWindow& open(int32_t mode)
    {
        PartyWindow& window = *dynamic_cast<PartyWindow*>(ui::window_stack().window(ui::WindowId::party));
        window.mode = mode;
        window.next_window = ui::window_slot(ui::WindowId::game_menu);
        ui::window_stack().switch_to(ui::WindowId::party);
        return window;
    }
    static uint32_t pixel(const std::vector<uint32_t>& pixels, core::Vec2 at)
    {
        return test_support::ui_pixel(pixels, kPartyScreenWidth, kPartyScreenHeight, at);
    }
    static int pixels_unlike(const std::vector<uint32_t>& pixels, const ui::Widget& widget, uint32_t color)
    {
        return test_support::ui_pixels_unlike(pixels, kPartyScreenWidth, kPartyScreenHeight, widget, color);
    }

private:
    // Must live as long as it is the registered script executor, from SetUp until TearDown clears
    // the pointer.
    operations::BaseOperationExecutor m_executor;
    test_support::SampleScreenData m_sample_screen;
};

TEST_F(GlPartyWindowTest, ThePlayersPartyShowsItsRowsSkillsAndTheSelectedStack)
{
    script::get_troop(kPartyCaptain).gold = 320;
    script::get_troop(kPartyCaptain).hit_points = 40.0f;
    // In each stack the count comes first and the troop second. The spearmen's 3 is what makes 12
    // men read as 9/12 in the row's text below.
    fill(campaign::game()->main_party, {{1, kPartyCaptain, 0, 0, 0, 0, 0.0f},
                                        {12, kPartySpearman, 0, 0, 3, 2, 0.0f},
                                        {4, kPartyArcher, 0, 0, 0, 0, 0.0f},
                                        {3, kPartyBandit, campaign::kPrisonerStack, 0, 0, 0, 0.0f}});
    PartyWindow& window = open(kPartyModeView);
    frame("party_view");
    // The arguments choose side 0, the player's party, and index 1, the stack after the captain.
    // The reference is read again after the click, so it relies on selection keeping the same
    // button.
    const ui::ImageButton& spearmen = *window.row_button(0, 0, 1);
    EXPECT_EQ(std::string(spearmen.text.c_str()), "Militia Spearman (9/12) +");
    click(spearmen, "party_view_selected");
    const std::vector<uint32_t> shown = frame("party_view_selected");
    EXPECT_EQ(spearmen.get_int_value(), 1);
    // With no second party in this mode the release button disbands; in the recruiting test the
    // same button reads Take.
    EXPECT_EQ(std::string(window.release_button->text.c_str()), "Disband");
    EXPECT_GT(pixels_unlike(shown, spearmen, kPartyRowColour), 30) << "the row's text shows";
    EXPECT_GT(pixels_unlike(shown, *window.gold_text, kPartyBackground), 20) << "the gold shows";
    EXPECT_GT(pixels_unlike(shown, *window.release_button, kPartyBackground), 30) << "Disband shows";
}

TEST_F(GlPartyWindowTest, AnExchangeShowsBothPartiesAndTheGivenMember)
{
    fill(campaign::game()->main_party, {{1, kPartyCaptain, 0, 0, 0, 0, 0.0f}, {8, kPartySpearman, 0, 0, 0, 0, 0.0f}});
    fill(campaign::game()->second_party,
         {{1, kPartyCaravanMaster, 0, 0, 0, 0, 0.0f}, {5, kPartyArcher, 0, 0, 1, 0, 0.0f}});
    // Names the other party for the exchange, and is set before open() so that the window finds
    // it.
    campaign::game()->request_extra = campaign::game()->second_party;
    PartyWindow& window = open(kPartyModeExchange);
    frame("party_exchange");
    click(*window.row_button(0, 0, 1), "party_exchange");
    // A plain click hands over a single member of the selected stack: the spearmen go from 8 to 7
    // and the other side gets 1.
    click(*window.release_button, "party_exchange_given");
    const std::vector<uint32_t> shown = frame("party_exchange_given");
    // The second party had stacks 0 and 1, so the new troop appears as index 2 on side 1. That row
    // did not exist before the click, hence the lookup here and the null check.
    const ui::ImageButton* given = window.row_button(1, 0, 2);
    ASSERT_NE(given, nullptr);
    EXPECT_EQ(std::string(given->text.c_str()), "Militia Spearman (1)");
    EXPECT_GT(pixels_unlike(shown, *given, kPartyRowColour), 30) << "the given member's row shows on the left";
    EXPECT_EQ(campaign::game()->get_party(campaign::game()->main_party)->get_stack(1).count, 7);
}

TEST_F(GlPartyWindowTest, TheGroupWindowMovesTheTroopByAClickOnItsList)
{
    fill(campaign::game()->main_party, {{1, kPartyCaptain, 0, 0, 0, 0, 0.0f}, {8, kPartySpearman, 0, 0, 0, 0, 0.0f}});
    // Starts the troop in group 0, so that the 2 expected at the end can come from nothing but the
    // click.
    script::get_troop(kPartySpearman).troop_class = 0;
    PartyWindow& window = open(kPartyModeView);
    frame("party_group");
    click(*window.row_button(0, 0, 1), "party_group");
    click(*window.group_button, "party_group_open");
    auto& group = *dynamic_cast<GroupWindow*>(ui::window_stack().window(ui::WindowId::group));
    frame("party_group_open");
    // Checks the row count before a child is picked by index, since the rows are there only once
    // the list has been drawn.
    ASSERT_EQ(group.group_list->row_count(), campaign::kGroupNameCount) << "the drawn list built its rows";
    // Row 6 shows the third group.
    click(*group.group_list->children[6], "party_group_picked");
    EXPECT_EQ(script::get_troop(kPartySpearman).troop_class, 2);
    EXPECT_EQ(std::string(group.information->text.c_str()), "Militia Spearman is in Cavalry.");
}

TEST_F(GlPartyWindowTest, RecruitsTakenInTheTownAreUpgradedAfterABattle)
{
    using Stacks = std::vector<std::pair<int32_t, int32_t>>;
    campaign::Game& game = *campaign::game();
    // Parties 0 and 1 come from SetUp. This one just fills id 2, so that the next gets id 3, the
    // town's place that the menu's recruit option leads to.
    ASSERT_EQ(game.parties.create_party(), 2);
    ASSERT_EQ(game.parties.create_party(), kPartyWestmarch);
    fill(game.main_party, {{1, kPartyCaptain, 0, 0, 0, 0, 0.0f}, {6, kPartySpearman, 0, 0, 0, 0, 0.0f}});
    fill(kPartyWestmarch, {{12, kPartyInfantry, 0, 0, 0, 0, 0.0f}});
    const std::string sample = source_game_folder() + "/Modules/Sample/";
    ASSERT_EQ(campaign::load_game_menus(core::EngineString(sample.c_str())), 5);
    // Chooses which menu the menu window shows, so it is set before the switch; the menus must be
    // loaded by then for the name to be found.
    game.window_state = campaign::find_game_menu_id(core::EngineString("mnu_sample_town"));
    ui::window_stack().switch_to(ui::WindowId::game_menu);
    frame("recruit_town_menu");
    const MenuWindow& menu = *dynamic_cast<MenuWindow*>(ui::window_stack().window(ui::WindowId::game_menu));
    const ui::ImageButton* recruit = nullptr;
    // Finds the option by its text and not its place, skipping slots without a button. The pointer
    // stays null if the town does not offer it, which the assertion below catches.
    for (const ui::ImageButton* button : menu.option_buttons) {
        if (button && std::string(button->text.c_str()) == "Recruit volunteers.")
            recruit = button;
    }
    ASSERT_NE(recruit, nullptr) << "the town offers its volunteers";
    click(*recruit, "recruit_town_menu");
    // The party window is opened by the menu option itself here and not by open(), so this checks
    // the way from the menu as well.
    ASSERT_TRUE(ui::window_stack().is_on_top(ui::WindowId::party));
    PartyWindow& window = *dynamic_cast<PartyWindow*>(ui::window_stack().window(ui::WindowId::party));
    EXPECT_EQ(window.second_subject, kPartyWestmarch);
    frame("recruit_exchange");
    // Side 1 is the town's and index 0 its one stack, the twelve infantry.
    click(*window.row_button(1, 0, 0), "recruit_exchange");
    EXPECT_EQ(std::string(window.release_button->text.c_str()), "Take");
    // With Shift held one click takes ten, and the plain click after it takes one more: 12 - 10 -
    // 1 leaves 1 in the town and 11 in the party.
    click_holding(kPartyKeyLeftShift, *window.release_button, "recruit_exchange");
    click(*window.release_button, "recruit_taken");
    frame("recruit_taken");
    EXPECT_EQ(stacks_of(game.main_party), (Stacks{{kPartyCaptain, 1}, {kPartySpearman, 6}, {kPartyInfantry, 11}}));
    EXPECT_EQ(stacks_of(kPartyWestmarch), (Stacks{{kPartyInfantry, 1}}));
    // Done leads back to the town's menu, the window the exchange was opened from.
    click(*window.done_button, "recruit_back_in_town");
    EXPECT_TRUE(ui::window_stack().is_on_top(ui::WindowId::game_menu));

    // A battle's experience leaves four of the recruits ready for their upgrade.
    game.get_party(game.main_party)->get_stack(2).upgradable = 4;
    // Opened after the count of upgradable men is written into stack 2, so that the rows and the
    // upgrade text are built from it.
    open(kPartyModeView);
    frame("recruit_after_battle");
    click(*window.row_button(0, 0, 2), "recruit_after_battle");
    EXPECT_EQ(std::string(window.upgrade_info->text.c_str()), "4 ready to upgrade");
    EXPECT_EQ(std::string(window.upgrade_buttons[0]->text.c_str()), "Upgrade to Horseman (0)");
    click(*window.upgrade_buttons[0], "recruit_upgraded");
    // The plain click above upgrades one man, and the click with Ctrl held upgrades the three
    // still ready. That makes 4 horsemen and leaves 11 - 4 = 7 infantry.
    click_holding(kPartyKeyLeftCtrl, *window.upgrade_buttons[0], "recruit_upgraded");
    const std::vector<uint32_t> shown = frame("recruit_upgraded");
    EXPECT_EQ(stacks_of(game.main_party),
              (Stacks{{kPartyCaptain, 1}, {kPartySpearman, 6}, {kPartyInfantry, 7}, {kPartyCavalry, 4}}));
    // The horsemen are a new troop in the party, so they are added as a fourth stack, and their
    // row is looked up after the frame that shows it.
    ASSERT_NE(window.row_button(0, 0, 3), nullptr);
    EXPECT_EQ(std::string(window.row_button(0, 0, 3)->text.c_str()), "Horseman (4)");
    EXPECT_GT(pixels_unlike(shown, *window.row_button(0, 0, 3), kPartyRowColour), 30) << "the horsemen's row shows";
}

}  // namespace

}  // namespace zyn::windows
