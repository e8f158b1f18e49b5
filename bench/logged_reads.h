#pragma once
// The data file a module-load log line names: the loaders log
// "Read <count> <records> from <file>." after each file they read.

#include <algorithm>
#include <utility>
#include <string>
#include <vector>

#include "core/text/engine_string.h"

namespace zyn::bench {

// The file of such a line, with forward slashes; empty for any other line.
inline std::string file_read_in_log_line(const core::EngineString& message)
{
    std::string line = message.c_str();
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    const size_t from = line.rfind(" from ");
    if (line.find("Read ") == std::string::npos || from == std::string::npos || line.back() != '.')
        return {};
    std::string name = line.substr(from + 6, line.size() - from - 7);
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

// The files of the lines logged while `note_logged_read` listens to the log.
inline std::vector<std::string>& logged_reads()
{
    static std::vector<std::string> names;
    return names;
}

inline void note_logged_read(const core::EngineString& message)
{
    std::string name = file_read_in_log_line(message);
    if (!name.empty())
        logged_reads().push_back(std::move(name));
}

}  // namespace zyn::bench
