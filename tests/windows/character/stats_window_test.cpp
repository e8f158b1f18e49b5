// The statistics window through the real window stack, UI manager and
// message window: Export writes the player's character file at once and
// asks before replacing it (no keeps the file), Import asks first and
// restores what was exported, and a missing file is named.

#include <gtest/gtest.h>

#include <string>

#include "platform/fs/file_system.h"
#include "windows/character/character_file.h"
#include "windows/character/character_window_fixture.h"

namespace zyn::windows {

namespace {

class StatsWindowTest : public CharacterWindowTest {
protected:
    StatsWindow& open_stats()
    {
        StatsWindow& window = stats();
        window.next_window = kCharacterTestMenu;
        harness.switch_to(ui::WindowId::character_export);
        harness.frame();
        return window;
    }
    static std::string file_text() { return platform::read_file(get_character_file_path().c_str()).value_or(""); }
};

}  // namespace

TEST_F(StatsWindowTest, ExportAsksBeforeReplacingAndImportRestoresTheCharacter)
{
    player().name = "Ylva Stone";
    player().renamed = 1;
    player().set_skill_level(1, 3);
    player().face_key_1 = {0x1122334455667788ull, 2, 3, 4};
    StatsWindow& window = open_stats();
    click(window.export_button);
    harness.frame();
    ASSERT_EQ(top_window(), ui::window_slot(ui::WindowId::message));
    EXPECT_EQ(text_of(message().question_label), "Character Ylva Stone exported successfully.");
    const std::string exported = file_text();
    EXPECT_NE(exported.find(" name = Ylva_Stone\n"), std::string::npos) << exported;
    click(message().button1);

    // The second export asks; no keeps the file as it was.
    player().gold = 999;
    click(window.export_button);
    ASSERT_EQ(top_window(), ui::window_slot(ui::WindowId::message));
    EXPECT_EQ(text_of(message().question_label), "Export file for character Ylva Stone already exists. Overwrite it?");
    click(message().button2);
    harness.frame();
    EXPECT_EQ(file_text(), exported);

    // Import asks, then puts back what was exported.
    player().set_skill_level(1, 0);
    player().face_key_1 = {};
    click(window.import_button);
    ASSERT_EQ(top_window(), ui::window_slot(ui::WindowId::message));
    click(message().button1);
    harness.frame();
    EXPECT_EQ(player().get_skill_level(1), 3);
    EXPECT_EQ(player().face_key_1[0], 0x1122334455667788ull);
    EXPECT_EQ(player().gold, 0);
    EXPECT_EQ(text_of(message().question_label), "Character Ylva Stone imported successfully.");
}

TEST_F(StatsWindowTest, ImportWithoutAFileSaysSoAndChangesNothing)
{
    player().name = "Nobody Here";
    player().renamed = 1;
    player().gold = 12;
    StatsWindow& window = open_stats();
    click(window.import_button);
    ASSERT_EQ(top_window(), ui::window_slot(ui::WindowId::message));
    EXPECT_EQ(text_of(message().question_label), "Unable to find the character file to import.");
    EXPECT_EQ(player().gold, 12);
}

TEST_F(StatsWindowTest, DoneGoesBackToTheWindowThatOpenedIt)
{
    StatsWindow& window = open_stats();
    openings.clear();
    click(window.done_button);
    EXPECT_EQ(opened(), (std::vector<int32_t>{kCharacterTestMenu}));
}

}  // namespace zyn::windows
