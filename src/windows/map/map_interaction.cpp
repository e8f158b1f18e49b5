// Clicks on the world map. With no context menu open the pick under the
// mouse shows a party's or a track's tooltip, a right click on a party opens
// the module's menu for it, a left click over several parties lists them,
// and a left click orders the main party to a party, a battle, a ship or a
// point of the terrain it can reach (in cheat mode Ctrl puts it there at
// once). With a menu open the mouse picks its items. Every frame the main
// party's chase of a party it can no longer see turns into a walk to where
// that party was last.

#include <algorithm>
#include <cstdint>

#include "campaign/game.h"
#include "campaign/map_events/map_event.h"
#include "campaign/parties/party.h"
#include "campaign/parties/party_behaviour_codes.h"
#include "campaign/world_map/map_scene_build.h"
#include "campaign/world_map/world_map.h"
#include "core/text/language_table.h"
#include "input/input_state.h"
#include "resources/bodies/body.h"
#include "resources/bodies/manifold.h"
#include "resources/meshes/mesh.h"
#include "script/hooks/engine_hooks.h"
#include "ui/manager/ui_manager.h"
#include "ui/ui_flags.h"
#include "ui/widgets/scene_view_widget.h"
#include "windows/map/map_camera_rules.h"
#include "windows/map/map_keys.h"
#include "windows/map/map_picking.h"
#include "windows/map/map_tooltip_texts.h"
#include "windows/map/map_window.h"

namespace zyn::windows {

namespace {

// The values a script gives its menu items for the built-in orders.
constexpr int32_t kMapMenuValueEngage = -7;
constexpr int32_t kMapMenuValueAccompany = -6;
constexpr float kMapMenuHoverMargin = 0.01f;
constexpr float kMapMenuKeepMargin = 0.2f;
constexpr float kMapTargetSeenVisibility = 0.01f;
constexpr uint64_t kMapTargetLostFlags = 0x1080100;  // disabled, unlabelled or busy
constexpr uint32_t kMapTargetLostColor = 0xFFFFFFFF;

campaign::Party* live_party(campaign::Game& game, int32_t id)
{
    return game.party_exists(id) ? game.get_party(id) : nullptr;
}

void follow_main_party(campaign::Game& game)
{
    game.map_flags.party = game.main_party;
    game.map_flags.follow = 1;
}

// The main party takes the order. A campaign client would also tell its
// server, which has no map-order event yet; the client keeps the order itself.
void start_main_party_order(campaign::Party& main) { main.start_behaviour_movement(); }

void order_party_target(campaign::Party& main, int32_t behaviour, int32_t target)
{
    main.current_behaviour = behaviour;
    main.current_target = target;
    start_main_party_order(main);
}

void order_point(campaign::Party& main, const core::Vec2& point)
{
    main.current_behaviour = campaign::kBehaviourTravelToPoint;
    main.current_target_point = point;
    start_main_party_order(main);
}

// The cheat's teleport: the main party stands at the point at once, with
// nothing left of the way it went.
void teleport_main_party(campaign::Party& main, const core::Vec3& point, int32_t face, int32_t terrain)
{
    main.position = point;
    main.current_face = face;
    main.current_terrain = terrain;
    const core::Vec2 flat(point.x, point.y);
    main.destination_point = flat;
    main.final_destination = flat;
    main.next_waypoint = flat;
    main.current_target_point = flat;
    main.destination_face = face;
    main.clear_path();
    main.current_behaviour = campaign::kBehaviourTravelToPoint;
    start_main_party_order(main);
}

bool line_open_in(const MapWindow& window) { return window.command_line_is_open(); }

}  // namespace

void MapWindow::map_interaction()
{
    campaign::Game* g = campaign::game();
    if (!g)
        return;
    if (menu_kind < 0)
        interact_with_map(*g);
    else
        interact_with_menu(*g);
    keep_or_lose_target(*g);
}

void MapWindow::interact_with_map(campaign::Game& g)
{
    if (!view)
        return;
    core::Vec3 start;
    core::Vec3 end;
    view->get_mouse_ray(start, end);
    const MapPick pick = pick_map(g, start, end);
    const input::InputState& input = input::input_state();
    const bool line_open = line_open_in(*this);

    if (pick.entity_kind != 0 && !line_open) {
        if (input.is_key_released(kMapRightButton) && !mouse_turned) {
            g.free_camera_values[0] = 0;
            g.free_camera_values[1] = -1;
            menu_party = pick.entity_id;
            script::run_engine_script(script::kHookGameContextMenuGetButtons, menu_party, 0);
            if (g.free_camera_values[0] > 0) {
                menu_kind = kMapMenuPartyScript;
                show_context_menu(menu_party);
            }
        } else if (input.is_key_released(kMapLeftButton) && pick.parties.size() >= 2) {
            const campaign::Party* first = live_party(g, pick.parties[0]);
            const campaign::Party* second = live_party(g, pick.parties[1]);
            // Two parties of one battle id (the two sides of a battle, or a
            // town and the one party beside it, both in none) are clicked as
            // the nearest of them; a list is for more than that.
            const bool one_battle = pick.parties.size() == 2 && first && second &&
                                    first->map_event == second->map_event;
            if (!one_battle)
                open_party_list(g, pick.parties);
        }
    }

    if (menu_kind >= 0) {
        show_tooltip(kMapTooltipNone, 0);
    } else if (pick.entity_kind == campaign::kMapPartyEntityKind) {
        const campaign::Party* party = live_party(g, pick.entity_id);
        if (party && (party->flags & campaign::kPartyNoLabel) == 0)
            show_tooltip(kMapTooltipParty, pick.entity_id);
    } else if (pick.entity_kind == 0) {
        if (pick.track >= 0)
            show_tooltip(kMapTooltipTrack, pick.track);
        else
            show_tooltip(kMapTooltipNone, 0);
    }

    if (menu_kind >= 0 || !view->take_event(ui::kInputLeftRelease))
        return;
    follow_main_party(g);
    campaign::Party* main = g.get_main_party();
    if (!main)
        return;
    if (pick.entity_kind == campaign::kMapPartyEntityKind) {
        if (pick.entity_id != g.main_party)
            order_party_target(*main, campaign::kBehaviourEngage, pick.entity_id);
    } else if (pick.entity_kind == campaign::kMapEventEntityKind) {
        const campaign::MapEvent& event = g.map_events.get(pick.entity_id);
        if (event.kind == campaign::kMapEventBattle)
            order_party_target(*main, campaign::kBehaviourEngage, event.party_a);
        else if (event.kind == campaign::kMapEventShip)
            order_party_target(*main, campaign::kBehaviourBoardShip, pick.entity_id);
    } else if (pick.face >= 0) {
        if (!line_open && input.is_key_down(kMapRawLeftCtrl) && map_cheats_allowed()) {
            teleport_main_party(*main, pick.point, pick.face, pick.terrain);
            return;
        }
        const int32_t own_face = campaign::find_map_face_id(main->position.x, main->position.y, main->current_face);
        if (campaign::map_faces_connect(pick.face, own_face))
            order_point(*main, core::Vec2(pick.point.x, pick.point.y));
    }
}

void MapWindow::open_party_list(campaign::Game& g, const std::vector<int32_t>& parties)
{
    const int32_t count = std::min(static_cast<int32_t>(parties.size()), campaign::kMapStringCount);
    g.free_camera_values[0] = count;
    g.free_camera_values[1] = -1;
    menu_party = parties[0];
    for (int32_t i = 0; i < count; ++i) {
        const campaign::Party* listed = live_party(g, parties[static_cast<size_t>(i)]);
        g.misc_values[static_cast<size_t>(i)] = static_cast<uint32_t>(parties[static_cast<size_t>(i)]);
        g.map_strings[static_cast<size_t>(i)] = listed ? listed->get_name() : core::EngineString();
    }
    menu_kind = kMapMenuPartyList;
    // The click that opened the list is spent: a later frame must not read
    // it again as a pick of the row the list shows under the cursor.
    if (view)
        (void)view->take_event(ui::kInputLeftRelease);
    show_context_menu(menu_party);
}

void MapWindow::interact_with_menu(campaign::Game& g)
{
    ui::UiManager& ui = ui::ui_manager();
    g.free_camera_values[1] = -1;
    core::Vec3 low(0.0f, 0.0f, 0.0f);
    core::Vec3 high(0.0f, 0.0f, 0.0f);
    if (ui.floating_text_mesh)
        ui.floating_text_mesh->get_bounding_box(low, high);
    const core::Vec2 at = ui.floating_position;
    const float left = low.x + at.x, right = high.x + at.x, bottom = low.y + at.y, top = high.y + at.y;
    const core::Vec2 mouse = ui.mouse_position;
    const bool clicked = view && view->take_event(ui::kInputLeftRelease);
    const int32_t count = g.free_camera_values[0];

    const auto inside = [&](float margin) {
        return mouse.x >= left - margin && mouse.x <= right + margin && mouse.y >= bottom - margin &&
               mouse.y <= top + margin;
    };
    if (inside(kMapMenuHoverMargin)) {
        if (mouse.y >= bottom) {
            for (int32_t i = 0; i < count; ++i) {
                if (mouse.y - bottom < kMapMenuItemBand * static_cast<float>(i + 1)) {
                    g.free_camera_values[1] = count - i - 1;
                    break;
                }
            }
        }
        const int32_t hovered = g.free_camera_values[1];
        if (clicked && hovered >= 0) {
            choose_menu_item(g, hovered);
            close_context_menu();
            return;
        }
    } else if (inside(kMapMenuKeepMargin)) {
        // Near the panel the mouse may stray sideways; above or below its
        // rows, or with a click, the menu goes.
        if (mouse.y < bottom - kMapMenuHoverMargin || mouse.y > top + kMapMenuHoverMargin || clicked) {
            close_context_menu();
            return;
        }
    } else {
        close_context_menu();
        return;
    }
    show_context_menu(menu_party);
}

void MapWindow::choose_menu_item(campaign::Game& g, int32_t item)
{
    campaign::Party* main = g.get_main_party();
    const int32_t value = static_cast<int32_t>(g.misc_values[static_cast<size_t>(item)]);
    if (menu_kind == kMapMenuPartyList) {
        if (main && value != g.main_party) {
            follow_main_party(g);
            order_party_target(*main, campaign::kBehaviourEngage, value);
        }
        return;
    }
    if (value != kMapMenuValueEngage && value != kMapMenuValueAccompany) {
        script::run_engine_script(script::kHookGameEventContextMenuButtonClicked, menu_party, value);
        return;
    }
    if (!main || menu_party == g.main_party)
        return;
    follow_main_party(g);
    if (value == kMapMenuValueEngage) {
        order_party_target(*main, campaign::kBehaviourEngage, menu_party);
        return;
    }
    if (const campaign::Party* escorted = live_party(g, menu_party))
        main->current_target_point = core::Vec2(escorted->position.x, escorted->position.y);
    order_party_target(*main, campaign::kBehaviourEscort, menu_party);
}

void MapWindow::close_context_menu()
{
    menu_kind = kMapMenuNone;
    show_context_menu(-1);
}

void MapWindow::keep_or_lose_target(campaign::Game& g)
{
    campaign::Party* main = g.get_main_party();
    if (!main)
        return;
    if (main->current_behaviour != campaign::kBehaviourEngage && main->current_behaviour != campaign::kBehaviourEscort)
        return;
    // A removed party still has its record: where it was last is known.
    campaign::Party* target = main->current_target >= 0 ? g.get_party(main->current_target) : nullptr;
    if (!target)
        return;
    const bool seen = g.party_exists(target->id) && target->visibility >= kMapTargetSeenVisibility &&
                      target->attached_to < 0 && (target->flags & kMapTargetLostFlags) == 0;
    if (seen)
        return;
    order_point(*main, core::Vec2(target->position.x, target->position.y));
    ui::ui_manager().queue_message(core::localize(core::EngineString("ui_target_lost")), kMapTargetLostColor);
}

}  // namespace zyn::windows
