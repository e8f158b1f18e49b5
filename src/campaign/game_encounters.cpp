// Encounters on the world map: a party running into another starts a
// battle map event or joins the one already under way.

#include <array>

#include "campaign/game.h"
#include "campaign/parties/party_behaviour_codes.h"
#include "campaign/parties/party_network_events.h"
#include "core/context/game_context.h"

namespace zyn::campaign {

namespace {

constexpr float kJoinRelationFloor = -0.01f;  // a side this hostile or worse is not joined
constexpr int32_t kPlayerAttacks = 0;         // encounter kinds: the main party met the other
constexpr int32_t kPlayerAttacked = 1;        // another party met the main party

core::Vec2 midpoint(const Party& a, const Party& b)
{
    return core::Vec2((a.position.x + b.position.x) * 0.5f, (a.position.y + b.position.y) * 0.5f);
}

}  // namespace

float Game::party_relation(int32_t a, int32_t b) const
{
    if (a == b)
        return 1.0f;
    const Party* first = get_party(a);
    const Party* second = get_party(b);
    if (!first || !second || first->faction < 0 || first->faction >= faction_count() || second->faction < 0 ||
        second->faction >= kMaxFactionCount)
        return 0.0f;
    return factions[static_cast<size_t>(first->faction)].relations[static_cast<size_t>(second->faction)];
}

void Game::start_encounter(int32_t a, int32_t b)
{
    if (!party_exists(a) || !party_exists(b))
        return;
    const int32_t c = get_root_party(b);
    const int32_t event_id = get_party(c)->map_event;
    if (map_events.is_live(event_id)) {
        const MapEvent& event = map_events.get(event_id);
        if (a == main_party) {
            encounter_party_a = event.party_b;
            encounter_party_b = event.party_a;
            encounter_kind = kPlayerAttacks;
            get_party(a)->map_event = event_id;
            return;
        }
        // c's opponent in that battle takes the newcomer on its side.
        const int32_t opponent = event.party_b == c ? event.party_a : event.party_b;
        if (party_exists(opponent) && party_relation(opponent, a) >= kJoinRelationFloor) {
            attach_party(a, opponent);
            get_party(a)->joined_for_battle = true;
        }
        return;
    }
    if (a == main_party) {
        encounter_party_a = c;
        encounter_party_b = kNoEncounterParty;
        encounter_kind = kPlayerAttacks;
        (void)create_battle_event(midpoint(*get_party(a), *get_party(c)), a, c);
        return;
    }
    if (b == main_party) {
        // A resting player is not disturbed while the rest option holds.
        if (rest_hours > 0.0f && rest_option_a != 0)
            return;
        const int32_t attacker = get_root_party(a);
        if (!party_exists(main_party))
            return;
        encounter_party_a = attacker;
        encounter_party_b = kNoEncounterParty;
        encounter_kind = kPlayerAttacked;
        (void)create_battle_event(midpoint(*get_main_party(), *get_party(attacker)), main_party, attacker);
        return;
    }
    (void)create_battle_event(midpoint(*get_party(a), *get_party(c)), a, c);
}

int32_t Game::create_battle_event(const core::Vec2& point, int32_t first, int32_t second)
{
    if (!party_exists(first) || !party_exists(second))
        return -1;
    const int32_t id = map_events.allocate();
    MapEvent& event = map_events.get(id);
    event.kind = kMapEventBattle;
    event.position = point;
    event.party_a = first;
    event.party_b = second;
    // On the map: its face and height, the first round 0.1 hours away.
    event.init_position();
    int32_t troops = 0;
    for (const int32_t side : {first, second}) {
        int32_t members = 0;
        int32_t wounded = 0;
        int32_t prisoners = 0;
        int32_t heroes = 0;
        count_party_tree_troops(side, members, wounded, prisoners, heroes);
        troops += members;
    }
    event.track_size = troops;
    for (const int32_t side : {first, second}) {
        Party& party = *get_party(side);
        party.current_behaviour = kBehaviourInBattle;
        party.map_event = id;
    }
    if (core::game_context().is_campaign_server())
        party_network_events().battle_event_created(id);
    return id;
}

}  // namespace zyn::campaign
