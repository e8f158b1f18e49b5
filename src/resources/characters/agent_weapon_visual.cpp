// The weapons of a figure: the one in hand on the right item bone and each
// weapon's carried (sheathed) mesh at its carry place on the body.

#include <cmath>
#include <set>

#include "core/math/math_constants.h"
#include "resources/characters/agent_visual.h"
#include "resources/meshes/meta_mesh.h"
#include "script/items/item_kind.h"

namespace zyn::resources {

namespace {

// Builds the meshes for a figure's four weapon places and decides which of them show on the body.
// update_agent_item_meshes fills the in-hand and carried slots from the item slots, skipping a
// weapon when keep answers true for its mesh name. place_carried_items then reads those carried
// slots, so it relies on them being filled first: it shows or hides a carried mesh, or hangs the
// in-hand mesh on the carry bone where there is no carried one.
constexpr int32_t kWeaponSlots = 4;
constexpr uint32_t kShown = 0xFFFF;
using core::kHalfPi;

int32_t in_hand_slot(int32_t weapon) { return kSlotFirstWeapon + weapon; }
int32_t second_slot(int32_t weapon) { return kSlotFirstSecondWeapon + weapon; }
int32_t carried_slot(int32_t weapon) { return kSlotFirstCarried + weapon; }

// Types that show nothing in hand: none, horses, goods, armour, bullets and above.
bool makes_no_mesh(int32_t type)
{
    // The range tests lean on the order of the item type values: a type added between goods and
    // hand armour, or after bullets, gets no in-hand mesh without any change here.
    return type == script::kItemTypeNone || type == script::kItemTypeHorse ||
           (type >= script::kItemTypeGoods && type <= script::kItemTypeHandArmor) || type >= script::kItemTypeBullets;
}

// Bolts in hand lie turned along the crossbow.
core::Position bolt_frame()
{
    core::Position frame;
    frame.origin = {-0.01f, -0.03f, 0.0f, 0.0f};
    frame.rotate_y(-kHalfPi);
    return frame;
}

// Decides whether a separate carried mesh is tried. Crossbows, and shields without the
// cannot-block flag, answer false even with a carry code; their in-hand mesh is what
// place_carried_items can move to the body.
bool is_carried(const script::ItemKind& item)
{
    const int32_t type = item.get_type();
    if (item.get_carry_code() == 0 || type == script::kItemTypeCrossbow)
        return false;
    return !(type == script::kItemTypeShield && !item.has_flag(script::kItemFlagCannotBlock));
}

}  // namespace

void update_agent_item_meshes(VisualSlots& slots, const AgentVisualInputs& inputs)
{
    for (int32_t weapon = 0; weapon < kWeaponSlots; ++weapon) {
        const script::ItemSlot& slot = inputs.items[static_cast<size_t>(weapon)];
        const script::ItemKind* item = slot.is_empty() ? nullptr : slot.find_kind();
        if (!item) {
            for (const int32_t n : {in_hand_slot(weapon), second_slot(weapon), carried_slot(weapon)})
                slots.keep(n, core::EngineString("---"));
            continue;
        }
        // The modified mesh name is the only key compared, so a true answer skips the carried mesh
        // and the mesh trigger as well.
        if (slots.keep(in_hand_slot(weapon), item->get_mesh_name(slot.get_modifier())))
            continue;
        slots.remove(second_slot(weapon));
        slots.remove(carried_slot(weapon));
        const int32_t type = item->get_type();
        if (!makes_no_mesh(type)) {
            std::unique_ptr<MetaMesh> mesh = create_item_mesh_copy(slot, script::kItemMeshNormal);
            if (mesh) {
                const bool ammunition = type == script::kItemTypeArrows || type == script::kItemTypeBolts;
                // The trigger must run before place, which takes the mesh over and leaves this
                // pointer empty.
                if (!ammunition)
                    run_item_mesh_trigger(slot, inputs.agent, weapon, *mesh);
                slots.place(in_hand_slot(weapon), std::move(mesh), VisualAttachment::bone, kRightItemBone,
                            type == script::kItemTypeBolts ? bolt_frame() : core::Position{});
            }
        }
        if (is_carried(*item) && item->get_mesh_name(slot.get_modifier(), script::kItemMeshCarried).get_length() > 0) {
            const script::ItemCarryFrame carry = item->get_carry_frame();
            std::unique_ptr<MetaMesh> carried = create_item_mesh_copy(slot, script::kItemMeshCarried);
            if (carried && carry.bone >= 0)
                slots.place(carried_slot(weapon), std::move(carried), VisualAttachment::bone, carry.bone, carry.frame);
        }
    }
}

void place_carried_items(VisualSlots& slots, const AgentVisualInputs& inputs)
{
    std::set<int32_t> taken;
    // The highest weapon index wins a shared place: if weapons 1 and 3 have the same slot class, 3
    // claims it first and the carried mesh of 1 is hidden.
    for (int32_t weapon = kWeaponSlots - 1; weapon >= 0; --weapon) {
        const script::ItemSlot& slot = inputs.items[static_cast<size_t>(weapon)];
        const script::ItemKind* item = slot.is_empty() ? nullptr : slot.find_kind();
        if (!item || item->get_carry_code() == 0)
            continue;
        const script::ItemCarryFrame carry = item->get_carry_frame();
        if (carry.bone < 0)
            continue;
        VisualSlot& sheath = slots.slots[static_cast<size_t>(carried_slot(weapon))];
        // A shield with no hit points is hidden without claiming its class, so a lower-indexed
        // item can still take the place.
        const bool spent_shield = item->get_type() == script::kItemTypeShield && slot.get_hit_points() == 0;
        // Items of one carry-slot class share their place on the body.
        if (taken.count(carry.slot_class) != 0 || spent_shield) {
            if (sheath.mesh)
                sheath.mesh->set_visibility_mask(0);
            continue;
        }
        taken.insert(carry.slot_class);
        if (sheath.mesh) {
            sheath.mesh->set_visibility_mask(kShown);
            continue;
        }
        // Reached only when the place is free and no carried mesh was built.
        slots.move_to_bone(in_hand_slot(weapon), carry.bone, carry.frame);
    }
}

}  // namespace zyn::resources
