#pragma once
// What a campaign server (network mode 5) tells its clients when a party's
// stacks or a player's party change. The network runtime builds and
// broadcasts the events, above the campaign; it answers through this seam.
// Without it nothing is sent. Callers have checked the mode and that the
// party is not network-local; every call is one event to every client.

#include <cstdint>

#include "core/seam.h"

namespace zyn::campaign {

class PartyNetworkEvents {
public:
    virtual ~PartyNetworkEvents() = default;
    // A multiplayer player now leads `party` (-1: none).
    virtual void player_party_bound(int32_t player, int32_t party) {}
    // Troops joined the party's stack of that troop and flags (only flag bit 0 travels).
    virtual void members_added(int32_t party, int32_t troop, int32_t count, uint32_t flags, int32_t wounded) {}
    virtual void stack_inserted_at_front(int32_t party, int32_t troop, int32_t count) {}
    virtual void stack_wounded_changed(int32_t party, int32_t stack, int32_t wounded) {}
    virtual void stack_size_changed(int32_t party, int32_t stack, int32_t count) {}
    virtual void heroes_sorted_first(int32_t party) {}
    virtual void stacks_swapped(int32_t party, int32_t a, int32_t b) {}
    virtual void stack_removed(int32_t party, int32_t stack) {}
    // A party was spawned or removed; told whatever the party's flags.
    virtual void party_created(int32_t party) {}
    virtual void party_removed(int32_t party) {}
    virtual void party_renamed(int32_t party) {}
    virtual void party_faction_changed(int32_t party) {}
    // The party's flag word changed (a party that boarded a ship).
    virtual void party_flags_changed(int32_t party) {}
    // The party now rides with `host`, or with nobody.
    virtual void party_attached(int32_t party, int32_t host) {}
    virtual void party_detached(int32_t party) {}
    // Every stack of the party was emptied.
    virtual void stacks_cleared(int32_t party) {}
    // A battle map event began between two parties (the map-event family of the event).
    virtual void battle_event_created(int32_t event) {}
    // The party's state changed as a whole (its AI, behaviour and battle after a map event ended).
    virtual void party_updated(int32_t party) {}
    // The map event of that pool slot ended; its slot is free.
    virtual void map_event_removed(int32_t slot) {}
};

core::Seam<PartyNetworkEvents>& party_network_events_seam();
PartyNetworkEvents& party_network_events();
void set_party_network_events(PartyNetworkEvents* events);  // null restores the default

}  // namespace zyn::campaign
