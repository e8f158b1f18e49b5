/*
 * Builds the mesh that shows an item slot as a picture. ItemSlot::create_mesh picks the kind's
 * mesh for the slot's modifier, copies it, lets the item's triggers work on the copy and then has
 * it fitted. The two functions before it supply the orientation by item type and the scale by
 * weapon length for that last step.
 */
#include "script/items/item_picture.h"

#include <algorithm>
#include <numbers>

#include "core/log/log.h"
#include "script/interpreter/script_context.h"
#include "script/interpreter/script_host.h"
#include "script/items/item_kind.h"
#include "script/items/item_slot.h"
#include "script/records/record_resources.h"

namespace zyn::script {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr uint64_t kFaceDownHelmet = 15;  // flag bits 8..11

}  // namespace

// Within a case the order of the rotations matters, as turns about different axes do not commute.
// Types without a case keep the default frame.
core::Position get_item_picture_frame(const ItemKind& item, bool has_picture_variation)
{
    core::Position frame;
    switch (item.get_type()) {
    case kItemTypeHorse:
        frame.rotate_x(-kPi / 2.0f);
        frame.rotate_z(kPi / 2.0f);
        break;
    case kItemTypeShield:
        frame.rotate_z(kPi / 2.0f);
        break;
    case kItemTypeOneHanded:
    case kItemTypeTwoHanded:
    case kItemTypePolearm:
        frame.rotate_z(-kPi / 4.0f);
        break;
    case kItemTypeBow:
        frame.rotate_z(3.0f * kPi / 4.0f);
        break;
    case kItemTypeCrossbow:
        frame.rotate_y(kPi / 2.0f);
        frame.rotate_x(-3.0f * kPi / 4.0f);
        break;
    case kItemTypeGoods:
        frame.rotate_x(-0.4f * kPi);
        frame.rotate_z(kPi / 4.0f);
        break;
    case kItemTypeArrows:
    case kItemTypeBolts:
    case kItemTypeThrown:
        frame.rotate_z(kPi / 4.0f);
        break;
    case kItemTypeHeadArmor:
        frame.rotate_y(-0.15f * kPi);
        frame.rotate_x(0.2f * kPi);
        // The extra turns apply only when the normal mesh is shown; a picture variation is used
        // without them.
        if (!has_picture_variation && ((item.flags >> 8) & 0xF) == kFaceDownHelmet) {
            frame.rotate_y(kPi);
            frame.rotate_x(-kPi / 2.0f);
        }
        break;
    case kItemTypeBodyArmor:
        frame.rotate_x(-kPi / 2.0f);
        frame.rotate_z(kPi);
        break;
    case kItemTypeFootArmor:
        frame.rotate_x(-kPi / 2.0f);
        frame.rotate_z(0.85f * kPi);
        frame.rotate_x(-0.1f * kPi);
        break;
    case kItemTypeOwnPicture:
        frame.rotate_x(-0.2f * kPi);
        frame.rotate_z(-0.15f * kPi);
        break;
    default:
        break;
    }
    return frame;
}

float get_item_picture_scale(const ItemKind& item)
{
    const int32_t type = item.get_type();
    if (type < kItemTypeOneHanded || type > kItemTypePolearm)
        return 1.0f;
    const float length = static_cast<float>(item.weapon_length) / 100.0f;
    // Only one-handed, two-handed and polearm types get here. A length of 80 cm gives 0.5 + 0.3 =
    // 0.8; 32 cm or less gives 0.5, and 112 cm or more gives 1.
    return std::clamp(length / 1.6f + 0.3f, 0.5f, 1.0f);
}

resources::MetaMesh* ItemSlot::create_mesh(float size, int64_t param) const
{
    RecordResources& resources = record_resources();
    ItemKind* item = find_item_kind(kind);
    const int32_t modifier = get_modifier();
    bool has_picture_variation = false;
    resources::MetaMesh* source = nullptr;
    if (item != nullptr) {
        // True as soon as the kind has a variation for pictures, even if none lists this modifier,
        // since choose_variation falls back to the first of the context.
        has_picture_variation = item->choose_variation(modifier, kItemMeshPicture) >= 0;
        source = item->create_mesh_for_modifier(modifier, has_picture_variation ? kItemMeshPicture : kItemMeshNormal);
    }
    // The triggers and the fitting below work on a copy, not on the source mesh.
    resources::MetaMesh* mesh = source != nullptr ? resources.copy_meta_mesh(*source) : nullptr;
    // Covers an unknown kind, a kind without a mesh and a failed copy. Past this block the item is
    // never null, which the trigger loop and the fitting rely on.
    if (mesh == nullptr) {
        const core::EngineString mesh_name = get_mesh_name();
        core::log_warning_once("Unable to find mesh %s", mesh_name.c_str());
        return resources.create_empty_meta_mesh(mesh_name);
    }

    // The target and the four parameters must be set before the triggers run, because their blocks
    // take no arguments in the call.
    script_host().set_item_picture_target(mesh);
    ScriptContext& context = script_context();
    context.set_trigger_param(0, -1);
    context.set_trigger_param(1, param);
    context.set_trigger_param(2, modifier);
    context.set_trigger_param(3, 0);
    // A trigger's block may change the item's trigger list: walk it by index.
    for (int32_t i = 0; i < item->triggers.count(); ++i)
        item->triggers.get(i).run(kItemPictureTriggerCode);

    // Comes after the triggers, so that the mesh is fitted as they leave it.
    resources.fit_item_picture(*mesh, get_item_picture_frame(*item, has_picture_variation),
                               get_item_picture_scale(*item), size);
    return mesh;
}

}  // namespace zyn::script
