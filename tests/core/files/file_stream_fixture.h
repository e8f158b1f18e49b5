#pragma once
// Shared fixture of the file stream tests: a temporary folder for the files,
// the log opened into it with every logged line captured, and helpers that
// write and read raw file bytes.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "core/log/log.h"
#include "support/file_text.h"
#include "support/log_capture.h"
#include "support/temp_home.h"

namespace zyn::core {

class FileStreamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_log.emplace(m_home.path());
        ASSERT_TRUE(open_log());
    }

    void TearDown() override { m_log.reset(); }

    std::string write_file(const std::string& name, const std::string& bytes) const
    {
        return m_home.write_file(name, bytes);
    }
    std::string path_of(const std::string& name) const { return m_home.path() + "/" + name; }

    static std::string read_file(const std::string& path) { return test_support::read_file_text(path); }
    static std::string text_of(const EngineString& text) { return std::string(text.c_str(), text.get_length()); }

    [[nodiscard]] const std::vector<std::string>& logged() const { return m_log->lines(); }

    test_support::TempHome m_home;
    std::optional<test_support::LogCapture> m_log;
};

// For death tests: the crash reporter's stand-in prints the fatal text between
// markers and ends the child, so the parent can match the exact message.
inline void print_fatal_error_and_exit(const EngineString& message)
{
    std::fprintf(stderr, "<fatal>%s</fatal>\n", message.c_str());
    std::fflush(stderr);
    std::_Exit(42);
}

// A regular expression that matches exactly "<fatal>text</fatal>".
inline std::string fatal_pattern(const std::string& text)
{
    std::string escaped;
    for (char c : "<fatal>" + text + "</fatal>") {
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos)
            escaped.push_back('\\');
        escaped.push_back(c);
    }
    return escaped;
}

}  // namespace zyn::core
