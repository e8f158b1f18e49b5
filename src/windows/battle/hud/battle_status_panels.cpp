/*
 * Builds the status panels of the player's agent and keeps them in step with the mission. create
 * makes the widgets, which the UI tree owns while this class keeps plain pointers, and it must
 * come before update has any effect. Each update reads the player's agent and passes it to one
 * helper per panel; m_shown remembers what is drawn, so that health bars, ammunition and shield
 * are rebuilt only on a change. The two progress bars sit outside the status container and are
 * driven separately by update_progress_bars.
 */
#include "windows/battle/hud/battle_status_panels.h"

#include <cmath>
#include <memory>
#include <utility>

#include "campaign/game.h"
#include "config/battle_settings.h"
#include "core/math/position.h"
#include "core/math/vec3.h"
#include "core/text/engine_string.h"
#include "mission/agent/agent.h"
#include "mission/mission.h"
#include "resources/characters/item_picture.h"
#include "resources/meshes/mesh.h"
#include "resources/meshes/meta_mesh.h"
#include "resources/resource_manager.h"
#include "script/items/item_kind.h"
#include "ui/widget.h"
#include "ui/widget_container.h"
#include "ui/widget_layout.h"
#include "ui/widget_mesh_slots.h"
#include "ui/widgets/progress_bar.h"
#include "windows/battle/hud/battle_hud_widgets.h"

namespace zyn::windows {
namespace {

core::EngineString text_of(const char* text) { return core::EngineString(text); }

// Hand indices, used both for get_wielded_item and for the agent's wielded array.
constexpr int32_t kStatusWeaponHand = 0;
constexpr int32_t kStatusShieldHand = 1;
// The render orders rise from back to front: black back 4, health bar 8, frame 16.
constexpr int32_t kStatusBackgroundRenderOrder = 16;
constexpr int32_t kStatusBackBarRenderOrder = 4;
constexpr int32_t kStatusBarRenderOrder = 8;
constexpr uint32_t kStatusBackBarColour = 0xFF000000;
constexpr uint32_t kStatusItemFlagTopBit = 0x80000000u;
constexpr float kStatusReadyIconScale = 0.5f;
constexpr float kStatusReadyIconX = 0.1520883f;
constexpr float kStatusReadyIconY = 0.0884114f;
constexpr float kStatusReadyIconWidth = 0.04f;
constexpr float kStatusReadyIconHeight = 0.05f;
// A plain widget laid out by the layout keys of the prefix, added to the parent.
ui::Widget& add_status_widget(ui::WidgetContainer& parent, const char* prefix)
{
    // Using one prefix for two widgets gives them the same rectangle, which is how a health bar
    // comes to lie exactly over its black back.
    auto widget = std::make_unique<ui::Widget>();
    ui::apply_widget_layout(*widget, core::EngineString(prefix));
    ui::Widget& added = *widget;
    parent.add_child(std::move(widget));
    return added;
}

constexpr float kStatusBarX = 0.3f;
constexpr float kStatusBarY = 0.3f;
constexpr float kStatusBarWidth = 0.4f;
constexpr float kStatusBarHeight = 0.03f;
// Just under 1, so a readiness that falls short of 1 by a rounding error still counts as full.
constexpr float kCouchReadyLimit = 0.999999f;

// The item picture of the ammunition panel: the picture's scale, how far
// each mesh is pushed out along its normals, the turn of a lying item, the
// depth the panel's meshes sit at, and the slots its first six meshes take.
constexpr float kAmmoPictureScale = 0.055f;
constexpr float kAmmoPictureInflation = 0.0005f;
constexpr float kAmmoPictureTurn = -1.45f;  // radians about z
constexpr float kAmmoPictureDepth = -10.0f;
constexpr int32_t kAmmoPictureSlots[] = {1, 2, 3, 4, 7, 9};
// Added to a mesh that has already been moved to the picture's depth, so the shadow lies another
// 10 units along z from the picture.
const core::Vec3 kAmmoShadowShift{0.0012f, -0.001f, kAmmoPictureDepth};
constexpr float kAmmoShadowScale = 1.05f;
constexpr uint32_t kAmmoShadowVertexColour = 0xFFFFFFFF;
constexpr uint32_t kAmmoShadowColour = 0xFF777777;

// The shield's level: five steps, the last one reached only at full hit points.
constexpr float kShieldLevels = 5.0f;
// Added before truncation, this rounds a started step up while leaving an exact step where it is.
constexpr double kShieldLevelRounding = 0.999;

// The resource mesh's copy put into slot 0 fitted to the widget, with a render order.
resources::Mesh* put_fitted_copy(ui::Widget& widget, const resources::Mesh* source, int32_t render_order)
{
    if (!source)
        return nullptr;
    // A copy is needed because the callers recolour and reshape it, and the resource mesh is
    // shared.
    std::unique_ptr<resources::Mesh> copy = source->create_copy();
    copy->render_order_base = render_order;
    // The widget takes ownership in the next step; the returned pointer is good only while the
    // widget keeps this mesh in slot 0.
    resources::Mesh* kept = copy.get();
    widget.set_mesh_fitted_to_widget(0, std::move(copy));
    return kept;
}

bool is_reloading_weapon(int32_t type)
{
    // These types show loaded or not loaded on the indicator; a bow is not among them and gets no
    // indicator from this test.
    return type == script::kItemTypeCrossbow || type == script::kItemTypePistol || type == script::kItemTypeMusket;
}

}  // namespace

int32_t shield_status_level(int32_t hit_points, int32_t max_hit_points)
{
    // A shield kind without hit points would divide by zero: it shows whole.
    if (max_hit_points <= 0)
        return static_cast<int32_t>(kShieldLevels);
    // Counts in fifths of the maximum, then rounds up. With a maximum of 100, 20 points give 1.0 +
    // 0.999, cut to 1; 21 give 1.05 + 0.999, cut to 2; 81 give 4.05 + 0.999, cut to 5.
    const float share = static_cast<float>(hit_points) * kShieldLevels / static_cast<float>(max_hit_points);
    return static_cast<int32_t>(static_cast<double>(share) + kShieldLevelRounding);
}

const char* shield_status_mesh_name(int32_t level)
{
    // Level n names the mesh of n times 20 percent; level 5 is served by the default.
    switch (level) {
    case 1:
        return "status_shield_20";
    case 2:
        return "status_shield_40";
    case 3:
        return "status_shield_60";
    case 4:
        return "status_shield_80";
    default:
        return "status_shield_100";
    }
}

BattleStatusPanels::BattleStatusPanels() = default;
BattleStatusPanels::~BattleStatusPanels() = default;

void BattleStatusPanels::create(ui::WidgetContainer& game_ui)
{
    // The new widgets have nothing drawn yet. With the old record kept, an unchanged health or
    // item would count as already shown and stay undrawn.
    m_shown = ShownStatus{};
    auto owned_container = std::make_unique<ui::WidgetContainer>(text_of("status_container"));
    ui::apply_widget_layout(*owned_container, text_of("game_ui_container"));
    // Moving the unique_ptr into game_ui below does not move the container itself, so this pointer
    // and those to its children stay valid.
    m_status_container = owned_container.get();
    ui::WidgetContainer& container = *m_status_container;

    // In drawing order: the black backs, the bars, the frames over them, then the items.
    m_player_health_back = &add_status_widget(container, "game_ui_player_health");
    m_horse_health_back = &add_status_widget(container, "game_ui_horse_health");
    m_player_health_bar = &add_status_widget(container, "game_ui_player_health");
    m_horse_health_bar = &add_status_widget(container, "game_ui_horse_health");
    m_player_panel = &add_status_widget(container, "game_ui_player");
    m_horse_panel = &add_status_widget(container, "game_ui_horse");
    m_shield_panel = &add_status_widget(container, "game_ui_shield_status");
    m_ammo_panel = &add_status_widget(container, "game_ui_ammo_status");
    m_ammo_text = &add_status_widget(container, "game_ui_ammo");
    m_ammo_text->set_text(text_of("0"));
    // Needs the text widget in the container already, since the shadow is inserted directly before
    // it.
    m_ammo_text_shadow = &create_text_shadow(container, *m_ammo_text);
    m_ammo_text->hide();
    m_ammo_text_shadow->hide();
    auto icon = std::make_unique<ui::Widget>();
    m_ammo_ready_icon = icon.get();
    container.add_child(std::move(icon));
    create_health_bars();
    create_ammo_widgets();
    game_ui.add_child(std::move(owned_container));

    // Children of game_ui rather than of the container, so hiding the container does not hide
    // them. Both take the same rectangle, and update_progress_bars shows at most one of them at a
    // time.
    m_prop_use_bar = &ui::create_progress_bar(game_ui, kStatusBarX, kStatusBarY, kStatusBarWidth, kStatusBarHeight);
    m_target_health_bar = &ui::create_progress_bar(game_ui, kStatusBarX, kStatusBarY, kStatusBarWidth,
                                                   kStatusBarHeight);
    for (ui::ProgressBar* bar : {m_prop_use_bar, m_target_health_bar}) {
        bar->set_float_value(0.0f);
        bar->hide();
    }
}

void BattleStatusPanels::create_health_bars()
{
    resources::ResourceManager& resources = resources::resource_manager();
    put_fitted_copy(*m_player_panel, resources.get_mesh(text_of("status_background_player")),
                    kStatusBackgroundRenderOrder);
    put_fitted_copy(*m_horse_panel, resources.get_mesh(text_of("status_background_horse")),
                    kStatusBackgroundRenderOrder);

    // Kept as the untouched full-width shape from which redraw_health_bar starts each time.
    m_health_bar_mesh = resources.get_mesh(text_of("status_health_bar"));
    for (ui::Widget* back : {m_player_health_back, m_horse_health_back})
        if (resources::Mesh* mesh = put_fitted_copy(*back, m_health_bar_mesh, kStatusBackBarRenderOrder))
            mesh->set_vertex_colors(kStatusBackBarColour);
    // Null when the resource is missing; the updates test for that and skip the bar.
    m_player_health_mesh = put_fitted_copy(*m_player_health_bar, m_health_bar_mesh, kStatusBarRenderOrder);
    m_horse_health_mesh = put_fitted_copy(*m_horse_health_bar, m_health_bar_mesh, kStatusBarRenderOrder);
}

void BattleStatusPanels::create_ammo_widgets()
{
    auto shadow_mesh = std::make_unique<resources::Mesh>();
    // Starts empty in slot 0 of the panel. The panel owns it, and rebuild_ammo_picture refills it
    // in place through this pointer.
    m_ammo_shadow_mesh = shadow_mesh.get();
    m_ammo_panel->set_mesh(0, std::move(shadow_mesh));

    // A module's own indicator mesh replaces the engine's.
    const core::EngineString module_ready = text_of("mesh_status_ammo_ready");
    std::unique_ptr<resources::Mesh> ready = ui::copy_ui_mesh(
        resources::resource_manager().find_mesh(module_ready) ? module_ready : text_of("status_ammo_ready"));
    m_ammo_ready_icon->set_position(core::Vec2(kStatusReadyIconX, kStatusReadyIconY));
    m_ammo_ready_icon->set_extent(core::Vec2(kStatusReadyIconWidth, kStatusReadyIconHeight));
    // Without a mesh the icon widget still exists, and the colour change in
    // update_reload_indicator is skipped.
    if (ready) {
        ready->scale(kStatusReadyIconScale);
        m_ammo_ready_mesh = ready.get();
        m_ammo_ready_icon->set_mesh(0, std::move(ready));
    }
    m_ammo_ready_icon->hide();
}

void BattleStatusPanels::update(const mission::Mission& mission)
{
    if (!m_status_container)
        return;
    // The id is tested before the lookup, as a negative one means the player has no agent.
    if (mission.player_agent < 0 || !mission.is_live_agent(mission.player_agent)) {
        m_status_container->hide();
        return;
    }
    m_status_container->show();
    const mission::Agent& player = mission.get_agent(mission.player_agent);
    update_horse(mission, player);
    if (m_player_health_mesh)
        redraw_health_bar(player.health, player.max_health, *m_player_health_bar, *m_player_health_mesh,
                          m_shown.player_health);
    update_ammo(player);
    update_reload_indicator(player);
    update_shield(player);
}

void BattleStatusPanels::update_horse(const mission::Mission& mission, const mission::Agent& player)
{
    // On foot the panel, bar and back all disappear together; the horse's health is read only when
    // the mount is live.
    const bool mounted = player.mount >= 0 && mission.is_live_agent(player.mount);
    for (ui::Widget* widget : {m_horse_panel, m_horse_health_bar, m_horse_health_back}) {
        if (mounted)
            widget->show();
        else
            widget->hide();
    }
    if (mounted && m_horse_health_mesh) {
        const mission::Agent& horse = mission.get_agent(player.mount);
        redraw_health_bar(horse.health, horse.max_health, *m_horse_health_bar, *m_horse_health_mesh,
                          m_shown.horse_health);
    }
}

void BattleStatusPanels::redraw_health_bar(float health, float max_health, ui::Widget& bar, resources::Mesh& bar_mesh,
                                           float& shown)
{
    if (shown == health)  // a NaN on either side compares unequal and redraws
        return;
    shown = health;
    // The bar is rebuilt from the full mesh instead of squeezing the last shape again: a bar once
    // shrunk to zero width could not be stretched back.
    bar_mesh.clear_geometry();
    if (m_health_bar_mesh)
        bar_mesh.append_mesh(*m_health_bar_mesh, core::kIdentityPosition, 0, 0xFFFFFFFF, false);
    const core::Vec2 origin = bar.extent_min;
    // Despite the local name this is the far corner, not a width and height.
    const core::Vec2 size = bar.extent_max;
    // An agent without maximum hit points would divide by zero: an empty bar.
    const float share = max_health > 0.0f ? shown / max_health : 0.0f;
    // Moves the right edge in by the missing share while the left edge stays. With edges at 0.1
    // and 0.3 and 25 of 100 health, the share is 0.25 and the edge lands at 0.3 - 0.75 * 0.2 =
    // 0.15.
    const float right = size.x - (1.0f - share) * (size.x - origin.x);
    bar_mesh.fit_xy_to_rect(core::Vec3(origin.x, origin.y, 0.0f), core::Vec3(right, size.y, 0.0f));
}

void BattleStatusPanels::update_ammo(const mission::Agent& player)
{
    ShownAmmo ammo;
    const script::ItemSlot wielded = player.get_wielded_item(kStatusWeaponHand);
    if (const script::ItemKind* kind = wielded.find_kind()) {
        if (kind->is_ranged_weapon()) {
            // A ranged weapon shows its ammunition, not itself: the item found supplies the
            // picture and the amount left supplies the count.
            const mission::AmmoFound found = player.find_ammo(-1);
            ammo.item = found.item;
            ammo.count = found.left;
            ammo.has_count = true;
            // With this setting the picture is the crossbow itself, unturned, while the count is
            // still that of the ammunition found above.
            if (config::settings::battle.bUseCrossbowAsFirearm && kind->get_type() == script::kItemTypeCrossbow) {
                ammo.item = wielded;
                ammo.upright = true;
            }
        } else {
            ammo.item = wielded;
            ammo.upright = true;
        }
    }
    // The picture follows the item kind: two quivers of one arrow kind with
    // different counts keep the picture, and only the count changes.
    const bool same_item = ammo.item.kind == m_shown.ammo_item.kind;
    // An item without a count has nothing more to compare. Going from 12 to 11 arrows of one kind
    // passes this test, but then only the text is redone and the costlier picture stays.
    if (same_item && (!ammo.has_count || ammo.count == m_shown.ammo_count))
        return;
    show_ammo_count(ammo);
    if (!same_item) {
        rebuild_ammo_picture(ammo);
        m_shown.ammo_item = ammo.item;
    }
}

void BattleStatusPanels::show_ammo_count(const ShownAmmo& ammo)
{
    if (!ammo.has_count) {
        m_ammo_text->hide();
        m_ammo_text_shadow->hide();
        // A melee weapon keeps its picture without a number; an empty hand hides the panel as
        // well.
        if (ammo.item.kind != ShownStatus::kNoItem)
            m_ammo_panel->show();
        else
            m_ammo_panel->hide();
        return;
    }
    m_shown.ammo_count = ammo.count;
    const core::EngineString count = core::EngineString::format("%d", ammo.count);
    m_ammo_text->set_text(count);
    // The shadow is a separate text and has to follow the count by hand.
    m_ammo_text_shadow->set_text(count);
    // A negative count hides the picture too, whereas zero keeps everything visible and only
    // changes the colour of the number.
    if (ammo.count < 0) {
        for (ui::Widget* widget : {m_ammo_panel, m_ammo_text, m_ammo_text_shadow})
            widget->hide();
        return;
    }
    for (ui::Widget* widget : {m_ammo_panel, m_ammo_text, m_ammo_text_shadow})
        widget->show();
    m_ammo_text->set_text_color(ammo.count == 0 ? kAmmoEmptyColour : kAmmoLeftColour);
}

void BattleStatusPanels::rebuild_ammo_picture(const ShownAmmo& ammo)
{
    // Emptied before the early returns, so that no shadow of the former item is left.
    m_ammo_shadow_mesh->clear_geometry();
    if (ammo.item.kind == ShownStatus::kNoItem)
        return;
    // Troop 0 stands in when there is no Game.
    const int32_t troop = campaign::game() ? campaign::game()->player_troop : 0;
    std::unique_ptr<resources::MetaMesh> picture = resources::create_item_picture_mesh(ammo.item, kAmmoPictureScale,
                                                                                       troop);
    if (!picture)
        return;
    // A former item may have filled more slots than the new one will. Slot 0 is left out because
    // it holds the shadow.
    for (int32_t slot = 1; slot < ui::Widget::kMeshSlots; ++slot)
        m_ammo_panel->mesh_visible[slot] = false;
    core::Position turn;
    turn.set_identity();
    // About -83 degrees. Only ammunition is turned; a wielded item is drawn upright.
    if (!ammo.upright)
        turn.rotate_z(kAmmoPictureTurn);
    // Takes at most six meshes and stops at the first gap. The i-th mesh goes to the i-th listed
    // slot, so the fifth one lands in slot 7, not 5.
    for (int32_t i = 0; i < static_cast<int32_t>(std::size(kAmmoPictureSlots)); ++i) {
        const resources::Mesh* source = picture->get_mesh(0, i);
        if (!source)
            break;
        std::unique_ptr<resources::Mesh> mesh = source->create_copy();
        mesh->inflate(kAmmoPictureInflation);
        if (!ammo.upright)
            mesh->transform(turn);
        mesh->translate(core::Vec3(0.0f, 0.0f, kAmmoPictureDepth));
        core::Position shift;
        shift.set_identity();
        shift.origin = core::Vec4(kAmmoShadowShift.x, kAmmoShadowShift.y, kAmmoShadowShift.z, 1.0f);
        // Must happen before the mesh is moved into the panel. By now it is inflated, turned and
        // at its depth, so the shadow has the same outline as the picture.
        m_ammo_shadow_mesh->append_mesh(*mesh, shift, 0, 0xFFFFFFFF, false);
        const int32_t slot = kAmmoPictureSlots[i];
        m_ammo_panel->set_mesh(slot, std::move(mesh));
        m_ammo_panel->mesh_visible[slot] = true;
    }
    // Material, scale and colours are applied once to the finished shadow, after all the parts
    // have been joined.
    m_ammo_shadow_mesh->set_material(resources::resource_manager().get_material(text_of("ui_item_shadow")));
    m_ammo_shadow_mesh->scale(kAmmoShadowScale);
    m_ammo_shadow_mesh->set_vertex_colors(kAmmoShadowVertexColour);
    m_ammo_shadow_mesh->set_color(kAmmoShadowColour);
}

void BattleStatusPanels::update_reload_indicator(const mission::Agent& player)
{
    if (!m_ammo_ready_icon)
        return;
    const script::ItemSlot wielded = player.get_wielded_item(kStatusWeaponHand);
    const script::ItemKind* kind = wielded.find_kind();
    if (!kind) {
        m_ammo_ready_icon->hide();
        return;
    }
    bool ready = false;
    if (is_reloading_weapon(kind->get_type())) {
        // Loaded means that some of the weapon's own ammunition is unused: a maximum of 1 with 0
        // used is ready, with 1 used it is not.
        ready = wielded.get_max_ammo() - wielded.get_used_amount() > 0;
    } else if ((kind->flags & kStatusItemFlagTopBit) != 0) {
        // A lance already couched is ready whatever its readiness value says.
        ready = player.couching_lance != 0 || player.lance_readiness > kCouchReadyLimit;
    } else {
        // Other weapons have nothing to signal, so the icon goes away instead of showing the
        // not-ready colour.
        m_ammo_ready_icon->hide();
        return;
    }
    m_ammo_ready_icon->show();
    if (m_ammo_ready_mesh)
        m_ammo_ready_mesh->set_color(ready ? kReadyColour : kNotReadyColour);
}

void BattleStatusPanels::update_shield(const mission::Agent& player)
{
    // -1 stands for no shield in hand, and stays when the slot is empty or holds something else.
    int32_t hit_points = -1;
    int32_t max_hit_points = -1;
    const int32_t slot = player.wielded[kStatusShieldHand];
    // wielded holds an index into items; the range test keeps an empty hand from indexing the
    // array.
    if (slot >= 0 && slot < mission::kAgentItemSlotCount) {
        const script::ItemSlot& shield = player.items[static_cast<size_t>(slot)];
        const script::ItemKind* kind = shield.find_kind();
        if (kind && kind->get_type() == script::kItemTypeShield) {
            hit_points = shield.get_current_hit_points();
            max_hit_points = shield.get_hit_points();
        }
    }
    if (hit_points == m_shown.shield_hit_points)
        return;
    m_shown.shield_hit_points = hit_points;
    if (hit_points == -1) {
        // Forgetting the level matters: a shield drawn later at the same level would otherwise
        // return at the level test below and leave the panel hidden.
        m_shown.shield_level = ShownStatus::kNoLevel;
        m_shield_panel->hide();
        return;
    }
    const int32_t level = shield_status_level(hit_points, max_hit_points);
    // Many hits stay within one fifth: going from 95 to 90 of 100 keeps level 5, and no mesh is
    // copied.
    if (level == m_shown.shield_level)
        return;
    m_shown.shield_level = level;
    m_shield_panel->set_mesh(0, ui::copy_ui_mesh(text_of(shield_status_mesh_name(level))));
    m_shield_panel->show();
}

void BattleStatusPanels::update_progress_bars(bool has_player_agent, float prop_use_progress,
                                              float target_health_fraction)
{
    if (!m_prop_use_bar)
        return;
    // A negative progress means that no prop is being used.
    if (!has_player_agent || prop_use_progress < 0.0f) {
        m_prop_use_bar->hide();
    } else {
        m_prop_use_bar->set_float_value(prop_use_progress);
        m_prop_use_bar->show();
    }
    // The use of a prop takes precedence over the target's health, and a negative fraction means
    // no target to show. This bar does not depend on has_player_agent.
    if (prop_use_progress < 0.0f && target_health_fraction >= 0.0f) {
        m_target_health_bar->set_float_value(target_health_fraction);
        m_target_health_bar->show();
    } else {
        m_target_health_bar->hide();
    }
}

}  // namespace zyn::windows
