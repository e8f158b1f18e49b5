/*
 * Reads the values of the machine the test runs on, so the checks are ranges and relations that
 * hold on any Linux system rather than fixed numbers.
 */
#include "platform/sysinfo/system_values.h"

#include <gtest/gtest.h>

namespace zyn::platform {

TEST(SystemValues, ReadsTheRunningMachine)
{
    const platform::SystemValues values = platform::read_system_values();
    EXPECT_EQ(values.system_name, "Linux");
    EXPECT_FALSE(values.release.empty());
    EXPECT_FALSE(values.machine.empty());
    // The Windows and Wine values have to stay unset on a native Linux system.
    EXPECT_FALSE(values.windows.has_value());
    EXPECT_TRUE(values.wine_version.empty());
    EXPECT_GE(values.logical_processors, 1);
    EXPECT_GT(values.total_memory_bytes, 0u);
    EXPECT_GT(values.available_memory_bytes, 0u);
    EXPECT_LE(values.available_memory_bytes, values.total_memory_bytes);
    EXPECT_EQ(values.total_memory_bytes % 1024, 0u);  // listed in kB
    EXPECT_TRUE(values.video_controllers.empty());    // no graphics device layer to ask yet
}

}  // namespace zyn::platform
