#pragma once
// Runs a piece of a test in a forked child process, for code that ends the
// process (crash reports, fatal errors). The child's standard error is
// captured; the body should end the process itself (its return counts as
// exit code 0).

#include <functional>
#include <string>

namespace zyn::test_support {

struct ChildResult {
    bool exited = false;    // ended through exit or _exit
    int exit_code = -1;     // when exited
    int signal_number = 0;  // when killed by a signal
    std::string error_output;
};

ChildResult run_in_child(const std::function<void()>& body);

}  // namespace zyn::test_support
