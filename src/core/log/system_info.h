#pragma once
// A short description of the machine, collected at start-up, written to the
// log, and used to choose the thread settings on a first run.

#include <cstdint>
#include <vector>

#include "core/text/engine_string.h"

namespace zyn::platform {
struct SystemValues;
struct WindowsVersion;
}  // namespace zyn::platform

namespace zyn::core {

struct SystemInfo {
    EngineString cpu_name;   // "brand (vendor)", or the vendor alone
    int32_t core_count = 0;  // logical processors, halved when hyper-threading is reported
    bool hyper_threading = false;
    int32_t memory_megabytes = 0;     // total physical memory, MB of 2^20 bytes, rounded up
    int32_t available_megabytes = 0;  // available physical memory, rounded up
    EngineString os_name;             // empty when the system's version has no name
    int32_t os_major = 0;
    int32_t os_minor = 0;
    int32_t os_build = 0;
    bool is_x64 = false;
    EngineString wine_version;  // empty when not under Wine
    bool is_wine = false;
    std::vector<EngineString> gpu_names;            // one per video controller
    std::vector<int32_t> gpu_memory_megabytes;      // same order, rounded down
    std::vector<EngineString> gpu_driver_versions;  // same order

    // Writes the description to the log, one log_message per line.
    void print() const;
};

// The process's description; empty until collect_system_info.
SystemInfo& system_info();

// Reads the running machine into system_info(). The program entry calls it
// after the log is open, then system_info().print().
void collect_system_info();

// The rules that turn the system's raw values into the description.
SystemInfo build_system_info(const platform::SystemValues& values);
// The edition name of a Windows version; empty when the table has none.
EngineString windows_edition_name(const platform::WindowsVersion& version);
// Bytes to megabytes of 2^20, plus one when any of the low 20 bits is set.
int32_t megabytes_rounded_up(uint64_t bytes);
// The lines that print writes, in order.
std::vector<EngineString> system_info_lines(const SystemInfo& info);

}  // namespace zyn::core
