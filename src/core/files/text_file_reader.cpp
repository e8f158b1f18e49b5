/*
 * Turns a file held whole in memory into typed values: a read takes the next token, which is a
 * pointer and a length into the buffer rather than a copy, and converts it. The buffer's read
 * position carries the progress from one read to the next, so the calls must follow the order of
 * the values in the file. A token's pointer holds only while the buffer stays unchanged. After its
 * count, read_stream copies raw bytes and looks for no tokens.
 */
#include "core/files/text_file_reader.h"

#include <charconv>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>

#include "core/log/log.h"
#include "core/text/text_helpers.h"

namespace zyn::core {

namespace {

locale_t c_locale()
{
    // Made once, on first use, and kept for the life of the process, so callers must not free it.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

// The word must be given in lower case, since only the letters of the text are folded, and only A
// to Z.
bool equals_ignore_case(const char* text, int32_t length, const char* word)
{
    const int32_t word_length = static_cast<int32_t>(std::strlen(word));
    if (length != word_length)
        return false;
    for (int32_t i = 0; i < length; ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != word[i])
            return false;
    }
    return true;
}

// Whether strtol in base 10 gives a non-zero value: only the zero-ness
// matters, so the 32-bit saturation of the original's long cannot change it.
bool strtol_is_nonzero(const char* text, int32_t length)
{
    // Follows strtol: leading blanks and one sign are skipped, and the first non-digit ends the
    // number. "-07x" is true, "00" and "abc" are false.
    int32_t i = 0;
    while (i < length && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    if (i < length && (text[i] == '+' || text[i] == '-'))
        ++i;
    for (; i < length && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (text[i] != '0')
            return true;
    }
    return false;
}

// parse_decimal_int of a token, read where it lies.
int32_t parse_token_int(const char* text, int32_t length) { return parse_decimal_int(text, length); }

EngineString engine_string_of(const char* text, int32_t length)
{
    EngineString result;
    result.append_bytes(text, length);
    return result;
}

// strtod's result narrowed to float, in the "C" locale whatever the user's
// is. `text` need not be zero-terminated.
float parse_c_float(const char* text, int32_t length)
{
    // from_chars is strtod's "C" locale grammar less a leading '+', hex forms
    // and the out-of-range results; those go to strtod_l itself.
    const char* end = text + length;
    // from_chars takes a leading minus itself, so it is stepped over only to look at the first
    // digit. "+1.5", "0x10" and "inf" are not plain.
    const char* digits = text < end && *text == '-' ? text + 1 : text;
    const bool plain = digits < end && ((*digits >= '0' && *digits <= '9') || *digits == '.') &&
                       !(digits + 1 < end && *digits == '0' && (digits[1] == 'x' || digits[1] == 'X'));
    if (plain) {
        double value = 0.0;
        // A token such as "1e999" or a lone "." fails here and falls through to strtod_l, which
        // gives infinity and 0.
        if (std::from_chars(text, end, value).ec == std::errc())
            return static_cast<float>(value);
    }
    // The copy supplies the terminating zero that strtod_l needs; in the buffer the token is
    // followed by the rest of the file.
    std::string copy(text, static_cast<size_t>(length));
    return static_cast<float>(strtod_l(copy.c_str(), nullptr, c_locale()));
}

}  // namespace

bool TextFileReader::open(const EngineString& path) { return load_whole_file(path, true); }

TextFileReader::Token TextFileReader::next_token()
{
    // The buffer ends in a zero byte, which the scans below stop at like any
    // byte below 33: only a stop there needs the length looked at.
    const char* const bytes = m_buffer.c_str();
    const int32_t length = m_buffer.get_length();
    const char* const end = bytes + length;
    const char* p = bytes + m_buffer.get_read_pos();
    // Without the cast, bytes from 128 up could be negative as char and would be skipped as
    // blanks.
    while (static_cast<unsigned char>(*p) < 33) {
        if (p >= end) {
            m_buffer.set_read_pos(length);
            fatal_error("Unexpected End of File while reading file: %s", m_path.c_str());
            return {end, 0};
        }
        ++p;
    }
    Token token{};
    if (*p == '"') {
        const char* const start = p + 1;
        // Blanks and line feeds inside the quotes belong to the token. With no closing quote it
        // takes the rest of the file; an empty pair gives a token of length 0.
        const char* const quote = static_cast<const char*>(std::memchr(start, '"', static_cast<size_t>(end - start)));
        token = {start, static_cast<int32_t>((quote ? quote : end) - start)};
        p = quote ? quote + 1 : end;
    } else {
        const char* const start = p;
        while (static_cast<unsigned char>(*p) > 32)
            ++p;
        token = {start, static_cast<int32_t>(p - start)};
    }
    // The blank after an unquoted token stays unread; read_stream counts on this when it steps
    // over one separator.
    m_buffer.set_read_pos(static_cast<int32_t>(p - bytes));
    return token;
}

void TextFileReader::read_float(float& value)
{
    const Token token = next_token();
    value = parse_c_float(token.text, token.length);
}

void TextFileReader::read_bool(bool& value)
{
    const Token token = next_token();
    if (equals_ignore_case(token.text, token.length, "true"))
        value = true;
    else if (equals_ignore_case(token.text, token.length, "false"))
        value = false;
    else
        value = strtol_is_nonzero(token.text, token.length);
}

void TextFileReader::read_uint64(uint64_t& value)
{
    const Token token = next_token();
    value = engine_string_of(token.text, token.length).to_uint64();
}

void TextFileReader::read_int64(int64_t& value)
{
    const Token token = next_token();
    value = engine_string_of(token.text, token.length).to_int64();
}

void TextFileReader::read_uint(uint32_t& value)
{
    const Token token = next_token();
    // Unsigned values are stored in signed form: "-1" becomes 4294967295.
    value = static_cast<uint32_t>(parse_token_int(token.text, token.length));
}

void TextFileReader::read_int(int32_t& value)
{
    const Token token = next_token();
    value = parse_token_int(token.text, token.length);
}

void TextFileReader::read_uint8(uint8_t& value)
{
    const Token token = next_token();
    // A value above 255 wraps: 300 is read as 44.
    value = static_cast<uint8_t>(parse_token_int(token.text, token.length));
}

void TextFileReader::read_string(EngineString& value)
{
    const Token token = next_token();
    value.clear();
    value.append_bytes(token.text, token.length);
    value.set_read_pos(0);
}

void TextFileReader::read_stream(FileStreamBase& target)
{
    int32_t count = 0;
    read_int(count);
    if (count < 0)
        count = 0;
    const int32_t length = m_buffer.get_length();
    int32_t pos = m_buffer.get_read_pos();
    if (pos < length)
        ++pos;  // the blank after the count token
    // Compared by subtraction, because pos + count could overflow for a very large count.
    if (count > length - pos) {
        m_buffer.set_read_pos(length);
        fatal_error("Unexpected End of File while reading file: %s", m_path.c_str());
    }
    target.clear_buffer();
    target.get_buffer().append_bytes(m_buffer.c_str() + pos, count);
    // The blank that the text writer puts after the bytes stays unread; the next token read skips
    // it.
    m_buffer.set_read_pos(pos + count);
}

}  // namespace zyn::core
