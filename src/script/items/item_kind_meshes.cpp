// An item kind's meshes by modifier: each variation lists the modifiers it
// applies to, so a masterwork sword can look different from a rusty one. The
// meta meshes themselves are the resources library's to build
// (resources/files/record_lookups.h).

#include "script/items/item_kind.h"

namespace zyn::script {

namespace {

int32_t context_of(uint64_t mask) { return static_cast<int32_t>(mask >> 60); }

bool lists_modifier(uint64_t mask, int32_t modifier)
{
    return modifier >= 0 && modifier < 64 && ((mask >> modifier) & 1) != 0;
}

}  // namespace

int32_t ItemKind::choose_variation(int32_t modifier, int32_t context) const
{
    int32_t chosen = -1;
    for (int32_t i = 0; i < variation_count; ++i) {
        const uint64_t mask = variations[static_cast<size_t>(i)].mask;
        if (context_of(mask) != context)
            continue;
        if (chosen < 0 || lists_modifier(mask, modifier))
            chosen = i;
    }
    return chosen;
}

core::EngineString ItemKind::get_mesh_name(int32_t modifier, int32_t context) const
{
    const int32_t variation = choose_variation(modifier, context);
    return variation >= 0 ? variations[static_cast<size_t>(variation)].mesh_name : core::EngineString();
}

bool ItemKind::has_mesh_for_modifier(int32_t modifier) const
{
    return choose_variation(modifier, kItemMeshNormal) >= 0;
}

}  // namespace zyn::script
