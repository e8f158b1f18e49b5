#pragma once
// The player's troop as the text tokens read it ({playername}, {Sir/Madam}).

#include <cstdint>

#include "core/text/engine_string.h"

namespace zyn::campaign {

struct PlayerTokens {
    core::EngineString
        name;          // the troop's display name: its language-table entry when it prefers one, else its stored name
    int32_t skin = 0;  // low four bits of the troop's flags; 1 for a female character
};

// The campaign's player troop as the tokens read it.
PlayerTokens player_troop_tokens();

}  // namespace zyn::campaign
