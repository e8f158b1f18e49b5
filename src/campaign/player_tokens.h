#pragma once
// The player's troop as the text tokens read it ({playername}, {Sir/Madam}).

#include "core/text_tokens.h"

class PlayerTroopTokens final : public PlayerTokenSource {
public:
    EngineString player_name() const override;
    int32_t player_skin() const override;
};

const PlayerTroopTokens& player_troop_tokens();
