/*
 * Turns the raw values of the running machine into a SystemInfo, and that into the lines written
 * to the log. collect_system_info passes what the platform layer read through build_system_info
 * and stores the result in the one static object behind system_info(); print then formats that
 * object through system_info_lines. Until the collection has run, print writes the default values.
 * The building and formatting functions depend on their arguments alone, so they can be run on any
 * set of values.
 */
#include "core/log/system_info.h"

#include "core/log/log.h"
#include "platform/sysinfo/system_values.h"

#include <cstdlib>
#include <string>

namespace zyn::core {

namespace {

// Runs of blanks become one blank, and white space is trimmed from both ends.
EngineString tidy_name(const std::string& text)
{
    std::string tidy;
    for (char c : text) {
        // Only the blank itself is collapsed; tabs and line breaks inside the text stay. "  A   B
        // " becomes " A B " here and "A B" after the trim.
        if (c == ' ' && !tidy.empty() && tidy.back() == ' ')
            continue;
        tidy.push_back(c);
    }
    const char* const kWhiteSpace = " \t\r\n";
    const size_t first = tidy.find_first_not_of(kWhiteSpace);
    const size_t last = tidy.find_last_not_of(kWhiteSpace);
    EngineString name;
    // Text that is empty or all white space has no first character to keep: name stays empty, and
    // substr is not called with npos, which would throw.
    if (first != std::string::npos)
        name.assign_standard_string(tidy.substr(first, last - first + 1));
    return name;
}

// Version 10.0 covers several server releases, so the build number decides. Each limit is one
// above the last build given the earlier name: 17763 is still 2019, while 17764 is already 2022.
// Builds from 20349 up all get the last name.
std::string server_2016_or_later(int32_t build)
{
    if (build < 14394)
        return "Windows Server 2016";
    if (build < 17764)
        return "Windows Server 2019";
    if (build < 20349)
        return "Windows Server 2022";
    return "Windows Server 2025";
}

// The first three numbers of a kernel release such as "6.1.0-18-amd64".
void parse_release(const std::string& release, int32_t& major, int32_t& minor, int32_t& build)
{
    // The outputs are filled in order and parsing stops at the first gap, so numbers that were not
    // reached keep the caller's values. "6.1-rc" sets 6 and 1 and leaves build alone.
    int32_t* const parts[3] = {&major, &minor, &build};
    const char* p = release.c_str();
    for (int32_t* part : parts) {
        char* end = nullptr;
        const long value = std::strtol(p, &end, 10);
        // strtol leaves end at p when it finds no digits, as after the dot of "6."; the output is
        // then not overwritten with 0.
        if (end == p)
            return;
        *part = static_cast<int32_t>(value);
        if (*end != '.')
            return;
        p = end + 1;
    }
}

}  // namespace

EngineString windows_edition_name(const platform::WindowsVersion& version)
{
    if (version.platform_id != platform::WindowsVersion::kPlatformNt)
        return EngineString::format("Unknown platform (%d)", version.platform_id);
    const bool workstation = version.workstation;
    std::string name;
    // Windows 10 and 11 both report 10.0 and differ only by build: 19045 gives "Windows 10", 22000
    // gives "Windows 11".
    if (version.major == 10 && version.minor == 0) {
        if (workstation)
            name = version.build >= 22000 ? "Windows 11" : "Windows 10";
        else
            name = server_2016_or_later(version.build);
    } else if (version.major == 6 && version.minor == 0) {
        name = workstation ? "Windows Vista" : "Windows Server 2008";
    } else if (version.major == 6 && version.minor == 1) {
        name = workstation ? "Windows 7" : "Windows Server 2008 R2";
    } else if (version.major == 6 && version.minor == 2) {
        name = workstation ? "Windows 8" : "Windows Server 2012";
    } else if (version.major == 6 && version.minor == 3) {
        name = workstation ? "Windows 8.1" : "Windows Server 2012 R2";
    } else if (version.major == 5 && version.minor == 0) {
        // The 5.x names do not depend on the workstation flag.
        name = "Windows 2000";
    } else if (version.major == 5 && version.minor == 1) {
        name = "Windows XP";
    } else if (version.major == 5 && version.minor == 2) {
        name = version.server_2003_r2 ? "Windows Server 2003 R2" : "Windows Server 2003";
    }
    // A version pair that no branch matches, such as 6.4, reaches this point with an empty name.
    EngineString result;
    result.assign_standard_string(name);
    return result;
}

int32_t megabytes_rounded_up(uint64_t bytes)
{
    // Shifting before adding the extra one keeps the sum from overflowing, which adding 0xFFFFF to
    // the byte count first could do. 1048576 bytes give 1 + 0, 1048577 give 1 + 1.
    const uint64_t megabytes = (bytes >> 20) + ((bytes & 0xFFFFF) != 0 ? 1 : 0);
    return static_cast<int32_t>(megabytes);
}

SystemInfo build_system_info(const platform::SystemValues& values)
{
    SystemInfo info;
    info.core_count = values.logical_processors;
    // A Windows version supplies both numbers and name; without one, the numbers come from the
    // release text and the name from the system name.
    if (values.windows) {
        info.os_major = values.windows->major;
        info.os_minor = values.windows->minor;
        info.os_build = values.windows->build;
        info.os_name = tidy_name(windows_edition_name(*values.windows).c_str());
    } else {
        parse_release(values.release, info.os_major, info.os_minor, info.os_build);
        info.os_name = tidy_name(values.system_name);
    }
    // An exact, case-sensitive match on the Linux and the Windows spelling of 64-bit x86.
    info.is_x64 = values.machine == "x86_64" || values.machine == "AMD64";
    info.is_wine = !values.wine_version.empty();
    info.wine_version.assign_standard_string(values.wine_version);

    // Tidied after joining, so padding at the end of the brand merges with the blank before the
    // bracket: "X   " and "V" give "X (V)".
    info.cpu_name = tidy_name(values.cpu_brand.empty() ? values.cpu_vendor
                                                       : values.cpu_brand + " (" + values.cpu_vendor + ")");
    // The flag counts only when the feature flags could be read. The halving below takes two
    // logical processors per core, so 16 become 8.
    info.hyper_threading = values.has_feature_flags && values.hyper_threading_flag;
    if (info.hyper_threading)
        info.core_count /= 2;

    info.memory_megabytes = megabytes_rounded_up(values.total_memory_bytes);
    info.available_megabytes = megabytes_rounded_up(values.available_memory_bytes);

    // The three lists grow together, one entry each per controller; system_info_lines relies on
    // this when it uses one index for all of them.
    for (const platform::VideoController& controller : values.video_controllers) {
        EngineString name, driver;
        name.assign_standard_string(controller.name);
        driver.assign_standard_string(controller.driver_version);
        info.gpu_names.push_back(name);
        info.gpu_memory_megabytes.push_back(static_cast<int32_t>(controller.adapter_ram_bytes >> 20));
        info.gpu_driver_versions.push_back(driver);
    }
    return info;
}

std::vector<EngineString> system_info_lines(const SystemInfo& info)
{
    std::vector<EngineString> lines;
    lines.push_back("Dumping system info...");
    lines.push_back(EngineString::format("-- OS: %s", info.os_name.c_str()));
    lines.push_back(EngineString::format(" - Version: %d.%d.%d", info.os_major, info.os_minor, info.os_build));
    lines.push_back(EngineString::format(" - Arch: %s", info.is_x64 ? "x64" : "x86"));
    if (info.is_wine)
        lines.push_back(EngineString::format(" - Wine: %s", info.wine_version.c_str()));
    lines.push_back(EngineString::format("-- CPU: %s", info.cpu_name.c_str()));
    lines.push_back(EngineString::format(" - Count: %d%s", info.core_count, info.hyper_threading ? " (HT)" : ""));
    lines.push_back(EngineString::format("-- Memory: %d MB", info.memory_megabytes));
    lines.push_back(EngineString::format(" - Available: %d MB", info.available_megabytes));
    // Bounded by gpu_names alone, so the other two lists must be at least as long.
    for (size_t i = 0; i < info.gpu_names.size(); ++i) {
        lines.push_back(EngineString::format("-- GPU: %s", info.gpu_names[i].c_str()));
        lines.push_back(EngineString::format(" - Memory: %d MB", info.gpu_memory_megabytes[i]));
        lines.push_back(EngineString::format(" - Driver Version: %s", info.gpu_driver_versions[i].c_str()));
    }
    return lines;
}

void SystemInfo::print() const
{
    // The line goes in as an argument, not as the format, so a '%' in a device name is printed as
    // it is.
    for (const EngineString& line : system_info_lines(*this))
        log_message("%s", line.c_str());
}

SystemInfo& system_info()
{
    // Built on the first call, which the language makes thread-safe; later reads and writes
    // through the reference take no lock.
    static SystemInfo info;
    return info;
}

// Assigns into the existing object, so references from system_info() stay valid and a second call
// replaces the GPU lists instead of adding to them.
void collect_system_info() { system_info() = build_system_info(platform::read_system_values()); }

}  // namespace zyn::core
