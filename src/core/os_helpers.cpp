#include "core/os_helpers.h"

#include <cerrno>
#include <cstring>

#include "core/embedded_resources.h"
#include "platform/digest/md5.h"
#include "platform/fs/file_system.h"
#include "platform/threads/threads.h"
#include "platform/window/clipboard.h"

namespace zyn::core {

void set_thread_name(const char* name)
{
    // Linux has no per-thread stack guarantee (stack kept free so that a
    // stack overflow still leaves room for the crash report); a crash handler
    // that needs it runs on an alternate signal stack of its own.
    platform::set_current_thread_name(name);
}

platform::ProcessId launch_process(const EngineString& program, const std::vector<EngineString>& arguments)
{
    std::vector<std::string> argv;
    argv.reserve(arguments.size());
    for (const EngineString& argument : arguments)
        argv.emplace_back(argument.c_str(), static_cast<size_t>(argument.get_length()));
    return platform::launch_process(program.c_str(), argv);
}

platform::ProcessId launch_process(const EngineString& program, const EngineString& argument)
{
    if (argument.empty())
        return launch_process(program, std::vector<EngineString>());
    return launch_process(program, std::vector<EngineString>{argument});
}

void watch_process(ProcessWatch watch)
{
    if (watch.process == 0)
        return;
    const uint32_t limit = watch.time_limit_ms > 0 ? static_cast<uint32_t>(watch.time_limit_ms) : 0;
    // A process that has ended (and been reaped) is not signalled: its id may
    // already belong to another process.
    if (platform::wait_process(watch.process, limit))
        return;
    platform::terminate_process(watch.process);
    platform::detach_process(watch.process);
}

EngineString get_program_path() { return EngineString(platform::get_program_path().c_str()); }

std::FILE* open_c_file(const char* path, const char* mode)
{
    if (!path || !mode)
        return nullptr;
    return std::fopen(platform::resolve_path(path).c_str(), mode);
}

bool close_c_file(std::FILE* file) { return file && std::fclose(file) == 0; }

bool path_exists(const char* path) { return path && platform::path_exists(platform::resolve_path(path)); }

EngineString get_clipboard_text() { return EngineString(platform::get_clipboard_text().c_str()); }

std::string load_resource_text(int32_t resource_number)
{
    for (int i = 0; i < kEmbeddedResourceCount; ++i) {
        const EmbeddedResource& resource = kEmbeddedResources[i];
        if (resource.number == resource_number)
            return std::string(reinterpret_cast<const char*>(resource.bytes), resource.size);
    }
    return std::string();
}

bool md5_hex(const void* data, size_t length, char out[kMd5HexSize])
{
    uint8_t digest[16];
    if (!platform::md5_digest(data, length, digest))
        return false;
    static const char kDigits[] = "0123456789abcdef";
    for (int i = 0; i < 16; ++i) {
        out[2 * i] = kDigits[digest[i] >> 4];
        out[2 * i + 1] = kDigits[digest[i] & 0x0F];
    }
    out[32] = '\0';
    return true;
}

std::string get_last_error_text()
{
    const int code = errno;
    if (code == 0)
        return std::string();
    char buffer[256];
    // The GNU strerror_r: thread-safe, returns the text (maybe not in buffer).
    return std::string(strerror_r(code, buffer, sizeof buffer));
}

}  // namespace zyn::core
