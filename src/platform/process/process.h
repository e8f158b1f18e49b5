#pragma once
// Processes: starting programs with an argument vector (never a shell string),
// the single-instance lock and the program's own path.

#include <cstdint>
#include <string>
#include <vector>

namespace zyn::platform {

using ProcessId = int64_t;  // 0 = no process

// Starts the program with these arguments (argv[1..]), the environment and
// working folder of this process, and no open files beyond the standard three;
// 0 when it does not exist or cannot be started. A program with a separator
// ('/' or '\') is a path (resolved like resolve_path); a bare name is searched
// on PATH.
ProcessId launch_process(const std::string& program, const std::vector<std::string>& arguments);
// The same, with "NAME=value" entries added to the child's environment alone
// (an entry replaces a variable of the same name). What the child is handed
// this way is readable by its own user only, unlike its arguments, which
// every user of the machine sees in the process list.
ProcessId launch_process(const std::string& program, const std::vector<std::string>& arguments,
                         const std::vector<std::string>& extra_environment);
// The variable's value when it is set, and the variable removed from this
// process's environment, so no later child inherits it.
bool take_environment_variable(const char* name, std::string& value);
// Waits for the process; timeout_ms 0 waits without limit. True when it has
// ended (it is then reaped; waiting again, or for an id this layer does not
// know, is true at once). False on time-out or for the id 0.
bool wait_process(ProcessId process, uint32_t timeout_ms);
// Kills the process (no effect on one already reaped); wait for or detach it afterwards.
void terminate_process(ProcessId process);
// Forgets a process that is not waited for; it is reaped in the background, so
// it leaves no zombie behind.
void detach_process(ProcessId process);

std::string get_program_path();  // full path of the running executable; empty when unknown
std::string
get_program_folder();  // ZYN2_HOME when set and not empty, else the executable's folder; no trailing separator

// A lock that one process of the user holds at a time, in place of a named
// mutex: a file in $XDG_RUNTIME_DIR (else the temp folder) named after the
// lock, the user id and ".lock", locked with flock. A second object of the same
// name, in this or another process, sees already_running(). Released when the
// object dies, by release() or when the process ends. When the lock file
// cannot be opened the lock is not held and already_running() is false.
class SingleInstanceLock {
public:
    explicit SingleInstanceLock(const std::string& name);
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;
    [[nodiscard]] bool already_running() const { return m_already_running; }
    [[nodiscard]] bool is_held() const { return m_fd >= 0; }
    void release();

private:
    int m_fd = -1;
    bool m_already_running = false;
};

// Opens a URL with the desktop's handler (xdg-open, the URL as one argument).
// Only "http://", "https://", "ftp://" and "ts3server://" URLs are opened;
// false for any other text or when the handler cannot be started.
bool open_url(const std::string& url);

// Hands memory the process no longer uses back to the system (the heap's
// free pages), as far as the system allows.
void trim_working_set();

}  // namespace zyn::platform
