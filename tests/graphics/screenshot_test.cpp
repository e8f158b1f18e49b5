// The screenshot key: the next free name, the save and the message shown.

#include "graphics/screenshot.h"

#include "config/application_settings.h"
#include "core/context/game_context.h"
#include "core/files/current_module.h"
#include "core/log_fixture.h"
#include "core/text/engine_string.h"
#include "core/text/language_table.h"
#include "graphics/render_thread.h"
#include "graphics/renderer_hooks.h"
#include "platform/fs/file_system.h"
#include "support/seam_guard.h"
#include "support/settings_guard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zyn::graphics {

namespace {

// The renderer's save of the back buffer, recorded.
class SavingRenderer final : public RendererHooks {
public:
    // Turns a screenshot call into one line of text, path first and format number last, so a test
    // can compare the whole request at once. Other kinds are answered as done and left out, which
    // lets calls.size() count saves alone.
    bool run_render_call(const RenderCall& call) override
    {
        if (call.kind != kRenderCallScreenshot)
            return true;
        calls.push_back(std::string("save ") + call.text.c_str() + " " + std::to_string(call.value));
        return save_succeeds;
    }
    std::vector<std::string> calls;
    // Starts false, so a test that does not set it takes the failure path.
    bool save_succeeds = false;
};

// Fixes the module name, the home folder and the counter, which together decide the full path that
// a save must ask for.
class ScreenshotTest : public core::LogFixture {
protected:
    void SetUp() override
    {
        core::LogFixture::SetUp();
        // Copied before anything below overwrites them; TearDown writes these copies back.
        saved_selection = core::module_selection();
        saved_counter = core::game_context().screenshot_counter;
        // The program's folder is the working folder; languages are read from there.
        ASSERT_TRUE(platform::set_working_folder(m_home.path()));
        core::module_selection().current_module_name = core::EngineString("Mod");
        core::module_selection().module_path = core::EngineString("Modules\\Mod\\");
        core::game_context().screenshot_counter = 0;
        folder = m_home.path() + "/.local/share/Torvane Kaldrin ZYN2/Screenshots/Mod/";
    }
    void TearDown() override
    {
        core::module_selection() = saved_selection;
        core::game_context().screenshot_counter = saved_counter;
        core::language_table().clear();
        core::LogFixture::TearDown();
    }

    // The log's screen messages, each followed by its colour.
    [[nodiscard]] std::vector<std::string> messages() const
    {
        // The colour is appended in decimal, so opaque white, 0xFFFFFFFF, reads as 4294967295 in
        // the expected texts.
        std::vector<std::string> shown;
        for (const test_support::ScreenMessage& message : screen_messages())
            shown.push_back(message.text + " " + std::to_string(message.argb));
        return shown;
    }

    void write_game_file(const std::string& relative, const std::string& text) const
    {
        m_home.write_file(relative, text);
    }

    SavingRenderer resources;
    // Declared after resources and therefore destroyed before it, so the guard ends while the
    // renderer it was given still exists.
    test_support::SeamGuard<RendererHooks> renderer_guard{renderer_hooks_seam(), &resources};
    test_support::SettingsGuard<config::settings::GeneralSettings> m_general{config::settings::general};
    test_support::SettingsGuard<config::settings::MessagesSettings> m_messages{config::settings::messages};
    core::ModuleSelection saved_selection;
    int32_t saved_counter = 0;
    std::string folder;
};

// With tv1.png and tv2.png present the search has to stop at tv3.png. Format 1 gives the png
// ending and is also passed on as the call's value, the 1 at the end of the recorded save.
TEST_F(ScreenshotTest, SavesToTheNextFreeNameAndShowsThePath)
{
    config::settings::general.iScreenshotFormat = 1;
    config::settings::messages.bShowScreenshotPath = true;
    resources.save_succeeds = true;
    platform::make_folders(folder);
    platform::write_file(folder + "tv1.png", "x");
    platform::write_file(folder + "tv2.png", "x");
    take_screenshot();
    EXPECT_EQ(resources.calls, (std::vector<std::string>{"save " + folder + "tv3.png 1"}));
    // Without a translation the original text is the format.
    EXPECT_EQ(messages(), (std::vector<std::string>{"Screenshot taken to " + folder + "tv3.png 4294967295"}));
}

// The translation holds %d where the message needs a path, so formatting with it would read a
// string argument as a number. The expected text is therefore the original one. The test puts no
// pictures in the folder and format 0 gives jpg, hence tv1.jpg.
TEST_F(ScreenshotTest, ATranslationWithOtherArgumentsIsNotUsedAsTheFormat)
{
    write_game_file("languages/en/a.csv", "ui_screenshot_taken_to_value|%d pictures\n");
    core::language_table().set_language_code(core::EngineString("en"));
    core::language_table().load_language_files(core::EngineString());
    config::settings::general.iScreenshotFormat = 0;
    config::settings::messages.bShowScreenshotPath = true;
    resources.save_succeeds = true;
    take_screenshot();
    EXPECT_EQ(messages(), (std::vector<std::string>{"Screenshot taken to " + folder + "tv1.jpg 4294967295"}));
}

// Both sizes at the end count over the whole test: the failed save with format 2 leaves one call
// and one message, and format 7 must add neither.
TEST_F(ScreenshotTest, FailureShowsTheFailureTextAndAnUnknownFormatDoesNothing)
{
    config::settings::general.iScreenshotFormat = 2;
    take_screenshot();
    EXPECT_EQ(messages(), (std::vector<std::string>{"STR NOT FOUND: ui_screenshot_failed 4294967295"}));
    config::settings::general.iScreenshotFormat = 7;
    take_screenshot();
    EXPECT_EQ(resources.calls.size(), 1u);
    EXPECT_EQ(messages().size(), 1u);
}

}  // namespace

}  // namespace zyn::graphics
