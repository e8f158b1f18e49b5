#pragma once
// The Game's group names for the battle-order lines of the mission; without
// a Game the mission's own default answers.

#include "mission/teams/group_names.h"

namespace zyn::campaign {

class GameGroupNames final : public mission::GroupNames {
public:
    [[nodiscard]] core::EngineString group_name(int32_t group) const override;
};

GameGroupNames& game_group_names();

}  // namespace zyn::campaign
