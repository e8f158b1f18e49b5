#pragma once
// The lines of one crash report, kept in fixed static storage: a report may
// be written from a signal handler where nothing may be allocated.

#include <cstddef>
#include <cstdint>

namespace zyn::core {

class CrashReportLines {
public:
    static constexpr int32_t kMaxLines = 256;
    static constexpr size_t kPoolBytes = 96 * 1024;

    void clear();
    // Appends a printf-formatted line; cut when the pool runs short, dropped when the line table is full.
    void add(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    // Appends a line as it is (not a format).
    void add_text(const char* text);

    [[nodiscard]] int32_t count() const { return m_count; }
    [[nodiscard]] const char* line(int32_t index) const { return m_pool + m_offsets[index]; }

private:
    char* begin_line(size_t& room);
    void end_line(size_t length);

    char m_pool[kPoolBytes];
    size_t m_used = 0;
    size_t m_offsets[kMaxLines];
    int32_t m_count = 0;
};

}  // namespace zyn::core
