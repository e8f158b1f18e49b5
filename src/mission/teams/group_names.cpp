#include "mission/teams/group_names.h"

namespace zyn::mission {

core::EngineString GroupNames::group_name(int32_t group) const
{
    return core::EngineString::format("ui_group_%d", group + 1);
}

core::Seam<GroupNames>& group_names_seam()
{
    static GroupNames new_game_names;
    static core::Seam<GroupNames> seam("mission: group names", new_game_names);
    return seam;
}

GroupNames& group_names() { return group_names_seam().get(); }

void set_group_names(GroupNames* names) { group_names_seam().set(names); }

namespace {

// Made now, so all_seams() lists it before any caller reaches it.
[[maybe_unused]] core::Seam<GroupNames>& g_group_names_seam_made = group_names_seam();

}  // namespace

}  // namespace zyn::mission
