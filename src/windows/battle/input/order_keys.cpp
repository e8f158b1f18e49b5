// The order keys: a tap of the first order key opens the movement page, a
// longer hold aims the order flag and its release sends the divisions
// there; on a page the released key chooses the line's order. The division
// keys choose who listens and open the top page.

#include <memory>

#include "config/campaign_settings.h"
#include "core/context/game_context.h"
#include "input/game_keys.h"
#include "input/input_state.h"
#include "mission/agent/agent.h"
#include "mission/mission.h"
#include "resources/meshes/meta_mesh.h"
#include "scene/entities/entity.h"
#include "scene/scene.h"
#include "windows/battle/input/battle_game_keys.h"
#include "windows/battle/input/command_word_bits.h"
#include "windows/battle/input/player_input.h"
#include "windows/battle/orders/order_pages.h"
#include "windows/battle/tactical_network.h"

namespace zyn::windows {

namespace {

constexpr float kOrderFlagHoldSeconds = 0.3f;
constexpr int32_t kOrderFlagEntityFlags = 8;
const char* const kOrderFlagMesh = "tutorial_flag_yellow";

void close_order_menu(BattleViewState& view)
{
    view.order_menu_state = kOrderMenuClosed;
    view.order_menu_chosen_line = -1;
    view.order_menu_refresh = true;
}

void open_order_page(BattleViewState& view, int32_t page)
{
    view.order_menu_state = page;
    view.order_menu_chosen_line = -1;
    view.order_menu_refresh = true;
}

// The flag entity outlives a single order: it is hidden and shown again, so its existence alone
// does not mean that the player is aiming.
[[nodiscard]] bool order_flag_shows(const BattleViewState& view)
{
    return view.order_flag_entity && view.order_flag_entity->visible;
}

void hide_order_flag(BattleViewState& view)
{
    if (view.order_flag_entity)
        view.order_flag_entity->visible = false;
}

// Escape that closes the menu is not seen by the rest of the battle.
void close_with_escape(BattleViewState& view)
{
    input::InputState& keys = input::input_state();
    // Making the previous state equal to the current one removes the change that counts as a new
    // press, so later Escape checks this frame find nothing.
    keys.previous_keys[kRawEscape] = keys.keys[kRawEscape];
    close_order_menu(view);
}

// Called on every frame the first order key is down. The first call starts the timer, calls up to
// 0.3 seconds do nothing, and later ones keep the menu closed and make sure that the flag entity
// exists.
void hold_order_flag(mission::Mission& mission, BattleViewState& view)
{
    if (!view.order_flag_holding) {
        view.order_flag_holding = true;
        view.order_flag_hold_timer.reset();
        return;
    }
    if (view.order_flag_hold_timer.get_elapsed_seconds() <= kOrderFlagHoldSeconds)
        return;
    close_order_menu(view);
    // The entity is created once and reused by later holds; without a scene there is no flag to
    // aim.
    if (view.order_flag_entity || !mission.scene)
        return;
    scene::Entity* flag = mission.scene->add_entity();
    flag->flags = kOrderFlagEntityFlags;
    if (std::unique_ptr<resources::MetaMesh> mesh = resources::create_meta_mesh(kOrderFlagMesh, false))
        flag->add_meta_mesh(std::move(mesh));
    // It starts hidden, and a hidden flag sends no order when the key is released.
    flag->visible = false;
    view.order_flag_entity = flag;
}

// With a negative menu state a released key opens a page; with a page open the same keys choose a
// line on it. An order goes out as bits added to the command word.
void read_order_menu_keys(mission::Mission& mission, BattleViewState& view, uint32_t& command_word)
{
    const bool advanced = config::settings::battle_ai.bUseAdvancedFormation;
    const input::InputState& keys = input::input_state();
    if (view.order_menu_state < 0) {
        // The release that ends an aimed hold must place the flag, not open the movement page,
        // hence the visibility test.
        if (input::is_game_key_released(kKeyOrder1) && !order_flag_shows(view))
            open_order_page(view, kOrderMenuMovementPage);
        else if (input::is_game_key_released(order_key(1)))
            open_order_page(view, kOrderMenuFormationPage);
        else if (input::is_game_key_released(order_key(2)))
            open_order_page(view, kOrderMenuFirePage);
        else if (input::is_game_key_released(order_key(3)) && advanced)
            open_order_page(view, kOrderMenuWeaponPage);
        else if (keys.is_key_pressed(kRawEscape) && view.order_menu_state == kOrderMenuTopPage)
            close_with_escape(view);
        // Returning here keeps the release that opened a page from also choosing a line on it in
        // the same frame.
        return;
    }
    const bool firing = commands_division_firing_at_will(mission, mission.player_agent);
    for (int32_t line = 0; line < kOrderKeyCount; ++line) {
        if (!input::is_game_key_released(order_key(line)))
            continue;
        const int32_t code = order_code_for_line(view.order_menu_state, line, advanced, firing);
        // A negative code means that the line gives no order on this page; the menu stays open and
        // the remaining keys are still checked.
        if (code < 0)
            continue;
        // This line is chosen with the first order key, whose release also triggers
        // send_divisions_to_flag later in the frame. Hiding the flag first prevents a second,
        // positional order from the same release.
        if (view.order_menu_state == kOrderMenuMovementPage && line == 0) {
            view.order_flag_holding = false;
            hide_order_flag(view);
        }
        // The code fills the eight bits from bit 12 up: code 5 becomes 0x5000.
        command_word |= order_code_bits(code);
        // The closing is written out because close_order_menu would reset the chosen line to -1,
        // and here the line must be remembered.
        view.order_menu_state = kOrderMenuClosed;
        view.order_menu_chosen_line = line;
        view.order_menu_refresh = true;
        return;
    }
    if (keys.is_key_pressed(kRawEscape))
        close_with_escape(view);
}

// Runs on every release of the first order key. After a short tap the flag is not visible, so only
// the holding state is cleared, which lets the next press start its timer anew.
void send_divisions_to_flag(mission::Mission& mission, BattleViewState& view)
{
    if (order_flag_shows(view)) {
        const core::Vec4 point = view.order_flag_entity->get_frame().origin;
        // A client's order travels to the server; elsewhere the divisions
        // take it at once.
        if (core::game_context().is_client())
            tactical_network().send_order_position(point);
        else if (mission.is_live_agent(mission.player_agent))
            mission.get_player_agent().order_divisions_to_position(point);
        hide_order_flag(view);
    }
    view.order_flag_holding = false;
}

}  // namespace

// True as soon as one division of the agent's own team has this agent as commander and free fire
// on. An agent that is not live, or one whose group is outside the team list, gives false before
// anything is indexed.
bool commands_division_firing_at_will(const mission::Mission& mission, int32_t agent)
{
    if (!mission.is_live_agent(agent))
        return false;
    const mission::Agent& commander = mission.get_agent(agent);
    const int32_t group = commander.get_command_group_index();
    if (group < 0 || group >= mission.team_count())
        return false;
    for (const mission::Division& division : mission.teams[static_cast<size_t>(group)].divisions)
        if (division.commander == agent && division.free_fire != 0)
            return true;
    return false;
}

void read_order_keys(mission::Mission& mission, BattleViewState& view, uint32_t& command_word)
{
    if (input::is_game_key_down(kKeyOrder1))
        hold_order_flag(mission, view);
    // The menu must be read before the flag is sent: sending hides the flag, and
    // read_order_menu_keys relies on its visibility to tell the end of a hold from a tap.
    read_order_menu_keys(mission, view, command_word);
    if (input::is_game_key_released(kKeyOrder1))
        send_divisions_to_flag(mission, view);
}

// One selection is made per frame, in order of precedence: everyone, everyone around, the lowest
// numbered group key, then all others. Everyone around and all others exist only in single player.
void read_division_keys(const mission::Mission& mission, BattleViewState& view, uint32_t& command_word)
{
    const bool single_player = !mission.multiplayer_mission;
    uint32_t selection = 0;
    if (input::is_game_key_pressed(kKeyControlEveryone)) {
        selection = kDivisionEveryone;
    } else if (single_player && input::is_game_key_pressed(kKeyControlEveryoneAround)) {
        selection = kDivisionEveryoneAround;
    } else {
        // Multiplayer battles have three divisions.
        constexpr int32_t kNetworkDivisionKeys = 3;
        const int32_t groups = single_player ? kControlGroupKeyCount : kNetworkDivisionKeys;
        for (int32_t g = 0; g < groups && selection == 0; ++g)
            if (input::is_game_key_pressed(kKeyControlGroup1 + g))
                selection = static_cast<uint32_t>(g + 1);
        if (selection == 0 && single_player && input::is_game_key_pressed(kKeyControlReverse))
            selection = kDivisionAllOthers;
    }
    if (selection == 0)
        return;
    // The selection sits in the four bits from bit 24 up, so the second group gives 0x2000000.
    command_word |= division_bits(selection);
    // Any page that was open is replaced by the top page, since the listeners have just changed.
    open_order_page(view, kOrderMenuTopPage);
}

}  // namespace zyn::windows
