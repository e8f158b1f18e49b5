#pragma once
// Processes: starting programs with an argument vector (never a shell string),
// the single-instance lock and the program's own path.

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

using ProcessId = int64_t;  // 0 = no process

// Starts the program with these arguments (argv[1..]); 0 when it cannot be started.
ProcessId launch_process(const std::string& program, const std::vector<std::string>& arguments);
// Waits for the process; timeout_ms 0 waits without limit. True when it has ended.
bool wait_process(ProcessId process, uint32_t timeout_ms);
void terminate_process(ProcessId process);
// Forgets a process that is not waited for, so it leaves no zombie behind.
void detach_process(ProcessId process);

std::string get_program_path();  // full path of the running executable
std::string get_program_folder(); // ZYN2_HOME when set, else the executable's folder

// A process-wide lock held through a locked file; released when the object dies or the process ends.
class SingleInstanceLock {
public:
    explicit SingleInstanceLock(const std::string& name);
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;
    [[nodiscard]] bool already_running() const { return m_already_running; }
    void release();

private:
    int m_fd = -1;
    bool m_already_running = false;
};

// Opens a URL with the desktop's handler (xdg-open, the URL as one argument).
bool open_url(const std::string& url);

}  // namespace platform
