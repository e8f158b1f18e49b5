// What scripts say to the player beyond a plain message, through the real
// script machine on the small campaign: game log entries, messages held
// back, message and question boxes opened by window id, the centre text,
// the tooltip, the map's context menu, the game-menu option's tooltip, the
// script points and flag, and the background plane; and an item kind's
// description at a position register's point, at the script's share of
// its worth, which the reset hides again.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "campaign/game.h"
#include "config/application_settings.h"
#include "core/files/text_file_reader.h"
#include "core/text/language_table.h"
#include "operations/campaign/campaign_scenario_fixture.h"
#include "resources/meshes/mesh.h"
#include "script/interpreter/opcodes.h"
#include "script/interpreter/script_host.h"
#include "script/items/item_kind.h"
#include "script/record_fixture.h"
#include "ui/manager/ui_manager.h"
#include "ui/window_stack/message_box_request.h"
#include "ui/window_stack/window_id.h"
#include "ui/window_stack/window_stack.h"

namespace zyn::operations {
namespace {

constexpr int64_t kHello = 1;  // string registers
constexpr int64_t kBye = 2;
constexpr int64_t kAccept = 3;
// The script machine refuses this index and reports it by number, so the tests use it to show what
// a failed text operand leaves unchanged.
constexpr int64_t kBadString = 128;

// The UI manager, the box request and the window stack belong to the program, not to a test, so
// what a script changes there would still stand when the next test begins. SetUp therefore fills
// the string registers and blanks the request, and TearDown puts back the UI values by hand.
class MessageBoxesAndGameLogTest : public CampaignScenarioTest {
protected:
    void SetUp() override
    {
        CampaignScenarioTest::SetUp();
        context().string_registers[kHello] = "Hello";
        context().string_registers[kBye] = "Bye";
        context().string_registers[kAccept] = "Accept";
        // A request left pending by an earlier test would otherwise satisfy the checks on the
        // button, text and mode.
        ui::message_box_request() = ui::MessageBoxRequest{};
    }
    void TearDown() override
    {
        ui::UiManager& ui = ui::ui_manager();
        ui.defer_messages = false;
        ui.centre_text = ui::UiManager::CentreText{};
        ui.reset_script_points();
        ui.background_plane_mesh.clear();
        // A question request holds the address of a field in the Game, so it is dropped before the
        // base fixture's teardown runs.
        ui::message_box_request() = ui::MessageBoxRequest{};
        ui::window_stack().delete_game_windows();
        CampaignScenarioTest::TearDown();
    }
    static std::string log_text() { return game().log_text.c_str(); }
    static bool message_window_on_top()
    {
        // The last id is the top window. The stack stores slots, hence window_slot around the
        // enumerator, and the empty check has to come first because back() on an empty vector is
        // undefined.
        const std::vector<int32_t>& ids = ui::window_stack().ids();
        return !ids.empty() && ids.back() == ui::window_slot(ui::WindowId::message);
    }
};

TEST_F(MessageBoxesAndGameLogTest, ALogMessageIsShownAndEntersTheGameLogWithItsColour)
{
    // Colour 0 asks for the default. The screen gets 0xFFFFFFFF, and the log holds the same bits
    // as a signed number, which gives -1.
    EXPECT_TRUE(run(script::kOpDisplayLogMessage, {kHello, 0}));
    EXPECT_EQ(log_text(), "|-1|Hello") << "the default colour is written as -1; no separator first";
    EXPECT_TRUE(run(script::kOpDisplayLogMessage, {kBye, 0xFF0000}));
    // An entry reads |colour|text, and one more bar parts it from the text before it, hence the
    // double bar. 0xFF0000 is written in decimal as 16711680.
    EXPECT_EQ(log_text(), "|-1|Hello||16711680|Bye");
    EXPECT_EQ(screen_lines(), (std::vector<std::string>{"Hello", "Bye"}));
    EXPECT_EQ(screen_colors(), (std::vector<uint32_t>{0xFFFFFFFFu, 0xFF0000u}));

    // A bad register is reported and the log keeps its two entries, yet the run still counts as
    // successful.
    EXPECT_TRUE(run(script::kOpDisplayLogMessage, {kBadString, 0}));
    EXPECT_TRUE(logged("Invalid String Register ID: 128"));
    EXPECT_EQ(log_text(), "|-1|Hello||16711680|Bye");
}

TEST_F(MessageBoxesAndGameLogTest, AShortLogTakesNoSeparatorBeforeTheNewEntry)
{
    // The two cases pin the length at which the separator begins: two characters get none, so "ab"
    // is followed directly by "|5|Hello", while three characters get the extra bar.
    game().log_text = "ab";
    EXPECT_TRUE(run(script::kOpDisplayLogMessage, {kHello, 5}));
    EXPECT_EQ(log_text(), "ab|5|Hello");
    game().log_text = "abc";
    EXPECT_TRUE(run(script::kOpDisplayLogMessage, {kHello, 5}));
    EXPECT_EQ(log_text(), "abc||5|Hello");
}

TEST_F(MessageBoxesAndGameLogTest, HeldBackMessagesWaitForAGameWindowToFlushThem)
{
    ui::UiManager& ui = ui::ui_manager();
    // This fixture's TearDown restores neither the queue setting nor the message log, so the test
    // puts both back itself. Its checks are EXPECTs, which let the lines at the end run even after
    // a failure.
    const bool was_enabled = ui.message_queue_enabled();
    ui.set_message_queue_enabled(true);
    // Flushing before clearing matters: a flush moves waiting lines into the log, so the other
    // order could leave old lines there and spoil the counts below.
    ui.flush_queued_messages();
    ui.message_log.clear();
    // While deferral is on, a shown message is counted in the queue and the log stays empty.
    EXPECT_TRUE(run(script::kOpSetMessageDeferral, {1}));
    ui::show_ui_screen_message(core::EngineString("later"), 0xFFFFFFFF);
    EXPECT_EQ(ui.queued_message_count(), 1);
    EXPECT_TRUE(ui.message_log.empty());
    EXPECT_TRUE(run(script::kOpSetMessageDeferral, {0}));
    // The held line reaches the log by this flush at the latest. The next message finds deferral
    // off and goes straight there, so the queue stays at 0 and the log grows from 1 to 2.
    ui.flush_queued_messages();
    EXPECT_EQ(ui.message_log.size(), 1u);
    ui::show_ui_screen_message(core::EngineString("now"), 0xFFFFFFFF);
    EXPECT_EQ(ui.queued_message_count(), 0);
    EXPECT_EQ(ui.message_log.size(), 2u);
    ui.message_log.clear();
    ui.set_message_queue_enabled(was_enabled);
}

TEST_F(MessageBoxesAndGameLogTest, AMessageBoxOpensTheMessageWindowOnceWithItsButton)
{
    EXPECT_TRUE(run(script::kOpShowMessageBox, {kHello, kAccept}));
    EXPECT_TRUE(message_window_on_top());
    const ui::MessageBoxRequest& request = ui::message_box_request();
    EXPECT_TRUE(request.pending);
    EXPECT_EQ(request.mode, ui::kMessageBoxMessage);
    EXPECT_STREQ(request.text.c_str(), "Hello");
    EXPECT_STREQ(request.first_button.c_str(), "Accept");

    // The depth is taken with the box already open. The second request must neither push another
    // window nor overwrite the shared request, so the text stays "Hello" although the script asked
    // for "Bye".
    const size_t depth = ui::window_stack().ids().size();
    EXPECT_TRUE(run(script::kOpShowMessageBox, {kBye, 0}));
    EXPECT_EQ(ui::window_stack().ids().size(), depth) << "a box already open keeps its place";
    EXPECT_STREQ(ui::message_box_request().text.c_str(), "Hello");
}

TEST_F(MessageBoxesAndGameLogTest, AMessageBoxWithoutAValidButtonTextHasAnEmptyButton)
{
    for (const int64_t button : {int64_t{0}, int64_t{-1}, kBadString}) {
        // An open box makes further requests do nothing, so without closing it the later passes
        // would check the request of the first pass again.
        ui::window_stack().delete_game_windows();
        EXPECT_TRUE(run(script::kOpShowMessageBox, {kHello, button}));
        EXPECT_TRUE(message_window_on_top()) << button;
        EXPECT_TRUE(ui::message_box_request().first_button.empty()) << button;
    }
    ui::window_stack().delete_game_windows();
    // The two operands fail differently: a bad button register still opens the box with an empty
    // button, but a bad text register opens no box at all.
    EXPECT_TRUE(run(script::kOpShowMessageBox, {kBadString, kAccept}));
    EXPECT_FALSE(message_window_on_top());
}

TEST_F(MessageBoxesAndGameLogTest, AQuestionBoxAnswersIntoTheGameAndDefaultsToYesAndNo)
{
    // Operand 0 for both buttons selects the defaults. The expected texts go through localize too,
    // so the check holds whatever words the language table has for the two keys.
    EXPECT_TRUE(run(script::kOpShowQuestionBox, {kHello, 0, 0}));
    EXPECT_TRUE(message_window_on_top());
    const ui::MessageBoxRequest& request = ui::message_box_request();
    EXPECT_EQ(request.mode, ui::kMessageBoxQuestion);
    EXPECT_STREQ(request.text.c_str(), "Hello");
    EXPECT_STREQ(request.first_button.c_str(), core::localize(core::EngineString("ui_yes")).c_str());
    EXPECT_STREQ(request.second_button.c_str(), core::localize(core::EngineString("ui_no")).c_str());
    // The box is given the address of the game's own field, so the player's answer can be written
    // there without a further lookup. Comparing addresses proves it is not a copy.
    EXPECT_EQ(request.answer, &game().question_answer);

    // The first box has to go, or the second request would be ignored and the old buttons would
    // still be there.
    ui::window_stack().delete_game_windows();
    EXPECT_TRUE(run(script::kOpShowQuestionBox, {kHello, kAccept, kBye}));
    EXPECT_STREQ(ui::message_box_request().first_button.c_str(), "Accept");
    EXPECT_STREQ(ui::message_box_request().second_button.c_str(), "Bye");
}

TEST_F(MessageBoxesAndGameLogTest, TheCentreTextShowsForItsSecondsAndMinusOneHidesIt)
{
    ui::UiManager& ui = ui::ui_manager();
    EXPECT_TRUE(run(script::kOpSetCentreText, {-1, 0, 0}));
    EXPECT_TRUE(ui.centre_text.text.empty()) << "hiding no text is fine";
    // The operands are string register, colour and seconds. Colour 0 again means opaque white,
    // 0xFFFFFFFF, and the 4 is taken as whole seconds.
    EXPECT_TRUE(run(script::kOpSetCentreText, {kHello, 0, 4}));
    EXPECT_STREQ(ui.centre_text.text.c_str(), "Hello");
    EXPECT_EQ(ui.centre_text.argb, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(ui.centre_text.seconds, 4.0f);
    // A colour other than 0 is stored as given: 0x00FF00 gets no alpha added.
    EXPECT_TRUE(run(script::kOpSetCentreText, {kBye, 0x00FF00, 0}));
    EXPECT_STREQ(ui.centre_text.text.c_str(), "Bye");
    EXPECT_EQ(ui.centre_text.argb, 0x00FF00u);
    // Hiding the text first makes the last check meaningful: it is still empty after the bad
    // register, so the refused call set nothing.
    EXPECT_TRUE(run(script::kOpSetCentreText, {-1, 0, 0}));
    EXPECT_TRUE(ui.centre_text.text.empty());
    EXPECT_TRUE(run(script::kOpSetCentreText, {kBadString, 0, 0}));
    EXPECT_TRUE(logged("Invalid String Register ID: 128"));
    EXPECT_TRUE(ui.centre_text.text.empty());
}

TEST_F(MessageBoxesAndGameLogTest, TheContextMenuTakesAtMostItsHundredEntries)
{
    // Two more entries are offered than fit. Entry n carries the value 500 + n, so the last one
    // kept, at index 99, holds 599, and the two after it are dropped although their runs succeed.
    for (int64_t id = 0; id < campaign::kMapStringCount + 2; ++id)
        EXPECT_TRUE(run(script::kOpAddContextMenuEntry, {kHello, 500 + id}));
    // The first of these values serves as the menu's entry count. It stops at the limit and does
    // not count the refused entries.
    EXPECT_EQ(game().free_camera_values[0], campaign::kMapStringCount);
    EXPECT_STREQ(game().map_strings[0].c_str(), "Hello");
    EXPECT_EQ(game().misc_values[0], 500u);
    EXPECT_EQ(game().misc_values[99], 599u);
    EXPECT_EQ(game().misc_values[campaign::kMiscValueUnitIndex], 0x3F800000u) << "beyond the menu nothing changes";
}

TEST_F(MessageBoxesAndGameLogTest, InterfaceValuesGoWhereTheUiAndTheMenuReadThem)
{
    ui::UiManager& ui = ui::ui_manager();
    // Scripts pass screen points as whole thousandths: 250 becomes 0.25 and 800 becomes 0.8.
    EXPECT_TRUE(run(script::kOpSetScriptPoint1, {250, 800}));
    EXPECT_FLOAT_EQ(ui.script_point_1.x, 0.25f);
    EXPECT_FLOAT_EQ(ui.script_point_1.y, 0.8f);
    EXPECT_TRUE(run(script::kOpSetScriptPoint2, {30, 40}));
    EXPECT_FLOAT_EQ(ui.script_point_2.x, 0.03f);
    EXPECT_FLOAT_EQ(ui.script_point_2.y, 0.04f);
    // The low 32 bits of this operand are all zero, so a flag cut down to 32 bits before the test
    // would come out false.
    EXPECT_TRUE(run(script::kOpSetScriptFlag, {int64_t{1} << 33}));
    EXPECT_TRUE(ui.script_flag);
    // The reset returns the first point's height to 0.65 instead of zero, and clears the flag.
    ui.reset_script_points();
    EXPECT_FLOAT_EQ(ui.script_point_1.y, 0.65f);
    EXPECT_FALSE(ui.script_flag);

    // The mesh name doubles as the switch: showing the plane stores a name, hiding it empties the
    // name.
    EXPECT_TRUE(run(script::kOpSetBackgroundPlaneShown, {1}));
    EXPECT_STREQ(ui.background_plane_mesh.c_str(), "white_plane");
    EXPECT_EQ(ui.background_plane_argb, 0xAA000000u);
    EXPECT_TRUE(run(script::kOpSetBackgroundPlaneShown, {0}));
    EXPECT_TRUE(ui.background_plane_mesh.empty());

    EXPECT_TRUE(run(script::kOpSetMenuOptionTooltip, {kBye}));
    EXPECT_STREQ(game().option_tooltip.c_str(), "Bye");

    // A line is added first so that the count of 0 afterwards is the work of the reset.
    ui.add_tooltip_line(core::EngineString("a line"), -1, false, 1.0f);
    EXPECT_TRUE(run(script::kOpResetTooltip, {}));
    EXPECT_EQ(ui.get_tooltip_line_count(), 0);
}

// An item kind's description shown by a script.
constexpr int32_t kTooltipSword = 0;
constexpr int32_t kTooltipRegister = 4;

// Loads one item kind from a file written for the test and empties the tooltip before and after,
// because the UI manager that holds the lines outlives the test.
class ItemTooltipOperationsTest : public CampaignScenarioTest {
protected:
    void SetUp() override
    {
        CampaignScenarioTest::SetUp();
        script::ItemText sword;
        sword.id = "itm_sword";
        sword.name = "Sword";
        sword.flags = script::kItemTypeOneHanded;
        // An odd price makes the handling of fractions visible, since half of 101 is not a whole
        // number.
        sword.price = 101;
        // The item is given a difficulty so that leaving out the requirement line is a real choice
        // of the script's description.
        sword.difficulty = 3;
        sword.swing_damage = 20;
        core::TextFileReader reader;
        // The leading "1" is the number of records that follow. If the file can't be opened, the
        // ASSERT ends SetUp and the test body is not run.
        ASSERT_TRUE(reader.open(m_home.write_file("item_kinds1.txt", "1\n" + sword.text()).c_str()));
        script::read_item_kinds(reader, 3);
        // The script machine keeps its own count of item kinds, so it has to be brought in line
        // with what was just read.
        script::script_record_counts().item_kinds = script::item_kind_count();
        pos(kTooltipRegister).origin = core::Vec4(0.3f, 0.2f, 0.0f, 1.0f);
        ui::ui_manager().reset_tooltip(nullptr, true);
    }
    void TearDown() override
    {
        ui::ui_manager().reset_tooltip(nullptr, true);
        CampaignScenarioTest::TearDown();
    }
    static std::vector<std::string> lines()
    {
        std::vector<std::string> shown;
        const ui::UiManager& ui = ui::ui_manager();
        for (int32_t i = 0; i < ui.get_tooltip_line_count(); ++i)
            shown.emplace_back(ui.get_tooltip_line(i).c_str());
        return shown;
    }
    // Compares whole lines, so "Buying price: 50" is not satisfied by a longer price that begins
    // with the same digits.
    static bool shows(const std::string& line)
    {
        const std::vector<std::string> shown = lines();
        return std::find(shown.begin(), shown.end(), line) != shown.end();
    }
};

TEST_F(ItemTooltipOperationsTest, AScriptShowsAnItemAtItsShareOfTheWorth)
{
    struct Case {
        uint32_t opcode;
        std::vector<int64_t> operands;
        std::string price_line;  // empty: nothing shows
    };
    // The last operand is a percentage of the price, with fractions dropped: 101 * 150 / 100 =
    // 151.5 shows 151, and 101 * 50 / 100 = 50.5 shows 50. The last four cases show nothing,
    // because of a percentage of -1, a modifier of -1, an unknown item 7 and a position register
    // 200.
    const Case cases[] = {
        {script::kOpShowItemTooltip, {kTooltipSword, kTooltipRegister, 150}, "Buying price: 151"},
        {script::kOpShowItemTooltip, {kTooltipSword, kTooltipRegister, 100}, "Buying price: 101"},
        {script::kOpShowModifiedItemTooltip, {kTooltipSword, 0, kTooltipRegister, 50}, "Buying price: 50"},
        // A modifier beyond the table's leaves the item plain.
        {script::kOpShowModifiedItemTooltip, {kTooltipSword, 43, kTooltipRegister, 100}, "Buying price: 101"},
        {script::kOpShowItemTooltip, {kTooltipSword, kTooltipRegister, -1}, ""},
        {script::kOpShowModifiedItemTooltip, {kTooltipSword, -1, kTooltipRegister, 100}, ""},
        {script::kOpShowItemTooltip, {7, kTooltipRegister, 100}, ""},
        {script::kOpShowItemTooltip, {kTooltipSword, 200, 100}, ""},
    };
    for (const Case& c : cases) {
        // Lines left by the previous case would make a refused one look as if it had shown
        // something.
        ui::ui_manager().reset_tooltip(nullptr, true);
        const std::vector<int64_t>& o = c.operands;
        // The operands are passed as a braced list, whose length is fixed in the source, so the
        // forms with three and four operands need separate calls.
        if (o.size() == 3)
            run(c.opcode, {o[0], o[1], o[2]});
        else
            run(c.opcode, {o[0], o[1], o[2], o[3]});
        if (c.price_line.empty()) {
            EXPECT_EQ(ui::ui_manager().get_tooltip_line_count(), 0) << c.opcode;
        } else {
            EXPECT_TRUE(shows(c.price_line)) << c.opcode << " " << c.price_line;
            // The empty test guards back(), and rfind with position 0 asks whether the last line
            // begins with the word.
            EXPECT_FALSE(lines().empty() || lines().back().rfind("Requires", 0) == 0)
                << "a script's description names no requirement";
        }
    }
    // A share of 0 is valid and gives the line for a free item, unlike -1, which shows nothing.
    run(script::kOpShowItemTooltip, {kTooltipSword, kTooltipRegister, 0});
    EXPECT_TRUE(shows(core::localize(core::EngineString("ui_buying_price_free")).c_str()));
    run(script::kOpResetTooltip, {});
    EXPECT_EQ(ui::ui_manager().get_tooltip_line_count(), 0);
}

}  // namespace
}  // namespace zyn::operations
