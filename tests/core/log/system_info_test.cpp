/*
 * Feeds made-up machine values through build_system_info and checks the resulting fields and the
 * printed lines, so the outcome does not depend on the machine running the tests. The tests that
 * do so start from linux_machine() and override just the values they are about. Windows edition
 * names are checked directly on windows_edition_name. The last test alone reads the real machine,
 * through collect_system_info, and therefore expects to run on Linux.
 */
#include "core/log/system_info.h"

#include "platform/sysinfo/system_values.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace zyn::core {

namespace {

// The baseline has 8 logical processors, 8192 MB in total and 4096 MB available. Expected lines
// further down rely on these numbers, so a change here must be carried over to them. The
// hyper-threading flag keeps its default, and the tests that need it set it themselves.
platform::SystemValues linux_machine()
{
    platform::SystemValues values;
    values.system_name = "Linux";
    values.release = "6.1.0-18-amd64";
    values.machine = "x86_64";
    values.cpu_vendor = "GenuineIntel";
    values.cpu_brand = "Intel(R) Core(TM) i7-9700K CPU @ 3.60GHz";
    values.logical_processors = 8;
    values.has_feature_flags = true;
    values.total_memory_bytes = 8589934592ull;
    values.available_memory_bytes = 4294967296ull;
    return values;
}

// Converts to std::string so that whole vectors can be compared by content, order included, and
// searched for a literal.
std::vector<std::string> lines_of(const SystemInfo& info)
{
    std::vector<std::string> lines;
    for (const EngineString& line : system_info_lines(info))
        lines.emplace_back(line.c_str());
    return lines;
}

}  // namespace

TEST(SystemInfo, NamesWindowsEditionsByVersionAndProductType)
{
    struct Case {
        int32_t platform_id, major, minor, build;
        bool workstation, server_2003_r2;
        const char* expected;
    };
    // Neighbouring builds pin the limits from both sides: a workstation is Windows 10 up to 21999
    // and Windows 11 from 22000, and a server turns from 2016 to 2019 between 14393 and 14394. The
    // product type does not decide for 5.x: 5.1 is Windows XP even when not a workstation, and 5.2
    // is Windows Server 2003 even when it is one. An unlisted version such as 10.1 or 6.4 gives an
    // empty name, whereas an unknown platform gives a text with its number.
    const Case cases[] = {
        {2, 10, 0, 19045, true, false, "Windows 10"},
        {2, 10, 0, 21999, true, false, "Windows 10"},
        {2, 10, 0, 22000, true, false, "Windows 11"},
        {2, 10, 0, 22631, true, false, "Windows 11"},
        {2, 10, 0, 14393, false, false, "Windows Server 2016"},
        {2, 10, 0, 14394, false, false, "Windows Server 2019"},
        {2, 10, 0, 17763, false, false, "Windows Server 2019"},
        {2, 10, 0, 17764, false, false, "Windows Server 2022"},
        {2, 10, 0, 20349, false, false, "Windows Server 2025"},
        {2, 6, 0, 6002, true, false, "Windows Vista"},
        {2, 6, 0, 6002, false, false, "Windows Server 2008"},
        {2, 6, 1, 7601, true, false, "Windows 7"},
        {2, 6, 1, 7601, false, false, "Windows Server 2008 R2"},
        {2, 6, 2, 9200, true, false, "Windows 8"},
        {2, 6, 2, 9200, false, false, "Windows Server 2012"},
        {2, 6, 3, 9600, true, false, "Windows 8.1"},
        {2, 6, 3, 9600, false, false, "Windows Server 2012 R2"},
        {2, 5, 0, 2195, false, false, "Windows 2000"},
        {2, 5, 1, 2600, false, false, "Windows XP"},
        {2, 5, 2, 3790, true, false, "Windows Server 2003"},
        {2, 5, 2, 3790, true, true, "Windows Server 2003 R2"},
        {2, 10, 1, 0, true, false, ""},
        {2, 6, 4, 0, true, false, ""},
        {1, 4, 10, 0, true, false, "Unknown platform (1)"},
    };
    for (const Case& c : cases) {
        platform::WindowsVersion version;
        version.platform_id = c.platform_id;
        version.major = c.major;
        version.minor = c.minor;
        version.build = c.build;
        version.workstation = c.workstation;
        version.server_2003_r2 = c.server_2003_r2;
        EXPECT_STREQ(windows_edition_name(version).c_str(), c.expected)
            << c.major << "." << c.minor << "." << c.build << (c.workstation ? " workstation" : " server");
    }
}

TEST(SystemInfo, RoundsMemoryUpToWholeMegabytes)
{
    struct Case {
        uint64_t bytes;
        int32_t megabytes;
    };
    // A started megabyte counts as a whole one: 1048576 bytes are 1 MB and one byte more makes 2,
    // while 0 stays 0. The last two amounts do not fit in 32 bits, so the division must happen in
    // 64 bits before the result is narrowed.
    const Case cases[] = {
        {0, 0}, {1, 1}, {1048576, 1}, {1048577, 2}, {8589934592ull, 8192}, {8589934593ull, 8193},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(megabytes_rounded_up(c.bytes), c.megabytes) << c.bytes;
        // The same amount goes in as total and as available memory, which shows that both fields
        // are rounded alike.
        platform::SystemValues values = linux_machine();
        values.total_memory_bytes = c.bytes;
        values.available_memory_bytes = c.bytes;
        const SystemInfo info = build_system_info(values);
        EXPECT_EQ(info.memory_megabytes, c.megabytes) << c.bytes;
        EXPECT_EQ(info.available_megabytes, c.megabytes) << c.bytes;
    }
}

TEST(SystemInfo, HalvesTheCoreCountWhenHyperThreadingIsReported)
{
    struct Case {
        int32_t logical;
        bool has_flags, ht_flag;
        int32_t cores;
        bool hyper_threading;
        const char* count_line;
    };
    // The count is halved only when the flags could be read and the flag is set. The division
    // drops the remainder, so 7 gives 3 and a single logical processor gives 0, which is printed
    // as it is.
    const Case cases[] = {
        {8, true, true, 4, true, " - Count: 4 (HT)"}, {8, true, false, 8, false, " - Count: 8"},
        {7, true, true, 3, true, " - Count: 3 (HT)"}, {1, true, true, 0, true, " - Count: 0 (HT)"},
        {8, false, true, 8, false, " - Count: 8"},  // no feature function: no hyper-threading
    };
    for (const Case& c : cases) {
        platform::SystemValues values = linux_machine();
        values.logical_processors = c.logical;
        values.has_feature_flags = c.has_flags;
        values.hyper_threading_flag = c.ht_flag;
        const SystemInfo info = build_system_info(values);
        EXPECT_EQ(info.core_count, c.cores) << c.logical;
        EXPECT_EQ(info.hyper_threading, c.hyper_threading) << c.logical;
        const std::vector<std::string> lines = lines_of(info);
        // The line is searched for instead of compared by position, so this test does not depend
        // on the rest of the output.
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.count_line), lines.end()) << c.count_line;
    }
}

TEST(SystemInfo, NamesTheProcessorByBrandAndVendorTidied)
{
    struct Case {
        const char* brand;
        const char* vendor;
        const char* expected;
    };
    // Spaces at both ends are dropped and runs inside shrink to one. The vendor follows in
    // brackets, but stands alone without them when there is no brand; with neither, the name is
    // empty.
    const Case cases[] = {
        {"Intel(R) Core(TM) i7-9700K CPU @ 3.60GHz", "GenuineIntel",
         "Intel(R) Core(TM) i7-9700K CPU @ 3.60GHz (GenuineIntel)"},
        {"       Intel(R) Xeon(R)  CPU    E5-2680  ", "GenuineIntel", "Intel(R) Xeon(R) CPU E5-2680 (GenuineIntel)"},
        {"", "AuthenticAMD", "AuthenticAMD"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        platform::SystemValues values = linux_machine();
        values.cpu_brand = c.brand;
        values.cpu_vendor = c.vendor;
        EXPECT_STREQ(build_system_info(values).cpu_name.c_str(), c.expected) << c.brand;
    }
}

TEST(SystemInfo, PrintsTheMachineLineByLine)
{
    platform::SystemValues values = linux_machine();
    values.hyper_threading_flag = true;
    // The release "6.1.0-18-amd64" is cut to its numbers, x86_64 is printed as x64, and the 8
    // logical processors become 4. Comparing the whole list also shows that no Wine or GPU line
    // appears when those values are not set.
    const std::vector<std::string> expected = {
        "Dumping system info...",
        "-- OS: Linux",
        " - Version: 6.1.0",
        " - Arch: x64",
        "-- CPU: Intel(R) Core(TM) i7-9700K CPU @ 3.60GHz (GenuineIntel)",
        " - Count: 4 (HT)",
        "-- Memory: 8192 MB",
        " - Available: 4096 MB",
    };
    EXPECT_EQ(lines_of(build_system_info(values)), expected);
}

TEST(SystemInfo, PrintsWindowsWineAndEveryVideoController)
{
    platform::SystemValues values = linux_machine();
    values.machine = "i686";
    // The Windows version takes precedence over the Linux name and release left in the baseline.
    // Its values stand in the order platform, major, minor, build, workstation, R2.
    values.windows = platform::WindowsVersion{2, 10, 1, 0, true, false};
    values.wine_version = "8.0";
    // 4293918720 bytes are exactly 4095 MB; the amount is too large for a signed 32-bit number and
    // would turn negative in one. The second adapter shows that missing details do not suppress
    // its lines.
    values.video_controllers = {{"Adapter One", 4293918720u, "31.0.15.3623"}, {"Adapter Two", 0, ""}};
    const SystemInfo info = build_system_info(values);
    EXPECT_TRUE(info.is_wine);
    EXPECT_FALSE(info.is_x64);
    // Stops the test here on a wrong size, since the next check reads the first element.
    ASSERT_EQ(info.gpu_memory_megabytes.size(), 2u);
    EXPECT_EQ(info.gpu_memory_megabytes[0], 4095);
    const std::vector<std::string> lines = lines_of(info);
    const std::vector<std::string> expected = {
        "Dumping system info...",
        "-- OS: ",  // version 10.1 has no name
        " - Version: 10.1.0",
        " - Arch: x86",
        " - Wine: 8.0",
        "-- CPU: Intel(R) Core(TM) i7-9700K CPU @ 3.60GHz (GenuineIntel)",
        " - Count: 8",
        "-- Memory: 8192 MB",
        " - Available: 4096 MB",
        "-- GPU: Adapter One",
        " - Memory: 4095 MB",
        " - Driver Version: 31.0.15.3623",
        "-- GPU: Adapter Two",
        " - Memory: 0 MB",
        " - Driver Version: ",
    };
    EXPECT_EQ(lines, expected);
}

TEST(SystemInfo, ReadsTheKernelVersionFromItsRelease)
{
    struct Case {
        const char* release;
        int32_t major, minor, build;
    };
    const Case cases[] = {
        {"6.1.0-18-amd64", 6, 1, 0},
        {"5.15.133.1-microsoft-standard-WSL2", 5, 15, 133},
        {"4.19", 4, 19, 0},
        {"unknown", 0, 0, 0},
    };
    for (const Case& c : cases) {
        platform::SystemValues values = linux_machine();
        values.release = c.release;
        const SystemInfo info = build_system_info(values);
        EXPECT_EQ(info.os_major, c.major) << c.release;
        EXPECT_EQ(info.os_minor, c.minor) << c.release;
        EXPECT_EQ(info.os_build, c.build) << c.release;
    }
}

TEST(SystemInfo, CollectsTheRunningMachine)
{
    // Has to come first, because system_info() hands out what was collected here.
    collect_system_info();
    const SystemInfo& info = system_info();
    EXPECT_STREQ(info.os_name.c_str(), "Linux");
    // Zero is allowed: one logical processor with hyper-threading reported halves to 0.
    EXPECT_GE(info.core_count, 0);
    EXPECT_GT(info.memory_megabytes, 0);
    EXPECT_TRUE(info.gpu_names.empty());
}

}  // namespace zyn::core
