/*
 * Packs the lines end to end in one pool, each with its terminating null, and finds them again by
 * their start offsets. Both add methods ask begin_line for the free space, write there and commit
 * with end_line.
 */
#include "core/crash/crash_report_lines.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace zyn::core {

void CrashReportLines::clear()
{
    m_used = 0;
    m_count = 0;
}

char* CrashReportLines::begin_line(size_t& room)
{
    if (m_count >= kMaxLines || m_used >= kPoolBytes)
        return nullptr;
    room = kPoolBytes - m_used;
    return m_pool + m_used;
}

void CrashReportLines::end_line(size_t length)
{
    // The offset is taken before m_used moves: "abc" then "de" start at 0 and 4, leaving m_used at
    // 7.
    m_offsets[m_count++] = m_used;
    m_used += length + 1;
}

void CrashReportLines::add(const char* fmt, ...)
{
    size_t room = 0;
    char* target = begin_line(room);
    if (!target)
        return;
    va_list args;
    va_start(args, fmt);
    const int written = vsnprintf(target, room, fmt, args);
    va_end(args);
    if (written < 0) {
        target[0] = '\0';
        end_line(0);
        return;
    }
    // vsnprintf returns the uncut length, so a line that was cut counts as room - 1 characters and
    // fills the pool exactly.
    end_line(static_cast<size_t>(written) < room ? static_cast<size_t>(written) : room - 1);
}

void CrashReportLines::add_text(const char* text)
{
    size_t room = 0;
    char* target = begin_line(room);
    if (!target)
        return;
    size_t length = strlen(text);
    if (length >= room)
        length = room - 1;
    memcpy(target, text, length);
    target[length] = '\0';
    end_line(length);
}

}  // namespace zyn::core
