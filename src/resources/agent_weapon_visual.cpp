// The weapons of a figure: the one in hand on the right item bone and each
// weapon's carried (sheathed) mesh at its carry place on the body.

#include <cmath>
#include <set>

#include "resources/agent_visual.h"
#include "resources/meta_mesh.h"
#include "script/item_kind.h"

namespace {

constexpr int32_t kWeaponSlots = 4;
constexpr uint32_t kShown = 0xFFFF;
constexpr float kHalfPi = 1.57079632679f;

// Each weapon 0 to 3 has one slot in each of three groups, at the same offset: weapon 2 uses
// kSlotFirstWeapon + 2, kSlotFirstSecondWeapon + 2 and kSlotFirstCarried + 2.
int32_t in_hand_slot(int32_t weapon) { return kSlotFirstWeapon + weapon; }
int32_t second_slot(int32_t weapon) { return kSlotFirstSecondWeapon + weapon; }
int32_t carried_slot(int32_t weapon) { return kSlotFirstCarried + weapon; }

// Types that show nothing in hand: none, horses, goods, armour, bullets and above.
bool makes_no_mesh(int32_t type)
{
    // Both range tests lean on the numeric order of the item types: a type inserted between goods
    // and hand armour, or after bullets, would show nothing in hand too.
    return type == kItemTypeNone || type == kItemTypeHorse || (type >= kItemTypeGoods && type <= kItemTypeHandArmor) ||
           type >= kItemTypeBullets;
}

// Bolts in hand lie turned along the crossbow.
Position bolt_frame()
{
    Position frame;
    frame.origin = {-0.01f, -0.03f, 0.0f, 0.0f};
    frame.rotate_y(-kHalfPi);
    return frame;
}

// Decides whether a weapon gets a sheathed mesh of its own. A crossbow, or a shield without
// kItemFlagCannotBlock, gets none, so place_carried_items moves its in-hand mesh instead.
bool is_carried(const ItemKind& item)
{
    const int32_t type = item.get_type();
    if (item.get_carry_code() == 0 || type == kItemTypeCrossbow)
        return false;
    return !(type == kItemTypeShield && !item.has_flag(kItemFlagCannotBlock));
}

}  // namespace

void update_agent_item_meshes(VisualSlots& slots, const AgentVisualInputs& inputs)
{
    for (int32_t weapon = 0; weapon < kWeaponSlots; ++weapon) {
        const ItemSlot& slot = inputs.items[static_cast<size_t>(weapon)];
        const ItemKind* item = slot.is_empty() ? nullptr : slot.find_kind();
        if (!item) {
            for (const int32_t n : {in_hand_slot(weapon), second_slot(weapon), carried_slot(weapon)})
                slots.keep(n, EngineString("---"));
            continue;
        }
        // The in-hand mesh name, which depends on the modifier, stands for the whole weapon: when
        // keep returns true, the second and carried slots are left alone too.
        if (slots.keep(in_hand_slot(weapon), item->get_mesh_name(slot.get_modifier())))
            continue;
        slots.remove(second_slot(weapon));
        slots.remove(carried_slot(weapon));
        const int32_t type = item->get_type();
        if (!makes_no_mesh(type)) {
            std::unique_ptr<MetaMesh> mesh = create_item_mesh_copy(slot, kItemMeshNormal);
            if (mesh) {
                const bool ammunition = type == kItemTypeArrows || type == kItemTypeBolts;
                // The trigger must run before place takes ownership, because the std::move below
                // leaves this pointer null.
                if (!ammunition)
                    run_item_mesh_trigger(slot, inputs.agent, weapon, *mesh);
                slots.place(in_hand_slot(weapon), std::move(mesh), VisualAttachment::bone, kRightItemBone,
                            type == kItemTypeBolts ? bolt_frame() : Position{});
            }
        }
        if (is_carried(*item) && item->get_mesh_name(slot.get_modifier(), kItemMeshCarried).get_length() > 0) {
            const ItemCarryFrame carry = item->get_carry_frame();
            std::unique_ptr<MetaMesh> carried = create_item_mesh_copy(slot, kItemMeshCarried);
            if (carried && carry.bone >= 0)
                slots.place(carried_slot(weapon), std::move(carried), VisualAttachment::bone, carry.bone, carry.frame);
        }
    }
}

void place_carried_items(VisualSlots& slots, const AgentVisualInputs& inputs)
{
    std::set<int32_t> taken;
    // Counting down lets the highest weapon index claim a shared place: if weapons 3 and 1 have
    // the same slot_class, 3 is shown and the sheathed mesh of 1 gets mask 0.
    for (int32_t weapon = kWeaponSlots - 1; weapon >= 0; --weapon) {
        const ItemSlot& slot = inputs.items[static_cast<size_t>(weapon)];
        const ItemKind* item = slot.is_empty() ? nullptr : slot.find_kind();
        if (!item || item->get_carry_code() == 0)
            continue;
        const ItemCarryFrame carry = item->get_carry_frame();
        if (carry.bone < 0)
            continue;
        VisualSlot& sheath = slots.slots[static_cast<size_t>(carried_slot(weapon))];
        // A shield with no hit points left is hidden without claiming its class, so a
        // lower-numbered weapon can still take the place.
        const bool spent_shield = item->get_type() == kItemTypeShield && slot.get_hit_points() == 0;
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
        // With no sheathed mesh, the in-hand mesh itself goes to the carry bone. A weapon that
        // lost its place has already been skipped, so its in-hand mesh is not moved.
        slots.move_to_bone(in_hand_slot(weapon), carry.bone, carry.frame);
    }
}
