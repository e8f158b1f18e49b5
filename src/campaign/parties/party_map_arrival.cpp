/*
 * Settles what a party's current behaviour leads to once map_step has moved it, so reach is
 * measured from the new position. arrive_on_map picks one outcome by behaviour code, and other
 * behaviours change nothing. current_target is read as a party id when engaging or travelling, but
 * as a map event id when boarding. Each outcome clears the party's path.
 */
#include "campaign/parties/party_map_arrival.h"

#include "campaign/game.h"
#include "campaign/map_events/map_event.h"
#include "campaign/parties/party.h"
#include "campaign/parties/party_behaviour_codes.h"
#include "campaign/parties/party_map_rules.h"
#include "campaign/parties/party_network_events.h"
#include "campaign/world_map/world_map.h"
#include "core/context/game_context.h"
#include "resources/bodies/manifold.h"

namespace zyn::campaign {

namespace {

// Height is ignored and touching exactly does not count: radii 0.5 and 0.7 reach to a squared
// distance below 1.44.
bool within_reach(const Party& a, const Party& b)
{
    const float reach = a.radius + b.radius;
    return squared_distance_2d(a.position, b.position) < reach * reach;
}

// An AI party that runs into its target attacks; a player-led party is the
// one attacked when its target was itself engaging it.
void engage(Game& running, Party& party, Party& target)
{
    // Player-led party 3 catching party 7, which is engaging 3, gives attacker 7 and defender 3.
    // If 7 is already in battle or targets another party, 3 stays the attacker.
    int32_t attacker = party.id;
    int32_t defender = target.id;
    if (is_player_led(party) && !target.is_static() && !target.is_in_battle() &&
        target.current_behaviour == kBehaviourEngage && target.current_target == party.id) {
        attacker = target.id;
        defender = party.id;
    }
    // Copied before the encounter starts, so the target can be looked up afresh afterwards instead
    // of through its reference.
    const int32_t target_id = target.id;
    running.start_encounter(attacker, defender);
    party.clear_path();
    if (Party* still = find_live_party(target_id))
        still->clear_path();
}

void board_ship(Game& running, Party& party)
{
    if (!running.map_events.is_live(party.current_target))
        return;
    MapEvent& ship = running.map_events.get(party.current_target);
    const float reach = ship.scale + party.radius;
    const core::Vec3 deck{ship.position.x, ship.position.y, ship.height};
    if (squared_distance_2d(deck, party.position) >= reach * reach)
        return;
    party.position = deck;
    // Without a face from either source the party still boards, keeping its old face and terrain.
    const int32_t face = ship.face >= 0 ? ship.face : find_map_face_id(deck.x, deck.y, party.current_face);
    if (face >= 0) {
        party.current_face = face;
        party.current_terrain = map_mesh()->faces[static_cast<size_t>(face)].kind;
    }
    // With this bit set, step_onto_map lets the party enter water faces.
    party.flags |= kPartyOnWater;
    ship.end();
    party.current_behaviour = kBehaviourHold;
    party.clear_path();
    party.rebuild_map_entity();
    if (core::game_context().is_campaign_server() && party.tells_clients())
        party_network_events().party_flags_changed(party.id);
}

}  // namespace

void arrive_on_map(Party& party, float hours)
{
    Game* running = game();
    if (!running)
        return;
    switch (party.current_behaviour) {
    case kBehaviourEngage: {
        Party* target = find_live_party(party.current_target);
        // A step of zero hours starts no encounter.
        if (target && !target->is_disabled() && target->current_behaviour != kBehaviourDone && hours > 0.0f &&
            within_reach(party, *target))
            engage(*running, party, *target);
        break;
    }
    case kBehaviourBoardShip:
        board_ship(*running, party);
        break;
    case kBehaviourTravelToParty: {
        const Party* target = find_live_party(party.current_target);
        if (target && within_reach(party, *target)) {
            // On later steps map_step hides the party and stops before moving it, unless its
            // timers change the behaviour first.
            party.current_behaviour = kBehaviourDone;
            party.clear_path();
        }
        break;
    }
    default:
        break;
    }
}

}  // namespace zyn::campaign
