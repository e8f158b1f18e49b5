#pragma once
// EngineString: the engine's byte string. Every name, path, message, module
// token and script string is one. Texts of up to 47 bytes live in the inline
// buffer; longer ones move to a heap buffer that the string owns and never
// gives back. The read cursor turns any string into a token source: the
// module text reader parses whole files through read_token.

#include <cstdint>
#include <string>
#include <vector>

namespace zyn::core {

class EngineString {
public:
    static constexpr int32_t kInlineCapacity = 48;
    static constexpr int32_t kFormatBufferSize =
        2048;  // append_format: 2047 bytes and the terminator; format: 2048 characters
    static constexpr int32_t kMaxDecodedChars = 16384;  // decode_utf8 destination size

    EngineString();
    EngineString(const char* text);
    EngineString(const EngineString& other);  // cursor 0
    // A move hands over the whole state, cursor included, so returning a named
    // string gives the same result with or without copy elision. The source
    // is left empty and inline.
    EngineString(EngineString&& other) noexcept;
    explicit EngineString(char c);
    explicit EngineString(int value);
    EngineString(int value, int radix);  // radix 2..36; 16 adds "0x"; non-10 prints the unsigned 32-bit form
    explicit EngineString(int64_t value);
    explicit EngineString(uint64_t value);
    explicit EngineString(bool value);
    explicit EngineString(float value);  // "%f"
    EngineString(const std::vector<EngineString>& strings, const EngineString& separator);
    ~EngineString();

    EngineString& operator=(const EngineString& other);  // same as assign: the cursor is copied too
    EngineString& operator=(EngineString&& other) noexcept;
    EngineString& operator=(const char* text);  // same as assign_cstr

    // printf-style formatting; a result longer than 2048 characters is cut to 2048.
    [[nodiscard]] static EngineString format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

    // Assignment and appending.
    void assign(const EngineString& other);
    void assign_cstr(const char* text);
    void assign_standard_string(const std::string& text);
    void assign_wide(const std::u16string& text);  // UTF-16 to UTF-8; lone surrogates become U+FFFD
    void append(const EngineString& other);
    void append_cstr(const char* text);
    void append_bytes(const char* bytes, int32_t count);  // may point into this string
    void append_char(char c);
    // Appends at most kFormatBufferSize - 1 bytes of the formatted text; the rest is cut.
    void append_format(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    [[nodiscard]] EngineString concat(const EngineString& other) const;
    [[nodiscard]] EngineString concat_cstr(const char* text) const;
    [[nodiscard]] EngineString concat_char(char c) const;

    // Comparison.
    [[nodiscard]] bool equals(const EngineString& other) const;
    [[nodiscard]] bool equals_cstr(const char* text) const;
    [[nodiscard]] bool equals_ignore_case(const char* text) const;  // ASCII letters only
    [[nodiscard]] bool starts_with(const EngineString& other) const;
    bool operator==(const EngineString& other) const { return equals(other); }
    bool operator==(const char* text) const { return equals_cstr(text); }

    // Searching; -1 when absent. Positions outside 0..length are clamped into it
    // by every operation that takes one.
    [[nodiscard]] int32_t find(const EngineString& pattern, int32_t start = 0) const;
    [[nodiscard]] int32_t find_char(char c, int32_t start = 0) const;
    [[nodiscard]] int32_t rfind(const EngineString& pattern) const;

    // Storage.
    void reserve(int32_t n);          // make room for n bytes and the terminator, keeping the text
    void reserve_discard(int32_t n);  // same, but a reallocation empties the string
    void set_length(int32_t n);       // n < 0: the C string length of the buffer
    [[nodiscard]] int32_t get_length() const { return m_length; }
    [[nodiscard]] int32_t get_capacity() const { return m_capacity; }
    [[nodiscard]] bool empty() const { return m_length == 0; }
    [[nodiscard]] const char* c_str() const { return m_data; }
    [[nodiscard]] char* data() { return m_data; }  // for writing straight into the buffer, then set_length
    [[nodiscard]] char operator[](int32_t index) const { return m_data[index]; }
    [[nodiscard]] bool is_inline() const { return m_data == m_inline; }

    // Editing in place; no edit moves the read cursor.
    void clear();
    void erase(int32_t pos, int32_t count);
    void erase_range(int32_t start, int32_t end);
    void insert(int32_t pos, const EngineString& other);
    void insert_char(int32_t pos, char c);
    void replace_all(const EngineString& pattern, const EngineString& replacement);
    void to_lower();
    void underscores_to_spaces();
    void spaces_to_underscores();
    void strip_leading_dots();
    void trim();
    [[nodiscard]] EngineString substring(int32_t start, int32_t end) const;

    // Tokens and pieces. read_token skips bytes below 33, then returns a quoted
    // text (without its quotes) or the run of bytes of 33 and above. After an
    // unterminated quote the cursor is length + 1: every later call gives "".
    [[nodiscard]] EngineString read_token();
    [[nodiscard]] int32_t get_read_pos() const { return m_read_pos; }
    void set_read_pos(int32_t pos) { m_read_pos = pos; }
    [[nodiscard]] std::vector<EngineString> split(char separator, bool skip_empty) const;

    // Numbers and tests.
    [[nodiscard]] int32_t to_int() const;    // strtol base 10, saturated to 32 bits; 0 without a number
    [[nodiscard]] int64_t to_int64() const;  // unchecked digit sum, see the .cpp
    [[nodiscard]] uint64_t to_uint64() const;
    [[nodiscard]] float to_float() const;  // strtod in the "C" locale, narrowed
    [[nodiscard]] bool to_bool() const;
    [[nodiscard]] bool is_integer() const;
    [[nodiscard]] bool is_unsigned_integer() const;
    [[nodiscard]] bool is_blank() const;
    // Every byte an ASCII letter, a digit or one of * - [ ] _ ~; true when empty.
    [[nodiscard]] bool is_valid_player_name() const;
    // Every byte an ASCII letter, a digit or '_'; true when empty.
    [[nodiscard]] bool is_identifier() const;

    // UTF-8, markup, URL and wide text.
    int32_t decode_utf8(int32_t* destination) const;  // destination holds kMaxDecodedChars
    [[nodiscard]] int32_t count_utf8_chars() const;
    [[nodiscard]] EngineString strip_markup_tags() const;
    [[nodiscard]] EngineString strip_tags_except_images() const;
    [[nodiscard]] EngineString url_escape() const;
    [[nodiscard]] EngineString url_unescape() const;
    [[nodiscard]] std::u16string make_wide_copy() const;  // up to the first zero byte
    void copy_to_wide_string(std::u16string& out) const;  // all length bytes
    void copy_to_clipboard() const;                       // as plain text, up to the first zero byte

private:
    void grow_to(int32_t new_capacity, bool keep_text);
    void assign_bytes(const char* bytes, int32_t count);
    void release_heap();
    void assign_token_bytes(const EngineString& source, int32_t start, int32_t count);  // read_token's copy
    void find_trimmed(int32_t& first, int32_t& end) const;  // [first, end): the text without white space at its ends

    int32_t m_read_pos = 0;
    char* m_data;
    int32_t m_capacity = kInlineCapacity;
    int32_t m_length = 0;
    char m_inline[kInlineCapacity];
};

// Hash for EngineString keys in unordered containers.
struct EngineStringHash {
    size_t operator()(const EngineString& s) const noexcept;
};

}  // namespace zyn::core
