// The inventory window's pictures and texts: each dirty slot's item
// picture, the character previews, and the armour, weight and gold texts.

#include <memory>

#include "campaign/economy/economy_texts.h"
#include "campaign/game.h"
#include "core/text/language_table.h"
#include "resources/characters/item_picture.h"
#include "resources/materials/tableau_material.h"
#include "resources/meshes/mesh.h"
#include "resources/meshes/meta_mesh.h"
#include "scene/rendering/tableau_rendering.h"
#include "script/items/item_kind.h"
#include "ui/widget.h"
#include "ui/widget_container.h"
#include "ui/widget_layout.h"
#include "ui/widget_mesh_slots.h"
#include "windows/inventory/inventory_window.h"

namespace zyn::windows {

namespace {

// The mesh slots an item picture's first six meshes go into.
constexpr int32_t kPictureSlots[] = {1, 2, 3, 4, 7, 9};
// Not among kPictureSlots, so changing the picture leaves the frame mesh in place. For equipment
// it is switched on and off with the item, while inventory slots never have it touched here.
constexpr int32_t kSlotFrameMesh = 0;
// Serves both as the number of views and as the factor that packs troop and view into one number
// for create_tableau_mesh: troop 5 in view 2 gives 5 * 4 + 2 = 22.
constexpr int32_t kPreviewViews = 4;
constexpr int32_t kPreviewMeshSlot = 0;

struct PreviewKeys {
    const char* preview;
    const char* shadow;
};
// Indexed like preview and preview_shadow: 0 for the player, 1 for subject.
constexpr PreviewKeys kPreviewKeys[2] = {
    {"inv_i_character", "inv_i_character_shadow"},
    {"inv_i_character2", "inv_i_character_shadow2"},
};

// The troop whose picture triggers dress an item: the side it lies on now
// unless it crossed sides in this visit.
int32_t picture_owner(const InventoryWindow& window, int32_t side, bool traded)
{
    const int32_t player = window.pane_troop_id(InventoryWindow::kPlayerInventory);
    if (side == 0)
        return traded ? window.subject : player;
    return traded ? player : window.subject;
}

// Rebuilds the picture from nothing. Hiding all picture slots first keeps an item with two meshes
// from showing the third mesh of the item before it, and leaves an empty slot blank.
void refresh_slot_picture(ui::Widget& widget, const script::ItemSlot& item, int32_t& flags, int32_t owner,
                          bool equipment)
{
    for (const int32_t slot : kPictureSlots)
        widget.mesh_visible[slot] = false;
    if (equipment)
        widget.mesh_visible[kSlotFrameMesh] = false;
    if (item.kind >= 0) {
        std::unique_ptr<resources::MetaMesh> picture = resources::create_item_picture_mesh(item,
                                                                                           InventoryWindow::kSlotSize,
                                                                                           owner);
        // Takes at most six meshes and stops at the first one missing, so further meshes of a
        // larger picture are not shown. A null picture skips the loop.
        for (int32_t i = 0; picture && i < static_cast<int32_t>(std::size(kPictureSlots)); ++i) {
            const resources::Mesh* source = picture->get_mesh(0, i);
            if (!source)
                break;
            // The steps below move the mesh, so they work on a copy and leave the picture's own
            // mesh as it is.
            std::unique_ptr<resources::Mesh> mesh = source->create_copy();
            // The slot holds the picture's meshes alone: turn each by the
            // frame that lays the item out for its picture.
            mesh->transform(picture->local_frame);
            // Shifts the mesh by half a slot both ways and gives each one its own depth, 0, -1, -2
            // and so on, so that the layers do not share one plane.
            mesh->translate(core::Vec3(InventoryWindow::kSlotSize / 2.0f, InventoryWindow::kSlotSize / 2.0f,
                                       -static_cast<float>(i)));
            widget.set_mesh(kPictureSlots[i], std::move(mesh));
            widget.mesh_visible[kPictureSlots[i]] = true;
        }
        if (equipment)
            widget.mesh_visible[kSlotFrameMesh] = true;
    }
    // Cleared even when no picture could be made, so the slot is not tried again until something
    // marks it dirty.
    flags &= ~InventoryWindow::kSlotDirty;
}

// The weight an equipped item adds: what is left of a counted item, a
// shield only while it holds together.
float carried_weight(const script::ItemSlot& item, const script::ItemKind& kind)
{
    const int32_t type = kind.get_type();
    if (type == script::kItemTypeArrows || type == script::kItemTypeBolts || type == script::kItemTypeThrown ||
        type == script::kItemTypeBullets) {
        const int32_t max = item.get_max_ammo();
        // Guards the division below against a maximum of zero.
        if (max <= 0)
            return 0.0f;
        // Weight shrinks with use: a bundle of weight 3 with a maximum of 30 and 10 used counts 3
        // * 20 / 30 = 2.
        return kind.weight * static_cast<float>(max - item.get_used_amount()) / static_cast<float>(max);
    }
    if (type == script::kItemTypeShield)
        return item.get_current_hit_points() > 0 ? kind.weight : 0.0f;
    return kind.weight;
}

}  // namespace

// Builds pictures for dirty slots alone, as each one means new meshes. Code that changes a slot
// must therefore set kSlotDirty, or the old picture stays.
void InventoryWindow::refresh_inventory_slots(int32_t pane)
{
    const script::Troop* troop = pane_troop(pane);
    if (!troop || pane < 0 || pane > kOtherInventory)
        return;
    const int32_t capacity = pane_capacity(pane);
    for (int32_t i = 0; i < capacity; ++i) {
        ui::Widget* widget = slot_widget[pane][i];
        int32_t& flags = slot_flags[pane][i];
        if (!widget || (flags & kSlotDirty) == 0)
            continue;
        refresh_slot_picture(*widget, troop->inventory[i], flags,
                             picture_owner(*this, pane, (flags & kSlotTraded) != 0), false);
    }
}

void InventoryWindow::refresh_equipment_slots(int32_t panel)
{
    const script::Troop* troop = pane_troop(kPlayerEquipment + panel);
    if (!troop || panel < 0 || panel > 1)
        return;
    for (int32_t j = 0; j < kShownEquipment; ++j) {
        ui::Widget* widget = equipment_slot_widget[panel][j];
        int32_t& flags = equipment_slot_flags[panel][j];
        if (!widget || (flags & kSlotDirty) == 0)
            continue;
        refresh_slot_picture(*widget, troop->equipment[j], flags,
                             picture_owner(*this, panel, (flags & kSlotTraded) != 0), true);
    }
    // Brings both previews up to date whichever panel was asked for, and whether or not a slot was
    // dirty. A preview that does not exist yet is skipped, not made.
    for (int32_t which = 0; which < 2; ++which) {
        if (preview[which])
            update_character_preview(which, which == 0 ? pane_troop_id(kPlayerInventory) : subject);
    }
}

void InventoryWindow::update_armour_texts(int32_t panel)
{
    const script::Troop* troop = pane_troop(kPlayerEquipment + panel);
    // The first text stands for all four: the other three are used below without a test, so they
    // must be created together with it.
    if (!troop || !armour_text[panel][0])
        return;
    int32_t head = 0;
    int32_t body = 0;
    int32_t leg = 0;
    float weight = 0.0f;
    // Stops before the horse slot, so a mount adds neither armour nor weight.
    for (int32_t j = 0; j < script::kEquipmentHorse; ++j) {
        const script::ItemSlot& item = troop->equipment[j];
        const script::ItemKind* kind = item.find_kind();
        if (!kind)
            continue;
        // Slots before kEquipmentHead count for weight but not for armour. One piece may add to
        // several totals, since all three values are read from each item.
        if (j >= script::kEquipmentHead) {
            head += item.get_head_armor();
            body += item.get_body_armor();
            leg += item.get_leg_armor();
        }
        weight += carried_weight(item, *kind);
    }
    armour_text[panel][0]->set_text(campaign::localize_with_number("ui_head_armor", "Head armor: %d", head));
    armour_text[panel][1]->set_text(campaign::localize_with_number("ui_body_armor", "Body armor: %d", body));
    armour_text[panel][2]->set_text(campaign::localize_with_number("ui_leg_armor", "Leg armor: %d", leg));
    // A translated format replaces the English one, so it must keep a placeholder that fits the
    // single double passed to it.
    const char* format = core::language_table().find_format(core::EngineString("ui_encumbrance"), "Encumbrance: %.1f");
    armour_text[panel][3]->set_text(core::EngineString::format(format, static_cast<double>(weight)));
}

void InventoryWindow::update_gold_text(int32_t pane)
{
    const script::Troop* troop = pane_troop(pane);
    if (!troop || !gold_text[pane])
        return;
    gold_text[pane]->set_text(
        campaign::localize_with_text("ui_money_value", "Money: %s", campaign::format_money_text(troop->gold)));
}

// Creates the widgets on first use and afterwards changes just the preview's mesh. Both widgets
// are handed over to root, and preview_shadow and preview keep plain pointers to them.
void InventoryWindow::update_character_preview(int32_t which, int32_t troop)
{
    if (!root || which < 0 || which > 1)
        return;
    if (!preview_shadow[which]) {
        auto shadow = std::make_unique<ui::Widget>();
        shadow->set_mesh(kPreviewMeshSlot, ui::copy_ui_mesh(core::EngineString("character_window_shadow")));
        ui::apply_widget_layout(*shadow, core::EngineString(kPreviewKeys[which].shadow));
        preview_shadow[which] = &root->add_child(std::move(shadow));
    }
    // Without a tableau the function ends with the shadow in place but no new preview widget, and
    // the loops that test preview go on skipping it.
    const int32_t tableau = resources::engine_tableau_material(resources::EngineTableau::inventory_window);
    if (tableau < 0)
        return;
    if (!preview[which]) {
        auto widget = std::make_unique<ui::PressableWidget>();
        ui::apply_widget_layout(*widget, core::EngineString(kPreviewKeys[which].preview));
        preview[which] = &root->add_child(std::move(widget));
    }
    const int32_t view = preview_view[which] % kPreviewViews;
    std::unique_ptr<resources::Mesh> mesh = scene::create_tableau_mesh(tableau, troop * kPreviewViews + view);
    // If no mesh could be made, the old one is removed, so the preview does not go on showing an
    // earlier troop or view.
    if (mesh)
        preview[which]->set_mesh_fitted_to_widget(kPreviewMeshSlot, std::move(mesh));
    else
        preview[which]->set_mesh(kPreviewMeshSlot, nullptr);
}

// Fitting happens when a mesh is set, so existing previews are given a new mesh to make them match
// their widget again.
void InventoryWindow::fit_previews()
{
    for (int32_t which = 0; which < 2; ++which) {
        if (preview[which])
            update_character_preview(which, which == 0 ? pane_troop_id(kPlayerInventory) : subject);
    }
}

}  // namespace zyn::windows
