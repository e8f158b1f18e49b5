#pragma once
// The machine's raw description as the system reports it: the operating
// system's name and version, the processor's identification, physical
// memory and the video controllers. The engine turns these into its
// SystemInfo (core/log/system_info.h); tests fill the struct by hand.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zyn::platform {

// The version record of a Windows system, which names its edition. Never
// filled on Linux; kept so the edition table can be checked on its own.
struct WindowsVersion {
    static constexpr int32_t kPlatformNt = 2;
    int32_t platform_id = kPlatformNt;
    int32_t major = 0;
    int32_t minor = 0;
    int32_t build = 0;
    bool workstation = true;      // the product type; anything else counts as a server
    bool server_2003_r2 = false;  // the system metric that tells Server 2003 R2 apart
};

struct VideoController {
    std::string name;
    uint32_t adapter_ram_bytes = 0;  // 32-bit as the system reports it
    std::string driver_version;
};

struct SystemValues {
    std::string system_name;  // the kernel's name (uname sysname), e.g. "Linux"
    std::string release;      // the kernel's release text, e.g. "6.1.0-18-amd64"
    std::string machine;      // the hardware name, e.g. "x86_64"
    std::optional<WindowsVersion> windows;
    std::string wine_version;  // empty when not running under Wine

    std::string cpu_vendor;  // the 12-character vendor text, e.g. "GenuineIntel"
    std::string cpu_brand;   // the brand text; empty when the processor gives none
    int32_t logical_processors = 0;
    bool has_feature_flags = false;     // the processor answered its feature function
    bool hyper_threading_flag = false;  // the feature flag "ht" (function 1, EDX bit 28)

    uint64_t total_memory_bytes = 0;
    uint64_t available_memory_bytes = 0;

    std::vector<VideoController> video_controllers;
};

// Reads the running machine: uname, /proc/cpuinfo and /proc/meminfo. There
// is no graphics device layer to ask yet, so no video controllers are listed.
SystemValues read_system_values();

}  // namespace zyn::platform
