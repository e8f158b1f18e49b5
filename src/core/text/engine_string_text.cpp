// Engine strings as text: UTF-8 code points, markup tags, URL escapes, UTF-16
// copies and the clipboard. The UTF-16 and URL conversions are our own
// equivalents of the platform calls the engine was written against; they give
// the same results for valid input.

#include "core/text/engine_string.h"

#include <cstring>

#include "platform/window/clipboard.h"

namespace zyn::core {

namespace {

// --- UTF-8 code points as the font layer counts them ---------------------------

// Walks the bytes: complete 2-, 3- and 4-byte sequences by their lead byte,
// continuation bytes unchecked (overlong forms and values above 0x10FFFF come
// out as they are); stray continuation bytes, invalid lead bytes and a lead
// byte whose sequence is cut off by the end are skipped one byte at a time.
// destination may be null to count only.
int32_t walk_code_points(const char* text, int32_t length, int32_t* destination, int32_t limit)
{
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    int32_t count = 0;
    int32_t p = 0;
    while (p < length && count < limit) {
        const uint32_t b0 = s[p];
        int32_t code_point = -1;
        int32_t advance = 1;
        if (b0 < 0x80) {
            code_point = static_cast<int32_t>(b0);
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            if (p + 3 < length) {
                code_point = static_cast<int32_t>(((b0 & 0x07) << 18) | ((s[p + 1] & 0x3Fu) << 12) |
                                                  ((s[p + 2] & 0x3Fu) << 6) | (s[p + 3] & 0x3Fu));
                advance = 4;
            }
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            if (p + 2 < length) {
                code_point = static_cast<int32_t>(((b0 & 0x0F) << 12) | ((s[p + 1] & 0x3Fu) << 6) | (s[p + 2] & 0x3Fu));
                advance = 3;
            }
        } else if (b0 >= 0xC2 && b0 <= 0xDF) {
            if (p + 1 < length) {
                code_point = static_cast<int32_t>(((b0 & 0x1F) << 6) | (s[p + 1] & 0x3Fu));
                advance = 2;
            }
        }
        if (code_point >= 0) {
            if (destination != nullptr)
                destination[count] = code_point;
            ++count;
        }
        p += advance;
    }
    return count;
}

// --- Strict UTF-8 <-> UTF-16 ----------------------------------------------------

constexpr char32_t kReplacement = 0xFFFD;

// Decodes the well-formed sequence at s[i] into code_point and returns its
// length; an ill-formed one gives U+FFFD for its maximal invalid subpart (at
// least one byte), which is how the platform's conversion replaces errors.
int32_t decode_strict(const unsigned char* s, int32_t i, int32_t n, char32_t& code_point)
{
    const unsigned b0 = s[i];
    if (b0 < 0x80) {
        code_point = b0;
        return 1;
    }
    int32_t trail = 0;
    unsigned low = 0x80;
    unsigned high = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        trail = 1;
        code_point = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        trail = 2;
        code_point = b0 & 0x0F;
        low = b0 == 0xE0 ? 0xA0 : 0x80;   // no overlong forms
        high = b0 == 0xED ? 0x9F : 0xBF;  // no surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        trail = 3;
        code_point = b0 & 0x07;
        low = b0 == 0xF0 ? 0x90 : 0x80;   // no overlong forms
        high = b0 == 0xF4 ? 0x8F : 0xBF;  // nothing above 0x10FFFF
    } else {
        code_point = kReplacement;
        return 1;
    }
    for (int32_t k = 1; k <= trail; ++k) {
        if (i + k >= n || s[i + k] < low || s[i + k] > high) {
            code_point = kReplacement;
            return k;
        }
        code_point = (code_point << 6) | (s[i + k] & 0x3Fu);
        low = 0x80;
        high = 0xBF;
    }
    return trail + 1;
}

// Appends the UTF-16 units of n UTF-8 bytes to out; returns the unit count.
// Never more units than bytes, so a buffer of n units always suffices.
int32_t utf8_to_utf16(const char* text, int32_t n, char16_t* out)
{
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    int32_t units = 0;
    for (int32_t i = 0; i < n;) {
        char32_t code_point = 0;
        i += decode_strict(s, i, n, code_point);
        if (code_point >= 0x10000) {
            code_point -= 0x10000;
            out[units++] = static_cast<char16_t>(0xD800 + (code_point >> 10));
            out[units++] = static_cast<char16_t>(0xDC00 + (code_point & 0x3FF));
        } else {
            out[units++] = static_cast<char16_t>(code_point);
        }
    }
    return units;
}

// Reads the code point at text[i] (a lone surrogate gives U+FFFD) and
// returns the number of units it took.
int32_t read_utf16(const std::u16string& text, size_t i, char32_t& code_point)
{
    const char16_t unit = text[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
        code_point = 0x10000 + ((char32_t{unit} - 0xD800) << 10) + (char32_t{text[i + 1]} - 0xDC00);
        return 2;
    }
    code_point = unit >= 0xD800 && unit <= 0xDFFF ? kReplacement : char32_t{unit};
    return 1;
}

int32_t utf8_size(char32_t code_point)
{
    return code_point < 0x80 ? 1 : code_point < 0x800 ? 2 : code_point < 0x10000 ? 3 : 4;
}

char* write_utf8(char32_t code_point, char* out)
{
    if (code_point < 0x80) {
        *out++ = static_cast<char>(code_point);
    } else if (code_point < 0x800) {
        *out++ = static_cast<char>(0xC0 | (code_point >> 6));
        *out++ = static_cast<char>(0x80 | (code_point & 0x3F));
    } else if (code_point < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (code_point >> 12));
        *out++ = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (code_point & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (code_point >> 18));
        *out++ = static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (code_point & 0x3F));
    }
    return out;
}

// --- URL escaping ------------------------------------------------------------------

// The platform's URL escaping with no flags, on bytes:
// - Bytes 0x00-0x1F and 0x7F-0xFF and the characters  space < > " { } | \ ^ [ ] ` &
//   become "%XX" (uppercase hexadecimal). '%' itself is never escaped.
// - Deliberately safer than the platform: it leaves everything after '?' or
//   '#' as it is, here that part is escaped by the same rule, so a value
//   put into a query ("Sir Knight&admin=1") cannot add parameters of its own.
// - '/', '?' and '#' stay, unless the text starts with a scheme (two or more
//   letters, digits, '+', '-' or '.' before a ':'):
//     http, https: '\' is written as '/'; '/' is escaped unless the part
//                  after the colon starts with '/' or '\';
//     file:        '\' is written as '/'; '#' is escaped;
//     mailto:      '/', '?' and '#' are escaped;
//     any other:   '/' is escaped unless the part after the colon starts with '/'.
struct EscapeRule {
    bool backslash_as_slash = false;
    bool escape_slash = false;
    bool escape_question = false;
    bool escape_hash = false;
};

bool is_scheme_char(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
           c == '.';
}

bool scheme_is(const char* text, int32_t scheme_length, const char* name)
{
    return static_cast<int32_t>(std::strlen(name)) == scheme_length && strncasecmp(text, name, scheme_length) == 0;
}

EscapeRule escape_rule_for(const char* text, int32_t length)
{
    EscapeRule rule;
    int32_t colon = 0;
    while (colon < length && is_scheme_char(static_cast<unsigned char>(text[colon])))
        ++colon;
    if (colon >= length || text[colon] != ':' || colon < 2)
        return rule;  // no scheme: plain text
    const char after = colon + 1 < length ? text[colon + 1] : '\0';
    if (scheme_is(text, colon, "http") || scheme_is(text, colon, "https")) {
        rule.backslash_as_slash = true;
        rule.escape_slash = after != '/' && after != '\\';
    } else if (scheme_is(text, colon, "file")) {
        rule.backslash_as_slash = true;
        rule.escape_hash = true;
    } else if (scheme_is(text, colon, "mailto")) {
        rule.escape_slash = rule.escape_question = rule.escape_hash = true;
    } else {
        rule.escape_slash = after != '/';
    }
    return rule;
}

bool needs_escape(unsigned char c, const EscapeRule& rule)
{
    if (c <= 0x1F || c >= 0x7F)
        return true;
    switch (c) {
    case ' ':
    case '<':
    case '>':
    case '"':
    case '{':
    case '}':
    case '|':
    case '\\':
    case '^':
    case '[':
    case ']':
    case '`':
    case '&':
        return true;
    case '/':
        return rule.escape_slash;
    case '?':
        return rule.escape_question;
    case '#':
        return rule.escape_hash;
    default:
        return false;
    }
}

int hex_value(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

int32_t EngineString::decode_utf8(int32_t* destination) const
{
    return walk_code_points(m_data, m_length, destination, kMaxDecodedChars);
}

int32_t EngineString::count_utf8_chars() const { return walk_code_points(m_data, m_length, nullptr, INT32_MAX); }

namespace {

// A tag runs from '<' to the next '>' inclusive, or to the end of the text.
// With keep_images, "<img" followed by at least one more byte starts no tag
// and is copied like ordinary text.
EngineString strip_tags(const char* text, int32_t length, bool keep_images)
{
    EngineString result;
    bool in_tag = false;
    for (int32_t i = 0; i < length; ++i) {
        const char c = text[i];
        if (in_tag) {
            in_tag = c != '>';
        } else if (c == '<' && !(keep_images && i + 4 < length && std::memcmp(text + i, "<img", 4) == 0)) {
            in_tag = true;
        } else {
            result.append_char(c);
        }
    }
    return result;
}

}  // namespace

EngineString EngineString::strip_markup_tags() const { return strip_tags(m_data, m_length, false); }

EngineString EngineString::strip_tags_except_images() const { return strip_tags(m_data, m_length, true); }

EngineString EngineString::url_escape() const
{
    // The platform call ends at the terminator, so a zero byte ends the text.
    const auto length = static_cast<int32_t>(strnlen(m_data, static_cast<size_t>(m_length)));
    const EscapeRule rule = escape_rule_for(m_data, length);
    int32_t escaped_length = 0;
    for (int32_t i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(m_data[i]);
        if (c == '\\' && rule.backslash_as_slash)
            c = '/';
        escaped_length += needs_escape(c, rule) ? 3 : 1;
    }
    // The buffer first gets the text's length and a little more; a larger
    // result makes it grow once to the size the escaped text needs.
    EngineString result;
    result.reserve_discard(m_length + 10);
    if (escaped_length + 1 > result.m_capacity)
        result.reserve_discard(escaped_length + 1);
    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    char* out = result.m_data;
    for (int32_t i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(m_data[i]);
        if (c == '\\' && rule.backslash_as_slash)
            c = '/';
        if (needs_escape(c, rule)) {
            *out++ = '%';
            *out++ = kHexDigits[c >> 4];
            *out++ = kHexDigits[c & 0x0F];
        } else {
            *out++ = static_cast<char>(c);
        }
    }
    result.set_length(escaped_length);
    return result;
}

EngineString EngineString::url_unescape() const
{
    // "%XX" with two hexadecimal digits becomes the byte XX; everything else,
    // '+' included, stays. The result is never longer than the text.
    const auto length = static_cast<int32_t>(strnlen(m_data, static_cast<size_t>(m_length)));
    EngineString result;
    result.reserve_discard(m_length + 10);
    char* out = result.m_data;
    for (int32_t i = 0; i < length; ++i) {
        // The zero byte at length is no digit, so the look-ahead stops there.
        const int high = m_data[i] == '%' ? hex_value(static_cast<unsigned char>(m_data[i + 1])) : -1;
        const int low = high >= 0 ? hex_value(static_cast<unsigned char>(m_data[i + 2])) : -1;
        if (low >= 0) {
            *out++ = static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            *out++ = m_data[i];
        }
    }
    result.set_length(static_cast<int32_t>(out - result.m_data));
    return result;
}

std::u16string EngineString::make_wide_copy() const
{
    // Converted as a C string: up to the first zero byte.
    const auto length = static_cast<int32_t>(strnlen(m_data, static_cast<size_t>(m_length)));
    std::u16string wide(static_cast<size_t>(length), u'\0');
    wide.resize(static_cast<size_t>(utf8_to_utf16(m_data, length, wide.data())));
    return wide;
}

void EngineString::copy_to_wide_string(std::u16string& out) const
{
    out.resize(static_cast<size_t>(m_length));
    if (m_length > 0)
        out.resize(static_cast<size_t>(utf8_to_utf16(m_data, m_length, out.data())));
}

void EngineString::assign_wide(const std::u16string& text)
{
    if (text.empty()) {
        clear();  // the cursor stays
        return;
    }
    int32_t bytes = 0;
    for (size_t i = 0; i < text.size();) {
        char32_t code_point = 0;
        i += static_cast<size_t>(read_utf16(text, i, code_point));
        bytes += utf8_size(code_point);
    }
    if (bytes >= m_capacity)
        reserve_discard(bytes);
    char* out = m_data;
    for (size_t i = 0; i < text.size();) {
        char32_t code_point = 0;
        i += static_cast<size_t>(read_utf16(text, i, code_point));
        out = write_utf8(code_point, out);
    }
    set_length(bytes);
    m_read_pos = 0;
}

void EngineString::copy_to_clipboard() const
{
    // Plain text on the clipboard ends at its terminator. When the clipboard
    // cannot be opened there is nothing to do.
    platform::set_clipboard_text(std::string(m_data, strnlen(m_data, static_cast<size_t>(m_length))));
}

}  // namespace zyn::core
