// Missiles stuck in a held shield become part of the shield's look: their
// meshes gather in the second mesh of the shield's weapon slot, so a shield
// that caught a volley shows every arrow in one mesh.

#include <memory>

#include "mission/agent/agent.h"
#include "mission/missiles/missile.h"
#include "resources/meshes/mesh.h"
#include "resources/meshes/meta_mesh.h"
#include "scene/entities/entity.h"
#include "script/items/item_kind.h"

namespace zyn::mission {

namespace {

constexpr uint32_t kAgentShieldMissilesStyleMask = 0xff000;
constexpr uint32_t kStoneStyle = 0x10000;

}  // namespace

void Agent::attach_missile_to_shield(const Missile& missile, const core::Position& frame)
{
    const int32_t slot = wielded[1];
    if (slot < 0 || slot >= kWeaponSlotCount || !entity)
        return;
    const script::ItemKind* launcher = missile.launcher.find_kind();
    const script::ItemSlot shown = launcher && launcher->get_type() == script::kItemTypeThrown ? missile.launcher
                                                                                               : missile.ammunition;
    const script::ItemKind* kind = shown.find_kind();
    if (!kind || (static_cast<uint32_t>(kind->capabilities) & kAgentShieldMissilesStyleMask) == kStoneStyle)
        return;
    std::unique_ptr<resources::MetaMesh> stuck(missile.create_stuck_mesh());
    resources::Mesh* piece = stuck ? stuck->get_mesh(0, 0) : nullptr;
    if (!piece)
        return;
    resources::MetaMesh*& gathered = item_meshes[static_cast<size_t>(kWeaponSlotCount + slot)];
    resources::Mesh* target = gathered ? gathered->get_mesh(0, 0) : nullptr;
    if (target) {
        (void)target->append_mesh(*piece, frame, -1, 0xffffffffu, false);
        return;
    }
    // The first stuck missile makes the mesh the later ones gather in.
    auto made = std::make_unique<resources::MetaMesh>();
    made->append_copies(*stuck, -1, frame);
    gathered = made.get();
    entity->add_meta_mesh(std::move(made));
    attach_item_meshes();
}

}  // namespace zyn::mission
