// The first run: the thread and texture settings follow the machine the
// program entry described, and are saved into the user's configuration.

#include "app/app_fixture.h"
#include "app/win_main.h"
#include "config/config_files.h"
#include "config/rendering_settings.h"
#include "core/log/system_info.h"
#include "support/file_text.h"

#include <gtest/gtest.h>

#include <string>

namespace zyn::app {

namespace {

// The first-run step writes to the global settings, so the guards cover both groups that the test
// compares.
class FirstRunTest : public AppFixture {
protected:
    test_support::SettingsGuard<config::settings::ThreadsSettings> m_threads{config::settings::threads};
    test_support::SettingsGuard<config::settings::GraphicsSettings> m_graphics{config::settings::graphics};
};

TEST_F(FirstRunTest, SettingsFollowTheMachineWhateverTheSystemsVersion)
{
    struct Case {
        int32_t cores;
        bool x64;
        int32_t megabytes;
        int32_t os_major;  // the kernel's on this platform: it plays no part
        bool threaded_renderer, threaded_animation;
        int32_t task_threads;
        bool on_demand_textures;
    };
    // Task threads are one fewer than the cores, 4 giving 3, but never below 0, so 0 cores gives 0
    // and not -1. On-demand textures come on at 2048 MB without x64 and are off at 2049, and with
    // x64 they stay off even at 1024. The first two cases differ only in os_major and expect the
    // same result.
    const Case cases[] = {
        {4, true, 8192, 10, true, true, 3, false},   {4, true, 8192, 5, true, true, 3, false},
        {2, true, 8192, 4, true, false, 1, false},   {1, false, 2048, 6, false, false, 0, true},
        {1, false, 2049, 5, false, false, 0, false}, {0, true, 1024, 5, false, false, 0, false},
    };
    config::load_config_files(core::EngineString(), core::EngineString("Mod"), core::EngineString("Modules\\Mod\\"));
    for (const Case& c : cases) {
        core::SystemInfo info;
        info.core_count = c.cores;
        info.is_x64 = c.x64;
        info.memory_megabytes = c.megabytes;
        info.os_major = c.os_major;
        // The call clears this flag, as checked below, so each case has to raise it again to count
        // as a first run.
        config::settings::general.bFirstRun = true;
        apply_first_run_settings(info);
        SCOPED_TRACE(::testing::Message() << c.cores << " cores, os " << c.os_major << ", " << c.megabytes << " MB");
        EXPECT_EQ(config::settings::threads.bThreadedRenderer, c.threaded_renderer);
        EXPECT_EQ(config::settings::threads.bThreadedSkeletalAnimation, c.threaded_animation);
        EXPECT_EQ(config::settings::threads.iNumTaskThreads, c.task_threads);
        EXPECT_EQ(config::settings::graphics.bOnDemandTextures, c.on_demand_textures);
        EXPECT_FALSE(config::settings::general.bFirstRun);

        // Read back from disk, since the checks above only see the settings in memory. The fourth
        // case saves bOnDemandTextures as true and the fifth as false, so a file left over from
        // the case before would be noticed.
        const std::string saved = test_support::read_file_text(config::get_user_config_path().c_str());
        EXPECT_NE(saved.find(std::string("bOnDemandTextures=") + (c.on_demand_textures ? "true" : "false")),
                  std::string::npos);
        EXPECT_NE(saved.find("bFirstRun=false"), std::string::npos);
    }
}

}  // namespace

}  // namespace zyn::app
