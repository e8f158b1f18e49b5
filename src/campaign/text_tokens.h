#pragma once
// Text tokens: every script operation that builds a text replaces the tokens
// in braces: {reg3}, {reg3?many:one}, {s2}, {playername}, {Sir/Madam}, and
// tokens nested inside tokens ({s{reg1}}). '^' outside a token is a line
// feed. A token that names nothing becomes "INVALID TOKEN: <token>".

#include <cstdint>

#include "campaign/player_tokens.h"
#include "core/text/engine_string.h"

namespace zyn::campaign {

// Nested tokens inside one token are resolved at most this many times and
// this deep, so a value that holds its own token cannot expand without end;
// braces past the limit stay as they are.
constexpr int32_t kMaxNestedTokens = 64;
constexpr int32_t kMaxTokenDepth = 16;

// Copies text into out with every token replaced; with url_escape_values
// each value is URL-escaped first (texts that become parts of web addresses).
// The player's tokens name the campaign's player troop, or the given player.
core::EngineString& substitute_text_tokens(core::EngineString& out, const core::EngineString& text,
                                           bool url_escape_values);
core::EngineString& substitute_text_tokens(core::EngineString& out, const core::EngineString& text,
                                           bool url_escape_values, const PlayerTokens& player);
// Whether the text holds anything substitute_text_tokens replaces (a '{' or
// a '^'); one that holds neither is its own expansion.
[[nodiscard]] constexpr bool is_text_token_byte(char c) { return c == '{' || c == '^'; }
[[nodiscard]] bool holds_text_tokens(const core::EngineString& text);
// The value of one token, given without its braces.
core::EngineString resolve_text_token(const core::EngineString& token);

}  // namespace zyn::campaign
