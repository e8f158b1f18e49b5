#pragma once
// The player's troop as the text tokens read it ({playername}, {Sir/Madam}).

#include "core/text/text_tokens.h"

namespace zyn::campaign {

class PlayerTroopTokens final : public core::PlayerTokenSource {
public:
    core::EngineString player_name() const override;
    int32_t player_skin() const override;
};

const PlayerTroopTokens& player_troop_tokens();

}  // namespace zyn::campaign
