#pragma once
// Text tokens: every script operation that builds a text replaces the tokens
// in braces: {reg3}, {reg3?many:one}, {s2}, {playername}, {Sir/Madam}, and
// tokens nested inside tokens ({s{reg1}}). '^' outside a token is a line
// feed. A token that names nothing becomes "INVALID TOKEN: <token>".

#include <cstdint>

#include "core/text/engine_string.h"

namespace zyn::core {

// The player's troop as the tokens read it. The campaign implements it and
// the program's wiring installs it; by default the player's name is empty
// and the skin 0.
class PlayerTokenSource {
public:
    virtual ~PlayerTokenSource() = default;
    // The troop's display name: its language-table entry when it prefers one, else its stored name.
    virtual EngineString player_name() const = 0;
    virtual int32_t player_skin() const = 0;  // low four bits of the troop's flags; 1 for a female character
};

template <class Interface>
class Seam;

Seam<const PlayerTokenSource>& player_token_source_seam();
void set_player_token_source(const PlayerTokenSource* source);  // null restores the default

// Nested tokens inside one token are resolved at most this many times and
// this deep, so a value that holds its own token cannot expand without end;
// braces past the limit stay as they are.
constexpr int32_t kMaxNestedTokens = 64;
constexpr int32_t kMaxTokenDepth = 16;

// Copies text into out with every token replaced; with url_escape_values
// each value is URL-escaped first (texts that become parts of web addresses).
EngineString& substitute_text_tokens(EngineString& out, const EngineString& text, bool url_escape_values);
// The value of one token, given without its braces.
EngineString resolve_text_token(const EngineString& token);

}  // namespace zyn::core
