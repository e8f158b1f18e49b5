/*
 * Fills a SystemValues from uname and two /proc listings, each source setting its own fields. Both
 * listings pass through one line splitter, and their readers pick out the keys they know and skip
 * the rest. A source that cannot be read leaves its fields at their defaults, except the processor
 * count, which falls back to sysconf and then to 1.
 */
#include "platform/sysinfo/system_values.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/utsname.h>
#include <unistd.h>

namespace zyn::platform {
namespace {

// "key<tabs>: value" of a /proc listing line; false when the line has no colon.
bool split_proc_line(const std::string& line, std::string& key, std::string& value)
{
    const size_t colon = line.find(':');
    // Blank lines between processor blocks end here, with key and value left untouched.
    if (colon == std::string::npos)
        return false;
    key = line.substr(0, colon);
    while (!key.empty() && (key.back() == ' ' || key.back() == '\t'))
        key.pop_back();
    size_t start = colon + 1;
    while (start < line.size() && (line[start] == ' ' || line[start] == '\t'))
        ++start;
    value = line.substr(start);
    return true;
}

bool has_flag(const std::string& flags, const std::string& flag)
{
    // Compares whole words, since a substring search for "ht" would also accept a longer flag
    // containing those letters.
    std::istringstream words(flags);
    std::string word;
    while (words >> word)
        if (word == flag)
            return true;
    return false;
}

void read_cpu_info(SystemValues& values)
{
    std::ifstream file("/proc/cpuinfo");
    std::string line, key, value;
    int32_t processors = 0;
    while (std::getline(file, line)) {
        if (!split_proc_line(line, key, value))
            continue;
        if (key == "processor") {
            // Counted at the line that opens a block, so the count is 1 exactly while the first
            // block is read.
            ++processors;
        } else if (processors == 1) {  // the first processor speaks for all
            if (key == "vendor_id") {
                values.cpu_vendor = value;
            } else if (key == "model name") {
                values.cpu_brand = value;
            } else if (key == "flags") {
                values.has_feature_flags = true;
                values.hyper_threading_flag = has_flag(value, "ht");
            }
        }
    }
    values.logical_processors = processors;
    if (processors == 0) {
        // Reached when the listing cannot be opened or has no "processor" line; sysconf gives -1
        // on failure, so the result is at least 1.
        const long online = sysconf(_SC_NPROCESSORS_ONLN);
        values.logical_processors = online > 0 ? static_cast<int32_t>(online) : 1;
    }
}

void read_memory_info(SystemValues& values)
{
    std::ifstream file("/proc/meminfo");
    std::string line, key, value;
    while (std::getline(file, line)) {
        if (!split_proc_line(line, key, value))
            continue;
        // Parsing stops at the unit: "2048 kB" gives 2048, then 2097152 bytes. A value without
        // leading digits gives 0.
        const uint64_t bytes = std::strtoull(value.c_str(), nullptr, 10) * 1024;  // listed in kB
        if (key == "MemTotal")
            values.total_memory_bytes = bytes;
        else if (key == "MemAvailable")
            values.available_memory_bytes = bytes;
    }
}

}  // namespace

SystemValues read_system_values()
{
    SystemValues values;
    struct utsname names {};
    if (uname(&names) == 0) {
        values.system_name = names.sysname;
        values.release = names.release;
        values.machine = names.machine;
    }
    read_cpu_info(values);
    read_memory_info(values);
    return values;
}

}  // namespace zyn::platform
