/*
 * Turns single tokens into numbers, reals, texts and words, and prints reals back in the two
 * output forms. The read_ functions check that the token exists and whether it is quoted, then
 * convert it, and report failures through the cursor at the line's number. They count on the line
 * having at least one token, because their messages quote a neighbouring one.
 */
#include "source_values.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace zyn::module_writer {

namespace {

bool parse_one_number(const std::string& token, int64_t& value)
{
    if (token.empty())
        return false;
    // "0x" without digits is not taken as hexadecimal and then fails as a decimal, since the 'x'
    // is left over.
    const bool hex = token.size() > 2 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X');
    if (hex) {
        uint64_t bits = 0;
        const char* first = token.data() + 2;
        const char* last = token.data() + token.size();
        const auto result = std::from_chars(first, last, bits, 16);
        if (result.ec != std::errc() || result.ptr != last)
            return false;
        // All 64 bits are kept, so 0xFFFFFFFFFFFFFFFF becomes -1.
        value = static_cast<int64_t>(bits);
        return true;
    }
    const char* first = token.data();
    const char* last = token.data() + token.size();
    const auto result = std::from_chars(first, last, value, 10);
    if (result.ec == std::errc() && result.ptr == last)
        return true;
    // Unsigned 64-bit words above the signed range (flags, face keys).
    uint64_t bits = 0;
    // Reached when the signed parse fails. 18446744073709551615 is accepted here and stored as -1;
    // a token such as "12a" fails again because characters are left over.
    const auto unsigned_result = std::from_chars(first, last, bits, 10);
    if (unsigned_result.ec != std::errc() || unsigned_result.ptr != last)
        return false;
    value = static_cast<int64_t>(bits);
    return true;
}

std::string describe(const SourceToken& token) { return token.quoted ? "\"" + token.text + "\"" : token.text; }

}  // namespace

bool parse_number(const std::string& token, int64_t& value)
{
    int64_t combined = 0;
    size_t start = 0;
    while (true) {
        const size_t bar = token.find('|', start);
        int64_t part = 0;
        // Each part must be a number by itself, so "1|" and "1||2" fail on the empty part.
        // "0x400|0x1000" gives 0x1400. `value` is set only when all parts are good.
        if (!parse_one_number(token.substr(start, bar == std::string::npos ? std::string::npos : bar - start), part))
            return false;
        combined |= part;
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
    value = combined;
    return true;
}

bool read_integer(SourceCursor& cursor, const SourceLine& line, size_t index, const ModuleNames& names, int64_t& value)
{
    if (index >= line.tokens.size())
        return cursor.fail(line.line, "a number is missing after '" + line.tokens.back().text + "'");
    const SourceToken& token = line.tokens[index];
    if (!token.quoted) {
        // Numbers are tried before names, and a quoted token is tried as neither.
        if (parse_number(token.text, value))
            return true;
        if (const auto found = names.find_index(token.text)) {
            value = *found;
            return true;
        }
    }
    return cursor.fail(line.line, "unknown name or number " + describe(token));
}

bool read_real(SourceCursor& cursor, const SourceLine& line, size_t index, float& value)
{
    if (index >= line.tokens.size())
        return cursor.fail(line.line, "a real number is missing after '" + line.tokens.back().text + "'");
    const SourceToken& token = line.tokens[index];
    if (!token.quoted && !token.text.empty()) {
        // strtod sets errno on a range error but does not clear it, so an old value would reject a
        // good number.
        errno = 0;
        char* end = nullptr;
        const double parsed = std::strtod(token.text.c_str(), &end);
        // The end test refuses leftovers as in "1.5x"; isfinite refuses "inf" and "nan", which
        // strtod accepts.
        if (end == token.text.c_str() + token.text.size() && errno == 0 && std::isfinite(parsed)) {
            value = static_cast<float>(parsed);
            return true;
        }
    }
    return cursor.fail(line.line, "not a real number: " + describe(token));
}

bool read_text(SourceCursor& cursor, const SourceLine& line, size_t index, std::string& value)
{
    // `index` must be at least 1. The message quotes the token before the expected one, or the
    // line's last token if the line is shorter than that.
    if (index >= line.tokens.size() || !line.tokens[index].quoted)
        return cursor.fail(line.line, "a text in double quotes is expected after '" +
                                          line.tokens[std::min(index, line.tokens.size()) - 1].text + "'");
    value = line.tokens[index].text;
    // An empty text would leave a gap in the written line where a value belongs.
    if (value.empty())
        return cursor.fail(line.line, "a text is empty");
    for (char& c : value) {
        if (c == ' ')
            c = '_';
    }
    return true;
}

// No blanks need replacing here, since an unquoted token cannot contain one.
bool read_word(SourceCursor& cursor, const SourceLine& line, size_t index, std::string& value)
{
    if (index >= line.tokens.size() || line.tokens[index].quoted)
        return cursor.fail(line.line, "a name is expected after '" +
                                          line.tokens[std::min(index, line.tokens.size()) - 1].text + "'");
    value = line.tokens[index].text;
    return true;
}

// `count` includes the keyword, so a line of one keyword and one value has 2.
bool expect_tokens(SourceCursor& cursor, const SourceLine& line, size_t count, const char* form)
{
    if (line.tokens.size() == count)
        return true;
    return cursor.fail(line.line, std::string("expected: ") + form);
}

std::string format_real_short(float value)
{
    char buffer[32];
    // to_chars picks the shorter of plain and exponent notation, so 100000 is printed as "1e+05".
    // It writes no closing zero, hence the string built from the end pointer.
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return std::string(buffer, result.ptr);
}

std::string format_real_fixed(float value)
{
    // The largest float takes 39 digits before the point, so with sign, point, decimals and
    // closing zero it still fits.
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "%f", static_cast<double>(value));
    return buffer;
}

}  // namespace zyn::module_writer
