/*
 * Turns each campaign notification into at most one broadcast on the session, sent within the call
 * itself, with no queue or merging. Most stack and attachment edits are built from the arguments
 * alone, while name, faction and flags are read back from the live party, so the campaign must
 * store the new value before it notifies. Creation and general updates hand the id to the
 * session's state broadcasts instead of sending a single edit. Stack edits name a position in the
 * party's list, so they keep their meaning only when applied in the order they were reported.
 */
#include "network/session/party_events_over_session.h"

#include "campaign/game.h"
#include "campaign/parties/party.h"
#include "network/events/extended_event_forms.h"
#include "network/session/network_session.h"

namespace zyn::network {
namespace {

constexpr uint32_t kTravellingStackFlags = 1u;  // only bit 0 of a stack's flags travels

// Null when no game is running, so callers must test the result before reading a field.
const campaign::Party* party_of(int32_t id)
{
    const campaign::Game* game = campaign::game();
    return game != nullptr ? game->get_party(id) : nullptr;
}

}  // namespace

void PartyEventsOverSession::player_party_bound(int32_t player, int32_t party)
{
    m_session.broadcast_campaign_event(map_event_values(MapEventSubtype::player_party, player, party));
}

void PartyEventsOverSession::members_added(int32_t party, int32_t troop, int32_t count, uint32_t flags, int32_t wounded)
{
    ExtendedEventValues values = party_event_values(PartySubtype::add_members, party, troop, count);
    // The other bits are dropped here: flags of 6 give false, flags of 7 give true.
    values.flag = (flags & kTravellingStackFlags) != 0;
    values.wounded = wounded;
    m_session.broadcast_campaign_event(values);
}

void PartyEventsOverSession::stack_inserted_at_front(int32_t party, int32_t troop, int32_t count)
{
    // Neither a wounded count nor stack flags are passed on for this insertion, unlike for added
    // members.
    m_session.broadcast_campaign_event(party_event_values(PartySubtype::insert_stack, party, troop, count));
}

void PartyEventsOverSession::stack_wounded_changed(int32_t party, int32_t stack, int32_t wounded)
{
    m_session.broadcast_campaign_event(party_event_values(PartySubtype::stack_wounded, party, stack, wounded));
}

void PartyEventsOverSession::stack_size_changed(int32_t party, int32_t stack, int32_t count)
{
    m_session.broadcast_campaign_event(party_event_values(PartySubtype::stack_size, party, stack, count));
}

void PartyEventsOverSession::heroes_sorted_first(int32_t party)
{
    // Only the party id is given, not the resulting order, so the receiver has to work out the
    // same order itself.
    m_session.broadcast_campaign_event(party_event_values(PartySubtype::sort_stacks, party));
}

void PartyEventsOverSession::stacks_swapped(int32_t party, int32_t a, int32_t b)
{
    m_session.broadcast_campaign_event(party_event_values(PartySubtype::swap_stacks, party, a, b));
}

void PartyEventsOverSession::stack_removed(int32_t party, int32_t stack)
{
    m_session.broadcast_campaign_event(party_event_values(PartySubtype::remove_stack, party, stack));
}

void PartyEventsOverSession::party_created(int32_t party) { m_session.broadcast_party_state(party); }

void PartyEventsOverSession::party_removed(int32_t party)
{
    // Needs no party lookup, so the removal is still announced if the record is already gone.
    m_session.broadcast_campaign_event(party_event_values(PartySubtype::removed, party));
}

void PartyEventsOverSession::party_renamed(int32_t party)
{
    const campaign::Party* p = party_of(party);
    // Without a party there is no name to send, so the notification ends with no broadcast.
    if (p == nullptr)
        return;
    ExtendedEventValues values = party_event_values(PartySubtype::name, party);
    values.text = p->name;
    m_session.broadcast_campaign_event(values);
}

void PartyEventsOverSession::party_faction_changed(int32_t party)
{
    if (const campaign::Party* p = party_of(party))
        m_session.broadcast_campaign_event(party_event_values(PartySubtype::faction, party, p->faction));
}

void PartyEventsOverSession::party_flags_changed(int32_t party)
{
    const campaign::Party* p = party_of(party);
    if (p == nullptr)
        return;
    ExtendedEventValues values = party_event_values(PartySubtype::flags, party);
    // The whole flag word is sent, not one bit as for a stack, and through its own field instead
    // of the integer arguments that carry the faction.
    values.word = p->flags;
    m_session.broadcast_campaign_event(values);
}

void PartyEventsOverSession::party_attached(int32_t party, int32_t host)
{
    m_session.broadcast_campaign_event(party_event_values(PartySubtype::attach, party, host));
}

void PartyEventsOverSession::party_detached(int32_t party)
{
    m_session.broadcast_campaign_event(party_event_values(PartySubtype::detach, party));
}

void PartyEventsOverSession::stacks_cleared(int32_t party)
{
    m_session.broadcast_campaign_event(party_event_values(PartySubtype::clear_stacks, party));
}

void PartyEventsOverSession::battle_event_created(int32_t event) { m_session.broadcast_map_event_state(event); }

void PartyEventsOverSession::party_updated(int32_t party) { m_session.broadcast_party_state(party); }

void PartyEventsOverSession::map_event_removed(int32_t slot)
{
    // The slot alone identifies the map event, and nothing is read from the event itself.
    m_session.broadcast_campaign_event(map_event_values(MapEventSubtype::removed, slot));
}

}  // namespace zyn::network
