// The screenshot key: the next free name, the save and the message shown.

#include "graphics/screenshot.h"

#include "config/application_settings.h"
#include "core/current_module.h"
#include "core/engine_string.h"
#include "core/game_context.h"
#include "core/language_table.h"
#include "core/log_fixture.h"
#include "graphics/render_thread.h"
#include "graphics/renderer_hooks.h"
#include "graphics/screen_ui.h"
#include "platform/fs/file_system.h"
#include "support/seam_guard.h"
#include "support/settings_guard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The renderer's save of the back buffer, recorded.
class SavingRenderer final : public RendererHooks {
public:
    bool run_render_call(const RenderCall& call) override
    {
        if (call.kind != kRenderCallScreenshot)
            return true;
        calls.push_back(std::string("save ") + call.text.c_str() + " " + std::to_string(call.value));
        return save_succeeds;
    }
    std::vector<std::string> calls;
    bool save_succeeds = false;
};

// The messages shown, each followed by its colour.
class MessageUi final : public ScreenUi {
public:
    void display_message(const EngineString& text, uint32_t argb) override
    {
        messages.push_back(std::string(text.c_str()) + " " + std::to_string(argb));
    }
    std::vector<std::string> messages;
};

class ScreenshotTest : public LogFixture {
protected:
    void SetUp() override
    {
        LogFixture::SetUp();
        saved_selection = module_selection();
        saved_counter = game_context().screenshot_counter;
        // The program's folder is the working folder; languages are read from there.
        ASSERT_TRUE(platform::set_working_folder(m_home.path()));
        module_selection().current_module_name = EngineString("Mod");
        module_selection().module_path = EngineString("Modules\\Mod\\");
        game_context().screenshot_counter = 0;
        folder = m_home.path() + "/.local/share/Torvane Kaldrin ZYN2/Screenshots/Mod/";
    }
    void TearDown() override
    {
        module_selection() = saved_selection;
        game_context().screenshot_counter = saved_counter;
        language_table().clear();
        LogFixture::TearDown();
    }

    void write_game_file(const std::string& relative, const std::string& text) const
    {
        m_home.write_file(relative, text);
    }

    SavingRenderer resources;
    MessageUi widgets;
    SeamGuard<RendererHooks> renderer_guard{renderer_hooks_seam(), &resources};
    SeamGuard<ScreenUi> ui_guard{screen_ui_seam(), &widgets};
    SettingsGuard<settings::GeneralSettings> m_general{settings::general};
    SettingsGuard<settings::MessagesSettings> m_messages{settings::messages};
    ModuleSelection saved_selection;
    int32_t saved_counter = 0;
    std::string folder;
};

TEST_F(ScreenshotTest, SavesToTheNextFreeNameAndShowsThePath)
{
    settings::general.iScreenshotFormat = 1;
    settings::messages.bShowScreenshotPath = true;
    resources.save_succeeds = true;
    platform::make_folders(folder);
    platform::write_file(folder + "tv1.png", "x");
    platform::write_file(folder + "tv2.png", "x");
    take_screenshot();
    EXPECT_EQ(resources.calls, (std::vector<std::string>{"save " + folder + "tv3.png 1"}));
    // Without a translation the original text is the format.
    EXPECT_EQ(widgets.messages, (std::vector<std::string>{"Screenshot taken to " + folder + "tv3.png 4294967295"}));
}

TEST_F(ScreenshotTest, ATranslationWithOtherArgumentsIsNotUsedAsTheFormat)
{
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
    settings::general.iScreenshotFormat = 2;
    take_screenshot();
    EXPECT_EQ(widgets.messages, (std::vector<std::string>{"STR NOT FOUND: ui_screenshot_failed 4294967295"}));
    settings::general.iScreenshotFormat = 7;
    take_screenshot();
    EXPECT_EQ(resources.calls.size(), 1u);
    EXPECT_EQ(widgets.messages.size(), 1u);
}

}  // namespace
