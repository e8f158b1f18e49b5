#include "platform/process/process.h"

#include "platform/fs/file_system.h"

#include <malloc.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

extern char** environ;

namespace zyn::platform {
namespace {

// The children this layer started and has not reaped, each with a pidfd
// (-1 when the kernel has none). A pid is reaped only under the table's lock
// and only while it is listed, so a signal sent under the lock can never reach
// a later process that reuses the number.
struct ChildTable {
    std::mutex mutex;
    std::unordered_map<pid_t, int> pidfds;
};

ChildTable& children()
{
    static ChildTable* table = new ChildTable;  // never destroyed: reapers may run during exit
    return *table;
}

// Reaps the child when it has ended; the caller holds the table's lock.
bool try_reap_locked(ChildTable& table, pid_t pid)
{
    int status = 0;
    pid_t result;
    do {
        result = waitpid(pid, &status, WNOHANG);
    } while (result < 0 && errno == EINTR);
    if (result == 0)
        return false;
    // Ended, or no longer a child of ours (ECHILD): either way it is gone.
    auto found = table.pidfds.find(pid);
    if (found != table.pidfds.end()) {
        if (found->second >= 0)
            close(found->second);
        table.pidfds.erase(found);
    }
    return true;
}

// Through syscall(): the C library's own declarations of these two lack C
// linkage in this glibc version. Both fail cleanly on kernels without pidfds.
int open_pidfd(pid_t pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }

bool kill_through_pidfd(int pidfd) { return syscall(SYS_pidfd_send_signal, pidfd, SIGKILL, nullptr, 0) == 0; }

void* reap_in_background(void* argument)
{
    const pid_t pid = static_cast<pid_t>(reinterpret_cast<intptr_t>(argument));
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    return nullptr;
}

void start_reaper(pid_t pid)
{
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return;
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_attr_setstacksize(&attributes, 65536);
    pthread_t thread;
    pthread_create(&thread, &attributes, reap_in_background, reinterpret_cast<void*>(static_cast<intptr_t>(pid)));
    pthread_attr_destroy(&attributes);
}

bool starts_with(const std::string& text, const char* prefix)
{
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

std::string variable_name(const std::string& entry) { return entry.substr(0, entry.find('=')); }

}  // namespace

ProcessId launch_process(const std::string& program, const std::vector<std::string>& arguments)
{
    return launch_process(program, arguments, {});
}

ProcessId launch_process(const std::string& program, const std::vector<std::string>& arguments,
                         const std::vector<std::string>& extra_environment)
{
    if (program.empty())
        return 0;
    const bool is_path = program.find_first_of("/\\") != std::string::npos;
    const std::string file = is_path ? resolve_path(program) : program;

    std::vector<char*> argv;
    argv.reserve(arguments.size() + 2);
    argv.push_back(const_cast<char*>(file.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    // This process's environment less the variables the extra entries
    // replace, then the extra entries.
    std::vector<char*> envp;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string name = variable_name(*entry);
        const bool replaced = std::any_of(extra_environment.begin(), extra_environment.end(),
                                          [&](const std::string& extra) { return variable_name(extra) == name; });
        if (!replaced)
            envp.push_back(*entry);
    }
    for (const std::string& extra : extra_environment)
        envp.push_back(const_cast<char*>(extra.c_str()));
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return 0;
    if (posix_spawnattr_init(&attributes) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return 0;
    }
    // The child gets only the standard streams, an empty signal mask and
    // default signal handling, whatever this process has set up for itself.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes, &signals);
    sigfillset(&signals);
    sigdelset(&signals, SIGKILL);
    sigdelset(&signals, SIGSTOP);
    posix_spawnattr_setsigdefault(&attributes, &signals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = 0;
    // glibc reports a failed exec (a missing or unrunnable program) as the
    // spawn's own error, so no process is left behind to reap.
    const int result = is_path ? posix_spawn(&pid, file.c_str(), &actions, &attributes, argv.data(), envp.data())
                               : posix_spawnp(&pid, file.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0 || pid <= 0)
        return 0;

    ChildTable& table = children();
    std::lock_guard<std::mutex> lock(table.mutex);
    table.pidfds[pid] = open_pidfd(pid);
    return pid;
}

bool take_environment_variable(const char* name, std::string& value)
{
    const char* found = std::getenv(name);
    if (found == nullptr)
        return false;
    value = found;
    unsetenv(name);
    return true;
}

bool wait_process(ProcessId process, uint32_t timeout_ms)
{
    if (process <= 0 || process > INT_MAX)
        return false;
    const pid_t pid = static_cast<pid_t>(process);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    ChildTable& table = children();
    for (;;) {
        int pidfd = -1;
        {
            std::lock_guard<std::mutex> lock(table.mutex);
            auto found = table.pidfds.find(pid);
            if (found == table.pidfds.end() || try_reap_locked(table, pid))
                return true;
            // A copy, so that a reap on another thread cannot close it under the poll.
            if (found->second >= 0)
                pidfd = dup(found->second);
        }
        int wait_ms = -1;
        if (timeout_ms != 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                    std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                if (pidfd >= 0)
                    close(pidfd);
                return false;
            }
            wait_ms = static_cast<int>(std::min<int64_t>(left.count(), INT_MAX));
        }
        if (pidfd >= 0) {
            pollfd ended{pidfd, POLLIN, 0};
            poll(&ended, 1, wait_ms);
            close(pidfd);
        } else {
            // Without pidfds the end is polled in short steps.
            const int step = wait_ms < 0 ? 10 : std::min(wait_ms, 10);
            usleep(static_cast<useconds_t>(step) * 1000);
        }
    }
}

void terminate_process(ProcessId process)
{
    if (process <= 0 || process > INT_MAX)
        return;
    const pid_t pid = static_cast<pid_t>(process);
    ChildTable& table = children();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto found = table.pidfds.find(pid);
    if (found == table.pidfds.end())
        return;
    if (found->second < 0 || !kill_through_pidfd(found->second))
        kill(pid, SIGKILL);
}

void detach_process(ProcessId process)
{
    if (process <= 0 || process > INT_MAX)
        return;
    const pid_t pid = static_cast<pid_t>(process);
    ChildTable& table = children();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto found = table.pidfds.find(pid);
    if (found == table.pidfds.end() || try_reap_locked(table, pid))
        return;
    if (found->second >= 0)
        close(found->second);
    table.pidfds.erase(found);
    start_reaper(pid);
}

std::string get_program_path()
{
    std::string buffer(4096, '\0');
    for (;;) {
        const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0)
            return std::string();
        if (static_cast<size_t>(length) < buffer.size()) {
            buffer.resize(static_cast<size_t>(length));
            return buffer;
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::string get_program_folder()
{
    std::string folder;
    const char* home = std::getenv("ZYN2_HOME");
    if (home && home[0] != '\0') {
        folder = home;
    } else {
        folder = get_program_path();
        const size_t slash = folder.rfind('/');
        if (slash == std::string::npos)
            return std::string();
        folder.resize(slash + 1);
    }
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

bool open_url(const std::string& url)
{
    // The schemes the game opens; anything else (file://, a leading '-' that
    // the handler would read as an option) is refused.
    const char* const allowed[] = {"http://", "https://", "ftp://", "ts3server://"};
    bool is_allowed = false;
    for (const char* prefix : allowed)
        is_allowed = is_allowed || starts_with(url, prefix);
    if (!is_allowed)
        return false;
    const ProcessId handler = launch_process("xdg-open", {url});
    if (handler == 0)
        return false;
    detach_process(handler);
    return true;
}

void trim_working_set() { (void)malloc_trim(0); }

}  // namespace zyn::platform
