#include "campaign/text_tokens.h"

#include <vector>

#include "core/context/script_registers.h"

namespace zyn::campaign {

using core::EngineString;

namespace {

// Index of the '}' that closes the '{' before start, or -1.
int32_t find_closing_brace(const EngineString& text, int32_t start)
{
    int32_t depth = 0;
    for (int32_t i = start; i < text.get_length(); ++i) {
        if (text[i] == '{') {
            ++depth;
        } else if (text[i] == '}') {
            if (depth == 0)
                return i;
            --depth;
        }
    }
    return -1;
}

// A register number: decimal digits (blanks around them allowed), at most 127.
bool read_register_number(const EngineString& text, int32_t& number)
{
    if (!text.is_unsigned_integer())
        return false;
    int32_t value = 0;
    for (int32_t i = 0; i < text.get_length(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            continue;
        value = value * 10 + (c - '0');
        if (value >= core::ScriptRegisters::kRegisterCount)
            return false;
    }
    number = value;
    return true;
}

EngineString resolve_token(const EngineString& token, const PlayerTokens& player, int32_t depth, int32_t& budget);

// For each '{' of the text the index of its matching '}', -1 when it has
// none; one pass, so scanning past many unmatched braces stays linear.
std::vector<int32_t> match_braces(const EngineString& text)
{
    std::vector<int32_t> match(static_cast<size_t>(text.get_length()), -1);
    std::vector<int32_t> open;
    for (int32_t i = 0; i < text.get_length(); ++i) {
        if (text[i] == '{') {
            open.push_back(i);
        } else if (text[i] == '}' && !open.empty()) {
            match[static_cast<size_t>(open.back())] = i;
            open.pop_back();
        }
    }
    return match;
}

// Replaces each {...} inside the token by its value. Scanning goes on one
// byte after the start of an inserted value, so a value that holds tokens
// is expanded again: the budget bounds that.
EngineString resolve_nested(const EngineString& token, const PlayerTokens& player, int32_t depth, int32_t& budget)
{
    EngineString text = token;
    std::vector<int32_t> match = match_braces(text);
    int32_t pos = 0;
    while (pos < text.get_length()) {
        const int32_t open = text.find_char('{', pos);
        if (open < 0)
            break;
        const int32_t close = match[static_cast<size_t>(open)];
        if (close < 0) {
            pos = open + 1;  // left in place
            continue;
        }
        if (budget <= 0 || depth >= kMaxTokenDepth)
            break;
        --budget;
        const EngineString value = resolve_token(text.substring(open + 1, close), player, depth + 1, budget);
        EngineString rebuilt = text.substring(0, open);
        rebuilt.append(value);
        rebuilt.append(text.substring(close + 1, text.get_length()));
        text = rebuilt;
        match = match_braces(text);
        pos = open + 1;
    }
    return text;
}

bool resolve_register(const EngineString& token, EngineString& value)
{
    if (token.get_length() < 3 || token[0] != 'r' || token[1] != 'e' || token[2] != 'g')
        return false;
    const int32_t question = token.find_char('?');
    int32_t number = 0;
    if (!read_register_number(token.substring(3, question < 0 ? token.get_length() : question), number))
        return false;
    const int64_t reg = core::script_registers().registers[number];
    if (question < 0) {
        value = EngineString(reg);
        return true;
    }
    const int32_t colon = token.find_char(':', question);
    if (colon < 0)
        return false;
    value = reg != 0 ? token.substring(question + 1, colon) : token.substring(colon + 1, token.get_length());
    return true;
}

bool resolve_string_register(const EngineString& token, EngineString& value)
{
    if (token.empty() || token[0] != 's')
        return false;
    int32_t number = 0;
    if (!read_register_number(token.substring(1, token.get_length()), number))
        return false;
    value = core::script_registers().string_registers[number];
    return true;
}

EngineString resolve_token(const EngineString& token, const PlayerTokens& player, int32_t depth, int32_t& budget)
{
    if (token == "***" || token == "!")
        return EngineString();
    const EngineString text = resolve_nested(token, player, depth, budget);
    EngineString value;
    if (!resolve_register(text, value) && !resolve_string_register(text, value)) {
        const int32_t slash = text.find_char('/');
        if (text == "playername") {
            value = player.name;
        } else if (slash >= 0) {
            const bool skin_one = player.skin == 1;
            value = skin_one ? text.substring(slash + 1, text.get_length()) : text.substring(0, slash);
        } else {
            return EngineString::format("INVALID TOKEN: <%s>", text.c_str());
        }
    }
    value.replace_all("^", "\n");
    return value;
}

// A text without tokens is copied as it is (out may be the text itself).
EngineString& copy_plain_text(EngineString& out, const EngineString& text)
{
    if (&out != &text) {
        out.clear();
        out.append_bytes(text.c_str(), text.get_length());
    }
    return out;
}

}  // namespace

EngineString resolve_text_token(const EngineString& token)
{
    int32_t budget = kMaxNestedTokens;
    return resolve_token(token, player_troop_tokens(), 0, budget);
}

bool holds_text_tokens(const EngineString& text)
{
    // One pass over the bytes: script texts are short, shorter than a call
    // of memchr is worth.
    const char* const bytes = text.c_str();
    for (int32_t i = 0; i < text.get_length(); ++i) {
        if (is_text_token_byte(bytes[i]))
            return true;
    }
    return false;
}

EngineString& substitute_text_tokens(EngineString& out, const EngineString& text, bool url_escape_values)
{
    // A text without tokens needs no player: most texts are plain.
    if (!holds_text_tokens(text))
        return copy_plain_text(out, text);
    return substitute_text_tokens(out, text, url_escape_values, player_troop_tokens());
}

EngineString& substitute_text_tokens(EngineString& out, const EngineString& text, bool url_escape_values,
                                     const PlayerTokens& player)
{
    if (!holds_text_tokens(text))
        return copy_plain_text(out, text);
    const EngineString input = text;  // out may be the text itself
    out.clear();
    const int32_t length = input.get_length();
    int32_t i = 0;
    while (i < length) {
        const char c = input[i];
        if (c == '{') {
            int32_t end = find_closing_brace(input, i + 1);
            if (end < 0)
                end = length;  // an unterminated token runs to the end of the text
            int32_t budget = kMaxNestedTokens;
            EngineString value = resolve_token(input.substring(i + 1, end), player, 0, budget);
            out.append(url_escape_values ? value.url_escape() : value);
            i = end + 1;
        } else if (c == '^') {
            out.append_char('\n');
            ++i;
        } else {
            out.append_char(c);
            ++i;
        }
    }
    return out;
}

}  // namespace zyn::campaign
