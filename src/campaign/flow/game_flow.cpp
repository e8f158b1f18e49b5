// GameFlow's requests and encounters: one request served per call, lowest
// bit first, and the sides of the encounter the map handed over.

#include "campaign/flow/game_flow.h"

#include <algorithm>

#include "campaign/flow/game_flow_windows.h"
#include "campaign/game.h"
#include "campaign/parties/party.h"
#include "config/campaign_settings.h"
#include "core/log/log.h"
#include "scene/sites/site_table.h"
#include "script/records/troop.h"
#include "ui/window_stack/game_window.h"
#include "ui/window_stack/window_stack.h"

namespace zyn::campaign {

namespace {

// One step for each bit of the 32-bit `requests`.
constexpr int32_t kRequestBits = 32;
constexpr int32_t kPendingScreenAfterBattle = 1;  // a pending screen of this kind returns to the map
constexpr int32_t kInventoryTradeMode = 1;        // the inventory window's mode for the flow's requests
constexpr int32_t kPartyWindowEncounterMode = 4;
constexpr uint32_t kMenuFinishedBit = 0x1;

// Opens the window, its next window set first (when the slot has one).
void open_window(ui::WindowId id, bool set_timer = true)
{
    ui::WindowStack& stack = ui::window_stack();
    if (set_timer) {
        if (ui::GameWindow* window = stack.window(id))
            window->next_window = kOpenedWindowTimer;
    }
    stack.switch_to(id);
}

void open_window_in_mode(ui::WindowId id, int32_t mode)
{
    // The mode is set before the switch, so the window already has it when it is opened.
    if (ui::GameWindow* window = ui::window_stack().window(id))
        window->mode = mode;
    open_window(id);
}

}  // namespace

GameFlow& game_flow()
{
    static GameFlow flow;
    return flow;
}

void GameFlow::reset()
{
    // The assignment below overwrites the whole object, so the counter has to be carried across.
    // Any new field falls back to its default initialiser here without further code.
    const int32_t kept_counter = mission_counter;
    *this = GameFlow{};
    mission_counter = kept_counter;
}

void GameFlow::process_next_request()
{
    Game* campaign = game();
    // Handled before the requests are scanned, because on_menu_result may post
    // kRequestAfterBattle, which this same call can then serve if no lower bit is waiting.
    if (campaign && campaign->pending_menu_result != 0) {
        on_menu_result(campaign->pending_menu_result);
        campaign->pending_menu_result = 0;
    }
    uint32_t request = 0;
    for (int32_t bit = 0; bit < kRequestBits; ++bit) {
        const uint32_t mask = 1u << bit;
        if ((requests & mask) != 0) {
            // The bit is cleared before serving, so a request posted while serving survives for a
            // later call. With requests 0x208, this call serves the battle (0x8) and leaves 0x200
            // for the next.
            requests &= ~mask;
            request = mask;
            break;
        }
    }
    // With no bit set this passes 0, which ends in serve's fallback to the menu.
    serve(request);
}

// A mission needs a scene to be played in: without one (no script named
// it) the player chooses again in the menu.
bool GameFlow::has_mission_scene()
{
    const Game* campaign = game();
    // No Game also counts as having a scene, which is why serve still tests `campaign` before
    // using its request fields.
    if (!campaign || scene::find_site(campaign->request_site) != nullptr)
        return true;
    core::log_warning("The mission's scene %d does not exist; back to the menu.", campaign->request_site);
    game_flow_windows().reset_menu_window();
    open_window(ui::WindowId::game_menu);
    return false;
}

void GameFlow::serve(uint32_t request)
{
    Game* campaign = game();
    switch (request) {
    case kRequestConversation:
        open_conversation();
        open_window(ui::WindowId::conversation);
        return;
    case kRequestBattle:
        if (!has_mission_scene())
            return;
        // The mission's arguments and parties have to be in place before start_mission runs.
        if (campaign)
            prepare_mission(campaign->request_template, campaign->request_site, campaign->request_value);
        start_mission();
        game_flow_windows().reset_battle_window();
        open_window(ui::WindowId::battle);
        return;
    case kRequestInventory:
        open_window_in_mode(ui::WindowId::inventory, kInventoryTradeMode);
        return;
    case kRequestPartyWindow:
        open_window_in_mode(ui::WindowId::party, kPartyWindowEncounterMode);
        return;
    case kRequestAfterBattle:
        after_battle();
        // Saving follows after_battle, so the save holds the campaign as that call left it.
        if (campaign)
            campaign->auto_save();
        // The map opens without the timer value, so its next_window is left as it was.
        open_window(ui::WindowId::campaign_map, false);
        return;
    case kRequestConversationMission:
        if (!has_mission_scene())
            return;
        if (campaign)
            start_conversation_mission(campaign->conversation_troop, campaign->request_template, campaign->request_site,
                                       campaign->request_value);
        open_window(ui::WindowId::conversation);
        return;
    case kRequestPresentation:
        open_window(ui::WindowId::presentation);
        return;
    case kRequestNotes:
        open_window(ui::WindowId::notes);
        return;
    case kRequestMap:
        open_window(ui::WindowId::campaign_map);
        return;
    default:
        break;
    }
    // Reached with no request, or with a bit that has no case. A pending after-battle screen takes
    // precedence over the menu; it is popped first, and the nested call goes no deeper because
    // that request has its own case.
    if (campaign && !campaign->screen_stack.empty() &&
        campaign->screen_stack.back().kind == kPendingScreenAfterBattle) {
        campaign->pop_pending_screen();
        serve(kRequestAfterBattle);
        return;
    }
    game_flow_windows().reset_menu_window();
    open_window(ui::WindowId::game_menu);
}

void GameFlow::begin_encounter(int32_t map_event_index)
{
    // Clears `requests` too, so anything posted before this call is dropped; post requests for the
    // new encounter afterwards.
    reset();
    map_event = map_event_index;
    after_battle_pending = 1;
    enemy_index = 0;
    fighting = 1;
    encounter_kind = kEncounterMeetsParty;
    Game* campaign = game();
    if (!campaign)
        return;
    if (campaign->map_events.is_live(map_event_index)) {
        const MapEvent& event = campaign->map_events.get(map_event_index);
        // When the main party is in the event, the other party goes into slot 0, which matches
        // enemy_index 0, and slot 1 stays -1 for no ally. As party_a the player gets side 1, as
        // party_b side 0.
        if (event.party_a == campaign->main_party) {
            encounter_parties = {event.party_b, -1};
            player_side = kPlayerOpposesFirstParty;
        } else if (event.party_b == campaign->main_party) {
            encounter_parties = {event.party_a, -1};
            player_side = kPlayerIsFirstParty;
        } else if (event.kind == kMapEventBattle) {
            // Neither side is the player's yet, so there is no fight until prepare_battle_sides or
            // set_enemy_side picks an enemy.
            encounter_parties = {event.party_b, event.party_a};
            fighting = 0;
            player_side = kPlayerOnlyCameUpon;
            encounter_kind = kEncounterComesUpon;
        }
    }
    campaign->encounter_active = 1;
}

bool GameFlow::is_hostile_to_player(int32_t party) const
{
    const Game* campaign = game();
    if (!campaign || !campaign->party_exists(party))
        return false;
    // A relation of exactly 0 is not hostile.
    return campaign->party_relation(party, campaign->main_party) < 0.0f;
}

int32_t GameFlow::clamped_advantage(int32_t enemy, int32_t ally) const
{
    const Game* campaign = game();
    if (!campaign)
        return 0;
    const int32_t advantage = campaign->compute_battle_advantage(campaign->main_party, enemy, ally);
    const config::settings::CampaignSettings& settings = config::settings::campaign;
    // std::clamp requires its lower bound not to exceed the upper one. The max guarantees that for
    // settings that cross: a minimum of 3 and a maximum of 1 yield 3.
    return std::clamp(advantage, settings.iMinBattleAdvantage,
                      std::max(settings.iMinBattleAdvantage, settings.iMaxBattleAdvantage));
}

void GameFlow::prepare_battle_sides(int32_t attacker_strength_value)
{
    attacker_strength = attacker_strength_value;
    Game* campaign = game();
    // Sides are chosen again only while attacker_strength is 0 or less; with a positive strength
    // the sides set earlier stand.
    if (player_side == kPlayerOnlyCameUpon && attacker_strength <= 0 && campaign &&
        campaign->map_events.is_live(map_event)) {
        const MapEvent& event = campaign->map_events.get(map_event);
        encounter_parties = {event.party_b, event.party_a};
        // Hostility comes from each party's own faction toward the player's.
        const bool first_hostile = is_hostile_to_player(encounter_parties[0]);
        const bool second_hostile = is_hostile_to_player(encounter_parties[1]);
        // The player has an enemy only if exactly one party is hostile. Relations of -0.3 and 0.2
        // make party 0 the enemy and party 1 the ally; two hostile or two friendly parties give no
        // fight.
        if (first_hostile != second_hostile) {
            fighting = 1;
            enemy_index = first_hostile ? 0 : 1;
        } else {
            fighting = 0;
            enemy_index = 0;
        }
    }
    if (fighting) {
        battle_advantage = clamped_advantage(encounter_parties[static_cast<size_t>(enemy_index)],
                                             encounter_parties[static_cast<size_t>(1 - enemy_index)]);
        if (attacker_strength <= 0)
            requests |= kRequestConversation;
    }
    // Leaves `requests` alone, so the conversation posted above is still served.
    reset_battle_counters();
}

// `index` is the side the player takes, so the enemy is the other slot: index 1 makes encounter
// party 0 the enemy. Other values are ignored.
void GameFlow::set_enemy_side(int32_t index)
{
    if (index != 0 && index != 1)
        return;
    // A battle the player came upon keeps kPlayerOnlyCameUpon, which prepare_battle_sides tests
    // for.
    if (encounter_kind != kEncounterComesUpon)
        player_side = index;
    const int32_t enemy = encounter_parties[static_cast<size_t>(1 - index)];
    // With no party in that slot, player_side may have changed but the enemy and the advantage
    // stay as they were.
    if (enemy < 0)
        return;
    enemy_index = 1 - index;
    fighting = 1;
    battle_advantage = clamped_advantage(enemy, encounter_parties[static_cast<size_t>(index)]);
}

void GameFlow::on_menu_result(int32_t bits)
{
    if ((static_cast<uint32_t>(bits) & kMenuFinishedBit) != 0)
        menu_finished = 1;
    if ((encounter_kind == kEncounterMeetsParty || encounter_kind == kEncounterComesUpon) && fighting) {
        battle_advantage = clamped_advantage(encounter_parties[static_cast<size_t>(enemy_index)],
                                             encounter_parties[static_cast<size_t>(1 - enemy_index)]);
        // A joined battle whose attackers are spent finishes the menu even when the result lacks
        // the finished bit.
        if (joined_battle && attacker_strength <= 0) {
            battle_over = 1;
            menu_finished = 1;
        }
    }
    Game* campaign = game();
    if (!campaign)
        return;
    campaign->tidy_party_stacks(campaign->main_party);
    for (const int32_t party : encounter_parties) {
        if (party >= 0)
            campaign->tidy_party_stacks(party);
    }
    // after_battle_posted keeps later menu results from posting the request twice; reset and
    // reset_battle_counters clear it.
    if (menu_finished && !after_battle_posted) {
        requests |= kRequestAfterBattle;
        after_battle_posted = 1;
        campaign->encounter_active = 0;
    }
}

void GameFlow::reset_battle_counters()
{
    Game* campaign = game();
    // These flags are cleared even without a Game; the rest of the work needs one.
    battle_over = 0;
    menu_finished = 0;
    after_battle_posted = 0;
    if (!campaign)
        return;
    reset_party_hero_stacks(*campaign, campaign->main_party);
    for (const int32_t party : encounter_parties) {
        if (party != -1)
            reset_party_hero_stacks(*campaign, party);
    }
    upgradable_before = count_upgradable_troops(*campaign);
    if (script::Troop* other = campaign->find_troop(campaign->second_troop)) {
        // Only the kind of each slot is overwritten; the slots themselves and their other fields
        // remain.
        for (script::ItemSlot& slot : other->inventory)
            slot.kind = -1;
    }
}

}  // namespace zyn::campaign
