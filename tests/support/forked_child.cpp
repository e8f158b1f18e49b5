/*
 * Runs a body in a forked child whose standard error goes into a pipe, and reports how the child
 * ended. The parent reads the pipe to its end, strips the sanitizer's notes and only then collects
 * the exit status. If the pipe or the fork fails, the result keeps its defaults: not exited, code
 * -1, signal 0.
 */
#include "support/forked_child.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace zyn::test_support {

namespace {

// With the null-returning allocator above, AddressSanitizer still notes each
// failed allocation on standard error; a child that fails one on purpose
// should show only what the program itself wrote there.
void drop_sanitizer_allocation_notes(std::string& text)
{
    static constexpr char kNote[] = "WARNING: AddressSanitizer failed to allocate";
    for (size_t note = text.find(kNote); note != std::string::npos; note = text.find(kNote)) {
        const size_t start = text.rfind('\n', note);
        // Widens the match to its whole line, line break included; each pass removes a note, so
        // the loop ends.
        const size_t line_start = start == std::string::npos ? 0 : start + 1;
        const size_t end = text.find('\n', note);
        text.erase(line_start, end == std::string::npos ? std::string::npos : end + 1 - line_start);
    }
}

}  // namespace

ChildResult run_in_child(const std::function<void()>& body)
{
    ChildResult result;
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0)
        return result;
    const pid_t child = fork();
    if (child < 0) {
        close(pipe_fds[0]);
        close(pipe_fds[1]);
        return result;
    }
    if (child == 0) {
        close(pipe_fds[0]);
        dup2(pipe_fds[1], 2);
        close(pipe_fds[1]);
        body();
        _exit(0);
    }
    // While the parent holds a write end, read() would never report the end of the data.
    close(pipe_fds[1]);
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(pipe_fds[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        result.error_output.append(buffer, static_cast<size_t>(got));
    }
    close(pipe_fds[0]);
    drop_sanitizer_allocation_notes(result.error_output);
    int status = 0;
    // Waiting before reading could hang: a child that fills the pipe blocks until someone reads
    // it.
    if (waitpid(child, &status, 0) == child) {
        if (WIFEXITED(status)) {
            result.exited = true;
            result.exit_code = WEXITSTATUS(status);
        } else if (WIFSIGNALED(status)) {
            result.signal_number = WTERMSIG(status);
        }
    }
    return result;
}

}  // namespace zyn::test_support
