#pragma once
// What a networked campaign's server tells its clients of its parties, map
// events and players' parties: every change the campaign reports through
// its seam becomes one server event 24 to every joined player, built as a
// client of this build reads it back. The program installs one while it
// hosts a networked campaign (network mode 5); nothing is sent by a
// session in another mode.

#include "campaign/parties/party_network_events.h"

namespace zyn::network {

class NetworkSession;

class PartyEventsOverSession final : public campaign::PartyNetworkEvents {
public:
    explicit PartyEventsOverSession(NetworkSession& session) : m_session(session) {}

    void player_party_bound(int32_t player, int32_t party) override;
    void members_added(int32_t party, int32_t troop, int32_t count, uint32_t flags, int32_t wounded) override;
    void stack_inserted_at_front(int32_t party, int32_t troop, int32_t count) override;
    void stack_wounded_changed(int32_t party, int32_t stack, int32_t wounded) override;
    void stack_size_changed(int32_t party, int32_t stack, int32_t count) override;
    void heroes_sorted_first(int32_t party) override;
    void stacks_swapped(int32_t party, int32_t a, int32_t b) override;
    void stack_removed(int32_t party, int32_t stack) override;
    void party_created(int32_t party) override;
    void party_removed(int32_t party) override;
    void party_renamed(int32_t party) override;
    void party_faction_changed(int32_t party) override;
    void party_flags_changed(int32_t party) override;
    void party_attached(int32_t party, int32_t host) override;
    void party_detached(int32_t party) override;
    void stacks_cleared(int32_t party) override;
    void battle_event_created(int32_t event) override;
    void party_updated(int32_t party) override;
    void map_event_removed(int32_t slot) override;

private:
    NetworkSession& m_session;
};

}  // namespace zyn::network
