#include "core/text/engine_string.h"

#include <algorithm>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string_view>

namespace zyn::core {

namespace {

// The largest capacity a 32-bit capacity field can hold, a multiple of 8.
constexpr int64_t kMaxCapacity = 0x7FFFFFF8;

// The growth rule: max(2 x capacity, n + 1) rounded up to a multiple of 8, so
// appending in a loop costs amortised constant time per byte.
int32_t grown_capacity(int32_t capacity, int32_t n)
{
    int64_t wanted = std::max<int64_t>(2 * int64_t{capacity}, int64_t{n} + 1);
    wanted = (wanted + 7) & ~int64_t{7};
    if (wanted > kMaxCapacity) {
        // A text that a 32-bit length cannot describe is out of memory.
        if (int64_t{n} + 1 > kMaxCapacity)
            std::abort();
        wanted = kMaxCapacity;
    }
    return static_cast<int32_t>(wanted);
}

// White space of trim: what iswspace reports for a byte widened with its
// sign, i.e. tab, line feed, vertical tab, form feed, carriage return and
// blank; a byte of 0x80 and above never is.
inline bool is_trim_space(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

inline int32_t clamp_position(int32_t pos, int32_t length) { return pos < 0 ? 0 : (pos > length ? length : pos); }

std::string_view view_of(const EngineString& s) { return {s.c_str(), static_cast<size_t>(s.get_length())}; }

}  // namespace

// --- Storage ---------------------------------------------------------------

EngineString::EngineString() : m_data(m_inline) { m_inline[0] = 0; }

EngineString::EngineString(const char* text) : EngineString()
{
    if (text != nullptr)
        append_bytes(text, static_cast<int32_t>(std::strlen(text)));
}

EngineString::EngineString(const EngineString& other) : EngineString() { append_bytes(other.m_data, other.m_length); }

EngineString::EngineString(EngineString&& other) noexcept : EngineString()
{
    *this = static_cast<EngineString&&>(other);
}

EngineString::EngineString(char c) : EngineString() { append_char(c); }

EngineString::EngineString(const std::vector<EngineString>& strings, const EngineString& separator) : EngineString()
{
    for (size_t i = 0; i < strings.size(); ++i) {
        if (i > 0)
            append(separator);
        append(strings[i]);
    }
}

EngineString::~EngineString() { release_heap(); }

EngineString& EngineString::operator=(const EngineString& other)
{
    assign(other);
    return *this;
}

EngineString& EngineString::operator=(EngineString&& other) noexcept
{
    if (this == &other)
        return *this;
    if (other.is_inline()) {
        assign_bytes(other.m_data, other.m_length);
    } else {
        release_heap();
        m_data = other.m_data;
        m_capacity = other.m_capacity;
        m_length = other.m_length;
        other.m_data = other.m_inline;
        other.m_capacity = kInlineCapacity;
    }
    m_read_pos = other.m_read_pos;
    other.m_length = 0;
    other.m_data[0] = 0;
    other.m_read_pos = 0;
    return *this;
}

EngineString& EngineString::operator=(const char* text)
{
    assign_cstr(text);
    return *this;
}

void EngineString::release_heap()
{
    if (m_data != m_inline)
        delete[] m_data;
}

void EngineString::grow_to(int32_t new_capacity, bool keep_text)
{
    char* buffer = new char[static_cast<size_t>(new_capacity)];
    if (keep_text) {
        std::memcpy(buffer, m_data, static_cast<size_t>(m_length) + 1);
    } else {
        buffer[0] = 0;
        m_length = 0;
    }
    release_heap();
    m_data = buffer;
    m_capacity = new_capacity;
}

void EngineString::reserve(int32_t n)
{
    if (n < m_capacity)
        return;
    grow_to(grown_capacity(m_capacity, n), true);
}

void EngineString::reserve_discard(int32_t n)
{
    if (n <= 0 || n < m_capacity)
        return;
    grow_to(grown_capacity(m_capacity, n), false);
}

void EngineString::set_length(int32_t n)
{
    if (n < 0)
        n = static_cast<int32_t>(strnlen(m_data, static_cast<size_t>(m_capacity) - 1));
    else if (n >= m_capacity)
        n = m_capacity - 1;
    m_length = n;
    m_data[n] = 0;
}

// --- Assignment and appending ------------------------------------------------

void EngineString::assign_bytes(const char* bytes, int32_t count)
{
    // A source inside this buffer is shorter than the capacity, so it never
    // meets the reallocation below.
    if (count >= m_capacity)
        reserve_discard(count);
    std::memmove(m_data, bytes, static_cast<size_t>(count));
    m_length = count;
    m_data[count] = 0;
}

void EngineString::assign(const EngineString& other)
{
    if (this == &other)
        return;
    assign_bytes(other.m_data, other.m_length);
    m_read_pos = other.m_read_pos;
}

void EngineString::assign_cstr(const char* text)
{
    assign_bytes(text ? text : "", text ? static_cast<int32_t>(std::strlen(text)) : 0);
    m_read_pos = 0;
}

void EngineString::assign_standard_string(const std::string& text)
{
    assign_bytes(text.data(), static_cast<int32_t>(text.size()));
    m_read_pos = 0;
}

void EngineString::append_bytes(const char* bytes, int32_t count)
{
    if (count <= 0)
        return;
    const int32_t needed = m_length + count;
    if (needed >= m_capacity) {
        // The bytes may be part of this text (s.append(s)): find them again
        // in the new buffer.
        const std::less<const char*> before;
        const bool own = !before(bytes, m_data) && before(bytes, m_data + m_capacity);
        const std::ptrdiff_t offset = own ? bytes - m_data : 0;
        reserve(needed);
        if (own)
            bytes = m_data + offset;
    }
    std::memcpy(m_data + m_length, bytes, static_cast<size_t>(count));
    m_length = needed;
    m_data[needed] = 0;
}

void EngineString::append(const EngineString& other) { append_bytes(other.m_data, other.m_length); }

void EngineString::append_cstr(const char* text)
{
    if (text != nullptr && text[0] != 0)
        append_bytes(text, static_cast<int32_t>(std::strlen(text)));
}

void EngineString::append_char(char c)
{
    if (m_length + 1 >= m_capacity)
        reserve(m_length + 1);
    m_data[m_length++] = c;
    m_data[m_length] = 0;
}

void EngineString::append_format(const char* fmt, ...)
{
    char buffer[kFormatBufferSize];
    va_list args;
    va_start(args, fmt);
    const int written = std::vsnprintf(buffer, sizeof buffer, fmt, args);
    va_end(args);
    if (written <= 0)
        return;
    append_bytes(buffer, std::min(written, kFormatBufferSize - 1));
}

EngineString EngineString::format(const char* fmt, ...)
{
    // One byte more than the limit so that a full 2048-character result
    // still has its terminator.
    char buffer[kFormatBufferSize + 1];
    va_list args;
    va_start(args, fmt);
    const int written = std::vsnprintf(buffer, sizeof buffer, fmt, args);
    va_end(args);
    EngineString result;
    if (written > 0)
        result.append_bytes(buffer, std::min(written, kFormatBufferSize));
    return result;
}

EngineString EngineString::concat(const EngineString& other) const
{
    EngineString result(*this);
    result.append(other);
    return result;
}

EngineString EngineString::concat_cstr(const char* text) const
{
    EngineString result(*this);
    result.append_cstr(text);
    return result;
}

EngineString EngineString::concat_char(char c) const
{
    EngineString result(*this);
    result.append_char(c);
    return result;
}

// --- Comparison --------------------------------------------------------------

bool EngineString::equals(const EngineString& other) const
{
    return m_length == other.m_length && std::memcmp(m_data, other.m_data, static_cast<size_t>(m_length)) == 0;
}

bool EngineString::equals_cstr(const char* text) const { return std::strcmp(m_data, text ? text : "") == 0; }

bool EngineString::equals_ignore_case(const char* text) const
{
    if (text == nullptr)
        text = "";
    const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
    const auto* a = reinterpret_cast<const unsigned char*>(m_data);
    const auto* b = reinterpret_cast<const unsigned char*>(text);
    for (;; ++a, ++b) {
        if (lower(*a) != lower(*b))
            return false;
        if (*a == 0)
            return true;
    }
}

bool EngineString::starts_with(const EngineString& other) const
{
    return other.m_length <= m_length && std::memcmp(m_data, other.m_data, static_cast<size_t>(other.m_length)) == 0;
}

// --- Searching ---------------------------------------------------------------

int32_t EngineString::find(const EngineString& pattern, int32_t start) const
{
    if (start < 0)
        start = 0;
    if (start > m_length)
        return -1;
    const size_t at = view_of(*this).find(view_of(pattern), static_cast<size_t>(start));
    return at == std::string_view::npos ? -1 : static_cast<int32_t>(at);
}

int32_t EngineString::find_char(char c, int32_t start) const
{
    if (start < 0)
        start = 0;
    if (start >= m_length)
        return -1;
    const void* hit = std::memchr(m_data + start, c, static_cast<size_t>(m_length - start));
    return hit ? static_cast<int32_t>(static_cast<const char*>(hit) - m_data) : -1;
}

int32_t EngineString::rfind(const EngineString& pattern) const
{
    const size_t at = view_of(*this).rfind(view_of(pattern));
    return at == std::string_view::npos ? -1 : static_cast<int32_t>(at);
}

// --- Editing in place --------------------------------------------------------

void EngineString::clear()
{
    m_length = 0;
    m_data[0] = 0;
}

void EngineString::erase(int32_t pos, int32_t count)
{
    pos = clamp_position(pos, m_length);
    if (count <= 0)
        return;
    if (count > m_length - pos)
        count = m_length - pos;
    // The tail moves down with its terminator.
    std::memmove(m_data + pos, m_data + pos + count, static_cast<size_t>(m_length - pos - count) + 1);
    m_length -= count;
}

void EngineString::erase_range(int32_t start, int32_t end)
{
    start = clamp_position(start, m_length);
    end = clamp_position(end, m_length);
    if (end > start)
        erase(start, end - start);
}

void EngineString::insert(int32_t pos, const EngineString& other)
{
    if (this == &other) {
        const EngineString copy(other);
        insert(pos, copy);
        return;
    }
    const int32_t count = other.m_length;
    if (count == 0)
        return;
    pos = clamp_position(pos, m_length);
    reserve(m_length + count);
    std::memmove(m_data + pos + count, m_data + pos, static_cast<size_t>(m_length - pos) + 1);
    std::memcpy(m_data + pos, other.m_data, static_cast<size_t>(count));
    m_length += count;
}

void EngineString::insert_char(int32_t pos, char c)
{
    pos = clamp_position(pos, m_length);
    reserve(m_length + 1);
    std::memmove(m_data + pos + 1, m_data + pos, static_cast<size_t>(m_length - pos) + 1);
    m_data[pos] = c;
    ++m_length;
}

void EngineString::replace_all(const EngineString& pattern, const EngineString& replacement)
{
    if (this == &pattern || this == &replacement) {
        const EngineString pattern_copy(pattern);
        const EngineString replacement_copy(replacement);
        replace_all(pattern_copy, replacement_copy);
        return;
    }
    // The next search starts at i + replacement - pattern + 1, which may lie
    // inside or before the replacement: a pattern formed anew with the bytes
    // around a hit is replaced too ("aabb", "ab" -> "" gives ""). Each round
    // shortens the text or consumes a byte after the previous hit, so it ends.
    const int32_t step = replacement.m_length - pattern.m_length + 1;
    int32_t hit = find(pattern, 0);
    while (hit >= 0) {
        erase(hit, pattern.m_length);
        insert(hit, replacement);
        hit = find(pattern, std::max(0, hit + step));
    }
}

void EngineString::to_lower()
{
    for (int32_t i = 0; i < m_length; ++i) {
        if (m_data[i] >= 'A' && m_data[i] <= 'Z')
            m_data[i] = static_cast<char>(m_data[i] + 32);
    }
}

void EngineString::underscores_to_spaces() { std::replace(m_data, m_data + m_length, '_', ' '); }

void EngineString::spaces_to_underscores() { std::replace(m_data, m_data + m_length, ' ', '_'); }

void EngineString::strip_leading_dots()
{
    int32_t dots = 0;
    while (dots < m_length && m_data[dots] == '.')
        ++dots;
    erase(0, dots);
}

void EngineString::find_trimmed(int32_t& first, int32_t& end) const
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(m_data);
    first = 0;
    end = m_length;
    while (first < end && is_trim_space(bytes[first]))
        ++first;
    while (end > first && is_trim_space(bytes[end - 1]))
        --end;
}

void EngineString::trim()
{
    int32_t first = 0;
    int32_t end = 0;
    find_trimmed(first, end);
    // The text stays in its buffer, so the capacity is kept.
    std::memmove(m_data, m_data + first, static_cast<size_t>(end - first));
    m_length = end - first;
    m_data[m_length] = 0;
}

EngineString EngineString::substring(int32_t start, int32_t end) const
{
    start = clamp_position(start, m_length);
    end = clamp_position(end, m_length);
    EngineString result;
    if (end > start)
        result.append_bytes(m_data + start, end - start);
    return result;
}

// --- Tokens and pieces -------------------------------------------------------

EngineString EngineString::read_token()
{
    // Every text file of a module is parsed through here: one pass over the
    // bytes, and a token of up to 47 bytes is copied into the result's
    // inline buffer without touching the heap.
    EngineString token;
    const auto* bytes = reinterpret_cast<const unsigned char*>(m_data);
    const int32_t length = m_length;
    int32_t pos = m_read_pos < 0 ? 0 : m_read_pos;
    while (pos < length && bytes[pos] < 33)
        ++pos;
    m_read_pos = pos;  // a cursor already past the end (after an open quote) stays there
    if (pos >= length)
        return token;
    if (bytes[pos] == '"') {
        const int32_t start = pos + 1;
        const void* quote = std::memchr(m_data + start, '"', static_cast<size_t>(length - start));
        const int32_t end = quote ? static_cast<int32_t>(static_cast<const char*>(quote) - m_data) : length;
        token.assign_token_bytes(*this, start, end - start);
        // Past the closing quote, or length + 1 when there is none.
        m_read_pos = end + 1;
        return token;
    }
    int32_t end = pos + 1;
    while (end < length && bytes[end] >= 33)
        ++end;
    token.assign_token_bytes(*this, pos, end - pos);
    m_read_pos = end;
    return token;
}

void EngineString::assign_token_bytes(const EngineString& source, int32_t start, int32_t count)
{
    // This is a fresh, empty, inline string. A short token is copied as a
    // whole inline buffer's worth when the source buffer holds that many
    // bytes from start: a fixed-size copy is a few vector moves instead of a
    // call, and the bytes after the terminator are never looked at.
    if (count >= kInlineCapacity) {
        append_bytes(source.m_data + start, count);
        return;
    }
    if (start + kInlineCapacity <= source.m_capacity)
        std::memcpy(m_inline, source.m_data + start, kInlineCapacity);
    else
        std::memcpy(m_inline, source.m_data + start, static_cast<size_t>(count));
    m_length = count;
    m_inline[count] = 0;
}

std::vector<EngineString> EngineString::split(char separator, bool skip_empty) const
{
    int32_t count = 0;
    int32_t piece_start = 0;
    for (int32_t i = 0; i <= m_length; ++i) {
        if (i == m_length || m_data[i] == separator) {
            if (!skip_empty || i > piece_start)
                ++count;
            piece_start = i + 1;
        }
    }
    std::vector<EngineString> pieces;
    pieces.reserve(static_cast<size_t>(count));
    piece_start = 0;
    for (int32_t i = 0; i <= m_length; ++i) {
        if (i == m_length || m_data[i] == separator) {
            if (!skip_empty || i > piece_start) {
                pieces.emplace_back();
                pieces.back().append_bytes(m_data + piece_start, i - piece_start);
            }
            piece_start = i + 1;
        }
    }
    return pieces;
}

size_t EngineStringHash::operator()(const EngineString& s) const noexcept
{
    return std::hash<std::string_view>{}(view_of(s));
}

}  // namespace zyn::core
