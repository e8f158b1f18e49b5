#pragma once
// Small operating-system services: thread names, starting and watching
// programs, the program's own path, C files, file searches, the clipboard,
// embedded resources, MD5 digests and the last error's text.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/text/engine_string.h"
#include "platform/process/process.h"

namespace zyn::core {

// Names the calling thread for debuggers and crash reports.
void set_thread_name(const char* name);

// Starts the program with these arguments, each passed as it is (no shell,
// nothing split); 0 when it cannot be started.
platform::ProcessId launch_process(const EngineString& program, const std::vector<EngineString>& arguments);
// The same with one argument, passed whole; an empty one passes none.
platform::ProcessId launch_process(const EngineString& program, const EngineString& argument);

// A process to end after a time limit.
struct ProcessWatch {
    platform::ProcessId process = 0;
    int32_t time_limit_ms = 0;  // 0 or less: no limit
};
// Thread body: waits for the process to end, at most the time limit, and ends it when it still runs then.
void watch_process(ProcessWatch watch);

// The full path of the running program file.
EngineString get_program_path();

// fopen on the resolved path; null on failure.
std::FILE* open_c_file(const char* path, const char* mode);
// True when closing succeeded (null is not closed and gives false).
bool close_c_file(std::FILE* file);
// True when a search for the path or wildcard pattern finds at least one entry.
bool path_exists(const char* path);

// The clipboard's text; empty when there is none.
EngineString get_clipboard_text();

// The text of the program's embedded resource with that number; empty when there is none.
std::string load_resource_text(int32_t resource_number);

constexpr size_t kMd5HexSize = 33;  // 32 lowercase hex digits and the terminator
// The MD5 digest of the bytes as 32 lowercase hex digits in out; false when it cannot be computed.
bool md5_hex(const void* data, size_t length, char out[kMd5HexSize]);

// The system's text for the calling thread's last error code (errno); empty when it is 0.
std::string get_last_error_text();

}  // namespace zyn::core
