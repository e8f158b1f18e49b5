#pragma once
// The log of one test: its file in a folder of the test's own, every line
// logged and every text shown on screen recorded, and the log settings and
// hooks put back when the capture goes. One capture at a time.

#include <cstdint>
#include <string>
#include <vector>

#include "core/log/log.h"

namespace zyn::test_support {

struct ScreenMessage {
    std::string text;
    uint32_t argb;
    bool operator==(const ScreenMessage&) const = default;
};

class LogCapture {
public:
    enum class Mode {
        synchronous,  // written at once (no log thread), no copy kept at exit: what most tests want
        defaults,     // every log setting at its built-in default
    };

    // The log file is folder/qel_log.txt, stored copies go to folder/Logs;
    // the log is not opened yet.
    explicit LogCapture(const std::string& folder, Mode mode = Mode::synchronous);
    // Closes the log, delivers the lines still on their way, removes the
    // hooks and puts the settings back.
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    [[nodiscard]] const std::string& path() const { return m_path; }

    // Lines logged since the capture began or since clear(), as the log
    // hands them on (without the time prefix).
    [[nodiscard]] const std::vector<std::string>& lines() const { return m_lines; }
    [[nodiscard]] const std::vector<ScreenMessage>& screen() const { return m_screen; }
    [[nodiscard]] std::vector<std::string> screen_texts() const;
    void clear();
    // Whether some logged line ends with the text.
    [[nodiscard]] bool logged(const std::string& ending) const;

    // Closes the log and reads its file back: its lines without the time prefix.
    [[nodiscard]] std::vector<std::string> file_lines();
    // Closes the log and reads its file back whole.
    [[nodiscard]] std::string file_text();

private:
    std::string m_path;
    core::LogSettings m_saved_settings;
    std::vector<std::string> m_lines;
    std::vector<ScreenMessage> m_screen;
};

// A log line without its "hh:mm:ss - " or "[hh:mm:ss] " prefix.
[[nodiscard]] std::string without_log_time(const std::string& line);

}  // namespace zyn::test_support
