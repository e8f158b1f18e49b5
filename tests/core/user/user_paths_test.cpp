// The per-user folders and the names of savegames and screenshots.

#include "core/user/user_paths.h"

#include "core/context/game_context.h"
#include "core/files/current_module.h"
#include "core/user/user_files.h"
#include "platform/fs/file_system.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

namespace zyn::core {

namespace {

// Checks the builders of per-user paths: which folder each one joins a name to, that the folder
// gets made, which names are refused, and how numbered savegames and screenshots are picked. The
// builders read the current module name, the storage path and the screenshot counter from shared
// state, so SetUp saves all three and TearDown puts them back for the next test. A temporary home
// takes the files written here, and expected paths under the documents folder are built from one
// common root string.
class UserPathsTest : public testing::Test {
protected:
    void SetUp() override
    {
        saved_module = module_selection();
        saved_settings = game_context_settings();
        saved_counter = game_context().screenshot_counter;
        module_selection().current_module_name = "Mod";
        // Ends in a slash, so the expectations can append relative names directly.
        docs = home.path() + "/.local/share/Torvane Kaldrin ZYN2/";
    }
    void TearDown() override
    {
        module_selection() = saved_module;
        game_context_settings() = saved_settings;
        game_context().screenshot_counter = saved_counter;
    }
    static std::string str(const EngineString& s) { return s.c_str(); }

    test_support::TempHome home;
    std::string docs;
    ModuleSelection saved_module;
    GameContextSettings saved_settings;
    int32_t saved_counter = 0;
};

TEST_F(UserPathsTest, BuildersNameTheirFolderAndMakeIt)
{
    EXPECT_EQ(str(get_app_data_path(EngineString("language.txt"))),
              home.path() + "/.config/Torvane Kaldrin ZYN2/language.txt");
    EXPECT_EQ(str(get_documents_path(EngineString("qel_config.ini"))), docs + "qel_config.ini");
    EXPECT_EQ(str(get_module_documents_path(EngineString("module_config.ini"))), docs + "Mod/module_config.ini");
    EXPECT_EQ(str(get_scene_obj_path(EngineString("scn_a.sco"))), docs + "Mod/SceneObj/scn_a.sco");
    // An empty name is allowed and gives the folder itself, with its trailing slash.
    EXPECT_EQ(str(get_module_savegames_path(EngineString(""))), docs + "Mod/Savegames/");
    EXPECT_EQ(str(get_characters_path()), docs + "Characters/");
    EXPECT_EQ(str(game_context().get_screenshot_path(EngineString("tv1.png"))), docs + "Screenshots/Mod/tv1.png");
    // No file has been written yet, so these folders exist only because their paths were asked
    // for.
    for (const char* folder : {"Mod/SceneObj", "Mod/Savegames", "Characters", "Screenshots/Mod"})
        EXPECT_TRUE(platform::folder_exists(docs + folder)) << folder;
}

TEST_F(UserPathsTest, StoragePathFollowsTheSetting)
{
    EXPECT_EQ(str(game_context().get_module_storage_path(EngineString("a.txt"))), docs + "ZYN/Mod/a.txt");
    // A storage path that is set replaces the whole docs + "ZYN/" root, but the module folder is
    // still appended, which gives /data/Mod/a.txt.
    game_context_settings().storage_path = (home.path() + "/data/").c_str();
    EXPECT_EQ(str(game_context().get_module_storage_path(EngineString("a.txt"))), home.path() + "/data/Mod/a.txt");
    EXPECT_TRUE(platform::folder_exists(home.path() + "/data/Mod"));
}

TEST_F(UserPathsTest, NamesThatWouldLeaveTheFolderAreRefused)
{
    struct Case {
        const char* module;
        const char* name;
    };
    // The first row spoils the module name, the rest the file name. "x/../../a" steps down once
    // and up twice, so looking only at the start of a name would miss it; the backslash forms must
    // be caught as well.
    const Case cases[] = {
        {"..", "a.txt"},      {"../../etc", "a.txt"},    {"a\\..\\..", "a.txt"}, {"C:", "a.txt"},
        {"Mod", "../a.txt"},  {"Mod", "x/../../a"},      {"Mod", "/etc/passwd"}, {"Mod", "\\abs"},
        {"Mod", "C:\\x.txt"}, {"Mod", "sub\\..\\..\\x"},
    };
    for (const Case& c : cases) {
        module_selection().current_module_name = c.module;
        const EngineString name(c.name);
        EXPECT_TRUE(get_module_documents_path(name).empty()) << c.module << " " << c.name;
        EXPECT_TRUE(get_module_savegames_path(name).empty()) << c.module << " " << c.name;
        EXPECT_TRUE(get_scene_obj_path(name).empty()) << c.module << " " << c.name;
        EXPECT_TRUE(game_context().get_screenshot_path(name).empty()) << c.module << " " << c.name;
        EXPECT_TRUE(game_context().get_module_storage_path(name).empty()) << c.module << " " << c.name;
    }
    // This path has no module folder in it, so the file name alone has to be refused.
    EXPECT_TRUE(get_app_data_path(EngineString("../x")).empty());
    module_selection().current_module_name = "Mod";
    // Two dots inside a longer name are no step upwards, so refusing every ".." would go too far.
    EXPECT_FALSE(get_module_documents_path(EngineString("sub/file..txt")).empty());
    // A refusal must come before any folder is made. With the module "../../etc",
    // Screenshots/../../etc would have ended up here.
    EXPECT_FALSE(platform::folder_exists(home.path() + "/.local/share/etc"));
}

TEST_F(UserPathsTest, SavegameNamesAndFreeSlots)
{
    EXPECT_EQ(str(get_savegame_path(3)), docs + "Mod/Savegames/sg03.sav");
    EXPECT_EQ(str(get_savegame_path(12)), docs + "Mod/Savegames/sg12.sav");
    EXPECT_EQ(find_free_savegame_slot(), 0);
    for (int slot = 0; slot < 3; ++slot)
        platform::write_file(get_savegame_path(slot).c_str(), "save");
    EXPECT_EQ(find_free_savegame_slot(), 3);
    for (int slot = 3; slot < 9; ++slot)
        platform::write_file(get_savegame_path(slot).c_str(), "save");
    // Slots 0 to 8 are now taken and the search gives up, although get_savegame_path also builds
    // names for higher slots such as 12.
    EXPECT_EQ(find_free_savegame_slot(), -1);
}

TEST_F(UserPathsTest, ScreenshotNamesSkipExistingFiles)
{
    game_context().screenshot_counter = 0;
    platform::write_file(docs + "Screenshots/Mod/tv1.png", "x");
    platform::make_folders(docs + "Screenshots/Mod");
    platform::write_file(docs + "Screenshots/Mod/tv1.png", "x");
    platform::write_file(docs + "Screenshots/Mod/tv2.png", "x");
    // Counting starts after 0, and tv1 and tv2 exist, so 3 is the first free number.
    EXPECT_EQ(str(find_next_screenshot_path(1)), docs + "Screenshots/Mod/tv3.png");
    EXPECT_EQ(game_context().screenshot_counter, 3);
    // tv3 was never written, yet the next number is 4: the counter moves on with each name handed
    // out, not only past files that exist.
    EXPECT_EQ(str(find_next_screenshot_path(0)), docs + "Screenshots/Mod/tv4.jpg");
    EXPECT_TRUE(find_next_screenshot_path(4).empty());  // unknown format: nothing, counter kept
    EXPECT_EQ(game_context().screenshot_counter, 4);
    EXPECT_STREQ(get_screenshot_extension(2), "bmp");
    EXPECT_STREQ(get_screenshot_extension(3), "tga");
}

}  // namespace

}  // namespace zyn::core
