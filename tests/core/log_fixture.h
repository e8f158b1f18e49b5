#pragma once
// A log in a temporary home with every setting at its default and a fixed
// clock (07.03.2024 09:05:03), screen messages and Lua events recorded, and
// everything put back afterwards.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/log/log.h"
#include "support/file_text.h"
#include "support/log_capture.h"
#include "support/temp_home.h"

namespace zyn::core {

class LogFixture : public ::testing::Test {
protected:
    static constexpr CrashTime kNow = {3, 5, 9, 7, 3, 2024};

    void SetUp() override
    {
        m_log.emplace(m_home.path(), test_support::LogCapture::Mode::defaults);
        set_log_clock([] { return kNow; });
    }

    void TearDown() override
    {
        m_log.reset();
        set_log_clock(nullptr);
    }

    [[nodiscard]] const std::vector<test_support::ScreenMessage>& screen_messages() const { return m_log->screen(); }
    [[nodiscard]] std::string log_path() const { return m_log->path(); }

    static std::string read_text(const std::string& path) { return test_support::read_file_text(path); }

    // The lines of a file written with "\r\n" line breaks.
    static std::vector<std::string> read_lines(const std::string& path)
    {
        return test_support::split_crlf_lines(read_text(path));
    }

    test_support::TempHome m_home;
    std::optional<test_support::LogCapture> m_log;
};

}  // namespace zyn::core
