/*
 * Makes file writes fail for real by changing a forked child's limits or rights, so the test
 * process keeps its own. run_where_writes_fail() sets up the obstacle in the child, runs the body
 * there and repairs the folder from the parent. folder_listing() then lets a test compare what was
 * left behind.
 */
#include "support/failing_writes.h"

#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <vector>

#include "core/tasks/main_thread.h"

namespace zyn::test_support {

const char* obstacle_name(WriteObstacle obstacle)
{
    return obstacle == WriteObstacle::size_limit ? "a size limit" : "a read-only folder";
}

ChildResult run_where_writes_fail(WriteObstacle obstacle, const std::string& folder, const std::function<int()>& body)
{
    ChildResult result = run_in_child([&] {
        // The forked copy of the test's thread is the child's main thread,
        // so what it logs reaches the log's listeners at once.
        core::set_main_thread_id();
        if (obstacle == WriteObstacle::size_limit) {
            // Only the child is limited; the parent's own limit stays as it was.
            limit_file_size(kFailingWriteSizeLimit);
        } else if (chmod(folder.c_str(), 0555) != 0 || !honour_file_permissions()) {
            // The obstacle could not be set up, so the body is not run; 125 tells this apart from
            // a body that returns another code.
            _exit(125);
        }
        _exit(body());
    });
    // Permission bits belong to the folder on disk, not to the child, so the parent has to restore
    // them.
    chmod(folder.c_str(), 0755);
    return result;
}

void limit_file_size(uint64_t bytes)
{
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
    setrlimit(RLIMIT_FSIZE, &limit);
}

bool honour_file_permissions()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    // Each of these lets a process write where the permission bits say no.
    for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
        // The sets are arrays of 32-bit words: capability 1 is bit 1 of word 0, mask 0x2.
        const uint32_t bit = 1u << (capability % 32);
        data[capability / 32].effective &= ~bit;
        data[capability / 32].permitted &= ~bit;
        data[capability / 32].inheritable &= ~bit;
    }
    return syscall(SYS_capset, &header, data) == 0;
}

std::string folder_listing(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    // With the error code a folder that cannot be opened gives an empty listing instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    std::string listing;
    for (const std::string& name : names)
        listing += (listing.empty() ? "" : " ") + name;
    return listing;
}

}  // namespace zyn::test_support
