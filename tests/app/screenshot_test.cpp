// The screenshot key: the next free name, the save and the message shown.

#include "app/screenshot.h"

#include "app/app_fixture.h"
#include "app/recording_services.h"
#include "core/game_context.h"
#include "core/language_table.h"
#include "platform/fs/file_system.h"

#include <gtest/gtest.h>

namespace {

// Points the global module loading services at fakes that are members of the fixture, so those
// pointers are valid only while a test's fixture exists.
class ScreenshotTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        write_game_file("Modules/Mod/module.ini", "");
        make_application();
        saved_loading = module_load_services();
        saved_messages = settings::messages;
        saved_counter = game_context().screenshot_counter;
        module_load_services().resources = &resources;
        module_load_services().widgets = &widgets;
        // File numbering starts from this counter, so with an empty folder the first screenshot is
        // tv1.
        game_context().screenshot_counter = 0;
        folder = m_home.path() + "/.local/share/Torvane Kaldrin ZYN2/Screenshots/Mod/";
    }
    void TearDown() override
    {
        // Must happen before the fixture is destroyed, or the global services would keep pointers
        // to dead fakes.
        module_load_services() = saved_loading;
        settings::messages = saved_messages;
        game_context().screenshot_counter = saved_counter;
        // Drops the translation one test loads, since the others expect the untranslated texts.
        language_table().clear();
        AppFixture::TearDown();
    }

    RecordingResources resources;
    RecordingWidgets widgets;
    ModuleLoadServices saved_loading;
    settings::MessagesSettings saved_messages;
    int32_t saved_counter = 0;
    std::string folder;
};

TEST_F(ScreenshotTest, SavesToTheNextFreeNameAndShowsThePath)
{
    settings::general.iScreenshotFormat = 1;
    settings::messages.bShowScreenshotPath = true;
    resources.save_succeeds = true;
    platform::make_folders(folder);
    // With tv1 and tv2 taken, the search that starts at counter 0 has to move on to tv3.
    platform::write_file(folder + "tv1.png", "x");
    platform::write_file(folder + "tv2.png", "x");
    take_screenshot();
    EXPECT_EQ(resources.calls, (std::vector<std::string>{"save " + folder + "tv3.png 1"}));
    // Without a translation the original text is the format.
    EXPECT_EQ(widgets.messages, (std::vector<std::string>{"Screenshot taken to " + folder + "tv3.png 4294967295"}));
}

TEST_F(ScreenshotTest, ATranslationWithOtherArgumentsIsNotUsedAsTheFormat)
{
    // The translation asks for a number where the message supplies a path, so its format does not
    // fit the argument and the original text is used.
    write_game_file("languages/en/a.csv", "ui_screenshot_taken_to_value|%d pictures\n");
    language_table().set_language_code(EngineString("en"));
    language_table().load_language_files(EngineString());
    settings::general.iScreenshotFormat = 0;
    settings::messages.bShowScreenshotPath = true;
    resources.save_succeeds = true;
    take_screenshot();
    EXPECT_EQ(widgets.messages, (std::vector<std::string>{"Screenshot taken to " + folder + "tv1.jpg 4294967295"}));
}

TEST_F(ScreenshotTest, FailureShowsTheFailureTextAndAnUnknownFormatDoesNothing)
{
    // `save_succeeds` is left false, so format 2 reaches the save call and fails there.
    settings::general.iScreenshotFormat = 2;
    take_screenshot();
    EXPECT_EQ(widgets.messages, (std::vector<std::string>{"STR NOT FOUND: ui_screenshot_failed 4294967295"}));
    settings::general.iScreenshotFormat = 7;
    take_screenshot();
    // The single entry comes from the format 2 attempt; format 7 added neither a save nor a
    // message.
    EXPECT_EQ(resources.calls.size(), 1u);
    EXPECT_EQ(widgets.messages.size(), 1u);
}

}  // namespace
