#pragma once
// For tests of writes that fail: a child process (forked_child.h) in which
// a folder cannot take a file, either because no file may grow past a size
// limit (a write past it fails as on a full disk) or because the folder is
// read-only, which holds even when the tests run as root.

#include <cstdint>
#include <functional>
#include <string>

#include "support/forked_child.h"

namespace zyn::test_support {

enum class WriteObstacle {
    size_limit,        // no file grows past kFailingWriteSizeLimit bytes
    read_only_folder,  // the folder's permission bits forbid writing
};

// Each obstacle with the reason the system gives when a write meets it.
struct WriteObstacleCase {
    WriteObstacle obstacle;
    const char* reason;
};
inline constexpr WriteObstacleCase kWriteObstacles[] = {
    {WriteObstacle::size_limit, "File too large"},
    {WriteObstacle::read_only_folder, "Permission denied"},
};

// Room for a test's log lines, not for the big files it saves.
constexpr uint64_t kFailingWriteSizeLimit = 4096;

// A name for messages: "a size limit", "a read-only folder".
[[nodiscard]] const char* obstacle_name(WriteObstacle obstacle);

// Runs `body` in a child where writes into `folder` meet the obstacle; the
// child's exit code is the body's result. The folder is writable again
// afterwards.
ChildResult run_where_writes_fail(WriteObstacle obstacle, const std::string& folder, const std::function<int()>& body);

// No file of the process may grow past `bytes`. SIGXFSZ is ignored, as the
// program's crash handlers set it, so a write past the limit fails with EFBIG.
void limit_file_size(uint64_t bytes);

// Gives up the capabilities that let root write into a folder that is not
// writable (nothing to give up for other users). False when they stay.
[[nodiscard]] bool honour_file_permissions();

// The names of a folder's entries (no "." and ".."), sorted, blank-separated.
[[nodiscard]] std::string folder_listing(const std::string& folder);

}  // namespace zyn::test_support
