/*
 * Collects what the log and the screen messages produce while a LogCapture lives. The constructor
 * saves the global log settings, points the log into the test's folder and installs hooks that
 * append to the capture's lists; the destructor undoes this. Reading the file goes through
 * file_text(), which closes the log first.
 */
#include "support/log_capture.h"

#include <algorithm>
#include <cassert>
#include <cctype>

#include "core/tasks/main_thread.h"
#include "support/file_text.h"

namespace zyn::test_support {

namespace {

// The hooks below capture nothing, so they reach the current capture's lists through these
// pointers; that is why only one capture may exist at a time.
LogCapture* g_active = nullptr;
std::vector<std::string>* g_lines = nullptr;
std::vector<ScreenMessage>* g_screen = nullptr;

bool is_time_prefix(const std::string& line)
{
    // "hh:mm:ss - " or "[hh:mm:ss] ": 11 characters.
    if (line.size() < 11)
        return false;
    const bool plain = line.compare(8, 3, " - ") == 0;
    const bool advanced = line[0] == '[' && line.compare(9, 2, "] ") == 0;
    if (!plain && !advanced)
        return false;
    const size_t first = advanced ? 1 : 0;
    for (size_t i = first; i < first + 8; ++i) {
        // In "12:34:56" the colons are at offsets 2 and 5, the ones that leave 2 when divided by
        // 3.
        const bool colon = (i - first) % 3 == 2;
        if (colon ? line[i] != ':' : !std::isdigit(static_cast<unsigned char>(line[i])))
            return false;
    }
    return true;
}

}  // namespace

std::string without_log_time(const std::string& line) { return is_time_prefix(line) ? line.substr(11) : line; }

LogCapture::LogCapture(const std::string& folder, Mode mode) : m_path(folder + "/qel_log.txt")
{
    assert(g_active == nullptr && "one log capture at a time");
    g_active = this;
    g_lines = &m_lines;
    g_screen = &m_screen;
    m_saved_settings = core::log_settings();
    core::LogSettings& settings = core::log_settings();
    settings = core::LogSettings();
    settings.log_path = m_path.c_str();
    settings.stored_log_directory = (folder + "/Logs").c_str();
    if (mode == Mode::synchronous) {
        settings.threaded = false;
        settings.backup_on_exit = false;
    }
    core::set_main_thread_id();
    core::set_log_event_hook([](const core::EngineString& message) { g_lines->emplace_back(message.c_str()); });
    core::set_screen_message_hook([](const core::EngineString& text, uint32_t argb) {
        g_screen->push_back(ScreenMessage{text.c_str(), argb});
    });
}

LogCapture::~LogCapture()
{
    core::close_log();
    // Delivers events still queued while the hooks and lists are in place; the pointers are
    // cleared only after the hooks are gone.
    core::pump_log_events();
    core::set_log_event_hook(nullptr);
    core::set_screen_message_hook(nullptr);
    core::log_settings() = m_saved_settings;
    g_active = nullptr;
    g_lines = nullptr;
    g_screen = nullptr;
}

std::vector<std::string> LogCapture::screen_texts() const
{
    std::vector<std::string> texts;
    for (const ScreenMessage& message : m_screen)
        texts.push_back(message.text);
    return texts;
}

void LogCapture::clear()
{
    m_lines.clear();
    m_screen.clear();
}

bool LogCapture::logged(const std::string& ending) const
{
    return std::any_of(m_lines.begin(), m_lines.end(), [&](const std::string& line) {
        // The size check comes first, since the subtraction would wrap for a line shorter than the
        // ending.
        return line.size() >= ending.size() && line.compare(line.size() - ending.size(), ending.size(), ending) == 0;
    });
}

std::vector<std::string> LogCapture::file_lines()
{
    std::vector<std::string> lines = split_lines(file_text());
    for (std::string& line : lines)
        line = without_log_time(line);
    return lines;
}

std::string LogCapture::file_text()
{
    core::close_log();
    return read_file_text(m_path);
}

}  // namespace zyn::test_support
