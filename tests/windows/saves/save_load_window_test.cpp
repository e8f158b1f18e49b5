// The save and load window over the real window stack, UI manager and
// message window, with the Sample's layout: the panels of the slots that
// have a file (every slot when saving), a load handed to the game-starting
// window only for a file it can load, the delete and save-name questions
// answered through the message window's buttons and keys, and Cancel.

#include "windows/saves/save_load_window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "campaign/game.h"
#include "core/files/current_module.h"
#include "core/user/user_files.h"
#include "platform/fs/file_system.h"
#include "ui/widgets/image_button.h"
#include "ui/window_stack/window_stack.h"
#include "windows/dialogs/dialog_harness.h"
#include "windows/dialogs/message_window.h"
#include "windows/loading/game_starting_window.h"
#include "windows/loading/module_ini.h"
#include "windows/presentations/presentation_windows_fixture.h"
#include "windows/saves/savegame_header_fixture.h"

namespace zyn::windows {

namespace {

constexpr int32_t kSaveLoadId = ui::window_slot(ui::WindowId::save_load);
constexpr int32_t kEscapeId = ui::window_slot(ui::WindowId::escape_menu);
constexpr int32_t kMessageId = ui::window_slot(ui::WindowId::message);
constexpr int32_t kDeleteScanCode = 211;

class SaveLoadWindowTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        m_saved_module = core::module_selection().current_module_name;
        core::module_selection().current_module_name = core::EngineString("Mod");
        m_saved_versions = module_versions();
        // With 2 as the oldest accepted module version, the header fixture's default of 3 can be
        // loaded and a header with 1 is refused.
        module_versions().compatible_savegame_module_version = 2;
        ui::WindowStack& stack = ui::window_stack();
        stack.register_window(ui::WindowId::save_load, std::make_unique<SaveLoadWindow>());
        stack.register_window(ui::WindowId::game_starter, std::make_unique<GameStartingWindow>());
        stack.register_window(ui::WindowId::escape_menu, std::make_unique<StandInWindow>(kEscapeId, openings));
    }
    void TearDown() override
    {
        DialogTest::TearDown();
        // Drops the game the saving test sets up, so that none is left for the next test.
        campaign::set_game(nullptr);
        core::module_selection().current_module_name = m_saved_module;
        module_versions() = m_saved_versions;
    }

    static SaveLoadWindow& window()
    {
        return *dynamic_cast<SaveLoadWindow*>(ui::window_stack().window(ui::WindowId::save_load));
    }
    static void write_slot(int32_t slot, const SavegameHeaderFixture& header = {})
    {
        // A failed assertion here leaves only this helper; the test is marked as failed but
        // carries on.
        ASSERT_TRUE(platform::write_file(core::get_savegame_path(slot).c_str(), savegame_header_bytes(header)));
    }
    static bool slot_file_exists(int32_t slot) { return platform::file_exists(core::get_savegame_path(slot).c_str()); }
    // Opens the window as the main menu (4) or the escape menu's "save as" (5) does.
    static SaveLoadWindow& open_window(int32_t opener)
    {
        ui::WindowStack& stack = ui::window_stack();
        // Set before the switch because the opener decides what the window becomes: with kEscapeId
        // it saves, with kBeneathId it loads. It is also the window that Cancel or a finished save
        // goes to.
        stack.window(ui::WindowId::save_load)->next_window = opener;
        stack.switch_to(ui::WindowId::save_load);
        return window();
    }
    // A slot without a panel has a null button. The slots come out in rising order, so the result
    // can be compared with a plain list.
    static std::vector<int32_t> slots_with_panels()
    {
        std::vector<int32_t> slots;
        for (int32_t slot = 0; slot < kSaveSlots; ++slot) {
            if (window().slot_buttons[static_cast<size_t>(slot)])
                slots.push_back(slot);
        }
        return slots;
    }

    std::vector<Opening> openings;

private:
    core::EngineString m_saved_module;
    ModuleVersions m_saved_versions;
};

}  // namespace

TEST_F(SaveLoadWindowTest, LoadingListsTheSlotsWithAFileInTheirPlaceOfTheGridAndCancelReturns)
{
    write_slot(1);
    write_slot(4);
    SaveLoadWindow& saves = open_window(kBeneathId);
    EXPECT_FALSE(saves.save_mode);
    EXPECT_EQ(slots_with_panels(), (std::vector<int32_t>{1, 4}));
    // The Sample's grid: columns 0.24 apart from x 0.16, rows 0.15 apart down from y 0.5.
    EXPECT_NEAR(saves.slot_buttons[4]->position.x, 0.16f + 0.24f, 1e-4f);
    // Slot 4 is the second of the second row of three, so it sits at 0.16 + 0.24 = 0.40 across and
    // 0.5 - 0.15 = 0.35 up. The slots without files keep their places empty, and the panels do not
    // close up.
    EXPECT_NEAR(saves.slot_buttons[4]->position.y, 0.5f - 0.15f, 1e-4f);
    EXPECT_NEAR(saves.slot_buttons[1]->position.x, 0.16f + 0.24f, 1e-4f);
    EXPECT_NEAR(saves.slot_buttons[1]->position.y, 0.5f, 1e-4f);
    // Nothing is chosen yet, so there is no slot for these two buttons to act on.
    EXPECT_TRUE(saves.done_button->is_disabled());
    EXPECT_TRUE(saves.delete_button->is_disabled());
    EXPECT_FALSE(saves.cancel_button->is_disabled());

    click(*saves.cancel_button);
    EXPECT_EQ(top_window(), kBeneathId);
}

TEST_F(SaveLoadWindowTest, WithoutSavegamesTheLoadWindowShowsNoPanels)
{
    (void)open_window(kBeneathId);
    EXPECT_TRUE(slots_with_panels().empty());
    // The key does not go through the greyed delete button, so it needs its own check that no
    // question opens without a chosen slot.
    press_key(kDeleteScanCode);
    EXPECT_EQ(top_window(), kSaveLoadId) << "nothing to delete";
}

TEST_F(SaveLoadWindowTest, OnlyALoadableSavegameIsHandedToTheGameStartingWindow)
{
    // One file fails on its savegame version (801, where 802 is the oldest read), the next on its
    // module version (1, where 2 is required), and the last keeps the defaults and can be loaded.
    write_slot(2, {.version = 801});
    write_slot(3, {.module_version = 1});
    write_slot(6);
    SaveLoadWindow& saves = open_window(kBeneathId);
    for (const int32_t refused : {2, 3}) {
        // A refused load leaves the window as it was built, so the same reference and buttons
        // serve for the next slot.
        click(*saves.slot_buttons[static_cast<size_t>(refused)]);
        EXPECT_EQ(saves.selected_slot, refused);
        // The button stays enabled for a file that cannot be loaded; the refusal comes only when
        // it is clicked.
        EXPECT_FALSE(saves.done_button->is_disabled()) << refused;
        EXPECT_FALSE(saves.delete_button->is_disabled()) << refused << ": a refused file can be deleted";
        click(*saves.done_button);
        ASSERT_EQ(top_window(), kSaveLoadId) << refused << " is not loaded";
    }
    click(*saves.slot_buttons[6]);
    EXPECT_EQ(saves.slot_buttons[3]->get_int_value(), 0) << "the earlier choice is let go";
    EXPECT_EQ(saves.slot_buttons[6]->get_int_value(), 1);
    click(*saves.done_button);
    ASSERT_EQ(top_window(), ui::window_slot(ui::WindowId::game_starter));
    const auto& starter = *dynamic_cast<GameStartingWindow*>(ui::window_stack().window(ui::WindowId::game_starter));
    EXPECT_EQ(starter.mode, static_cast<int32_t>(GameStartMode::savegame));
    EXPECT_EQ(starter.save_slot, 6);
    EXPECT_EQ(starter.savegame_path, core::get_savegame_path(6));
    // The click only fills in the starter's mode, slot and path; its steps still stand at the
    // beginning.
    EXPECT_EQ(starter.load_step, 0);
}

TEST_F(SaveLoadWindowTest, DeletingAsksFirstAndOnlyYesRemovesTheFileAndRebuildsTheList)
{
    write_slot(0);
    write_slot(1);
    SaveLoadWindow& saves = open_window(kBeneathId);
    click(*saves.slot_buttons[1]);
    click(*saves.delete_button);
    ASSERT_EQ(top_window(), kMessageId);
    press_key(kEscapeScanCode);  // "no"
    // The key answers the message, and the frame after it gives the save window its turn to act on
    // that answer.
    frame();
    EXPECT_EQ(top_window(), kSaveLoadId);
    EXPECT_TRUE(slot_file_exists(1));
    EXPECT_EQ(slots_with_panels(), (std::vector<int32_t>{0, 1}));

    // Slot 1 is still chosen after the "no", so the key can ask again without another click on the
    // panel.
    press_key(kDeleteScanCode);  // the key asks as the button does
    ASSERT_EQ(top_window(), kMessageId);
    ASSERT_NE(message().button1, nullptr);
    click(*message().button1);  // "yes"
    frame();
    EXPECT_EQ(top_window(), kSaveLoadId);
    EXPECT_FALSE(slot_file_exists(1));
    EXPECT_TRUE(slot_file_exists(0));
    EXPECT_EQ(slots_with_panels(), std::vector<int32_t>{0}) << "the window was built again";
    // The rebuilt list starts with no choice (-1), so a further delete cannot aim at the slot that
    // has just gone.
    EXPECT_EQ(window().selected_slot, -1);
}

TEST_F(SaveLoadWindowTest, SavingOffersEverySlotAndSavesUnderTheTypedNameOnlyWithOk)
{
    // Saving writes the current game, so one must exist before the window is used.
    campaign::set_game(std::make_unique<campaign::Game>());
    write_slot(0, {.save_name = "Old save"});
    SaveLoadWindow& saves = open_window(kEscapeId);
    EXPECT_TRUE(saves.save_mode);
    // All nine slots have panels here although only slot 0 has a file.
    EXPECT_EQ(slots_with_panels().size(), 9u);

    // Cancelling the name saves nothing and leaves the window open.
    click(*saves.slot_buttons[2]);
    EXPECT_TRUE(saves.delete_button->is_disabled()) << "an empty slot has nothing to delete";
    click(*saves.done_button);
    ASSERT_EQ(top_window(), kMessageId);
    press_key(kEscapeScanCode);
    frame();
    EXPECT_EQ(top_window(), kSaveLoadId);
    EXPECT_FALSE(slot_file_exists(2));

    // A savegame's slot proposes its name; the typed one is saved.
    click(*saves.slot_buttons[0]);
    click(*saves.done_button);
    ASSERT_EQ(top_window(), kMessageId);
    ASSERT_NE(message().text_field, nullptr);
    EXPECT_EQ(message().text_field->get_text(), "Old save");
    // The character lands behind the proposed name, turning "Old save" into "Old save!", so the
    // proposal can be extended without being typed again.
    type('!');
    click(*message().button1);
    frame();
    EXPECT_EQ(openings, (std::vector<Opening>{{kEscapeId, 0, 0, 0}})) << "back to the escape menu";
    // Passing 0 as the oldest accepted module version keeps that check from refusing the file,
    // whatever version from 0 up the save wrote.
    const SaveSlotInfo saved = read_save_slot_file(core::get_savegame_path(0), 0);
    EXPECT_TRUE(saved.can_load());
    EXPECT_EQ(saved.save_name, "Old save!");
    // The typed name stays with the running game as well as going into the file.
    EXPECT_EQ(campaign::game()->save_name, "Old save!");
}

}  // namespace zyn::windows
