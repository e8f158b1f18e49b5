#pragma once
// A log in a temporary home with known settings and a fixed clock
// (07.03.2024 09:05:03), screen messages and Lua events recorded, and
// everything put back afterwards.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/log.h"
#include "core/main_thread.h"
#include "support/temp_home.h"

struct ScreenMessage {
    std::string text;
    uint32_t argb;
    bool operator==(const ScreenMessage&) const = default;
};

class LogFixture : public ::testing::Test {
protected:
    static constexpr CrashTime kNow = {3, 5, 9, 7, 3, 2024};

    void SetUp() override
    {
        m_saved_settings = log_settings();
        log_settings() = LogSettings();
        log_settings().log_path = log_path().c_str();
        log_settings().stored_log_directory = (m_home.path() + "/Logs").c_str();
        set_main_thread_id();
        set_log_clock([] { return kNow; });
        screen_messages().clear();
        set_screen_message_hook([](const EngineString& text, uint32_t argb) {
            screen_messages().push_back(ScreenMessage{text.c_str(), argb});
        });
    }

    void TearDown() override
    {
        close_log();
        pump_log_events();
        set_log_event_hook(nullptr);
        set_screen_message_hook(nullptr);
        set_log_clock(nullptr);
        log_settings() = m_saved_settings;
    }

    static std::vector<ScreenMessage>& screen_messages()
    {
        static std::vector<ScreenMessage> messages;
        return messages;
    }

    [[nodiscard]] std::string log_path() const { return m_home.path() + "/qel_log.txt"; }

    static std::string read_text(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The lines of a file written with "\r\n" line breaks.
    static std::vector<std::string> read_lines(const std::string& path)
    {
        const std::string text = read_text(path);
        std::vector<std::string> lines;
        size_t start = 0;
        for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
            lines.push_back(text.substr(start, end - start));
        EXPECT_EQ(start, text.size()) << "the file ends in the middle of a line";
        return lines;
    }

    TempHome m_home;

private:
    LogSettings m_saved_settings;
};
