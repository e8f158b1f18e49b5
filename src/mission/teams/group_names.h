#pragma once
// The names of the nine troop groups that battle-order lines address. The
// Game keeps them (scripts rename them), above the mission; it answers
// through this seam. Without it a group has the name a new game gives it.

#include <cstdint>

#include "core/seam.h"
#include "core/text/engine_string.h"

namespace zyn::mission {

constexpr int32_t kNamedGroupCount = 9;  // groups 0..8

class GroupNames {
public:
    virtual ~GroupNames() = default;
    // Group 0..8's name as the Game holds it; "ui_group_<group + 1>" here.
    [[nodiscard]] virtual core::EngineString group_name(int32_t group) const;
};

core::Seam<GroupNames>& group_names_seam();
GroupNames& group_names();
void set_group_names(GroupNames* names);  // null restores the default

}  // namespace zyn::mission
