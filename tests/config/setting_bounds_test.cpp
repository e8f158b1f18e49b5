/*
 * Checks that bound_setting cuts an integer setting to its range, stores the result back through
 * its argument and logs a warning when it had to change the value. The fixture points the shared
 * log at a file in the test's home directory, which the test reads back.
 */
#include "config/setting_bounds.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "config_fixture.h"
#include "core/log/log.h"

namespace zyn::config {

namespace {

class SettingBoundsTest : public ConfigFixture {
protected:
    void SetUp() override
    {
        ConfigFixture::SetUp();
        m_saved_log = core::log_settings();
        core::log_settings().log_path = home_path("bounds_log.txt").c_str();
        core::log_settings().threaded = false;
        ASSERT_TRUE(core::open_log());
    }
    void TearDown() override
    {
        core::close_log();
        // The log is closed before its former settings return.
        core::log_settings() = m_saved_log;
        ConfigFixture::TearDown();
    }

    core::LogSettings m_saved_log;
};

TEST_F(SettingBoundsTest, AValueOutsideIsCutKeptAndNamedInAWarning)
{
    struct Case {
        int32_t value;
        int32_t bounded;
        const char* warning;  // null: none
    };
    // Both limits are inclusive: 0 and 64 pass without a warning.
    const Case cases[] = {
        {12, 12, nullptr},
        {0, 0, nullptr},
        {64, 64, nullptr},
        {INT_MAX, 64, "WARNING: [Threads] iNumTaskThreads of 2147483647 is outside 0..64; using 64"},
        {-3, 0, "WARNING: [Threads] iNumTaskThreads of -3 is outside 0..64; using 0"},
    };
    for (const Case& c : cases) {
        int32_t setting = c.value;
        EXPECT_EQ(bound_setting(setting, "Threads", "iNumTaskThreads", 0, 64), c.bounded) << c.value;
        EXPECT_EQ(setting, c.bounded) << "the setting keeps the bounded value, so a save writes it";
    }
    // Closed here so the file is complete before it is read; TearDown then calls close_log again.
    core::close_log();
    const std::string log = read_whole_file(home_path("bounds_log.txt"));
    for (const Case& c : cases) {
        if (c.warning) {
            EXPECT_NE(log.find(c.warning), std::string::npos) << log;
        }
    }
    EXPECT_EQ(log.find("of 12 "), std::string::npos) << log;
}

}  // namespace

}  // namespace zyn::config
