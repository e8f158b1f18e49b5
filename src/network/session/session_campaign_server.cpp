// A networked campaign's server (network mode 5): a joining player gets the
// whole campaign (the clock, the players, every party with its member
// stacks, every map event, then every party's attachments), and every
// later change the campaign reports is told to all joined players as a
// server event 24.

#include <mutex>

#include "campaign/campaign_network_records.h"
#include "campaign/game.h"
#include "campaign/parties/party.h"
#include "campaign/parties/party_flags.h"
#include "core/tasks/game_clock.h"
#include "network/events/extended_event_forms.h"
#include "network/session/network_session_parts.h"
#include "wire/events/event_broadcast.h"

namespace zyn::network {

bool NetworkSession::is_campaign_server() const { return m_settings.mode == core::NetworkMode::campaign_server; }

// Encodes the event once, in the form for kBuildNumber, and sends that to all. The joining state
// below is encoded for the version of its one receiver instead. Outside campaign server mode, or
// when the values cannot be built, nothing is sent.
void NetworkSession::broadcast_campaign_event(const ExtendedEventValues& values)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    wire::NetworkEvent event;
    if (is_campaign_server() && build_campaign_family_event(values, event_context(kBuildNumber), event))
        wire::broadcast_event(m_table, event);
}

// Sends the party's whole state record as it stands now, looked up by its number. Without a game
// or such a party nothing is sent. The record's format depends on the number of player slots as
// well as on the build.
void NetworkSession::broadcast_party_state(int32_t party)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    const campaign::Game* game = campaign::game();
    const campaign::Party* p = game != nullptr ? game->get_party(party) : nullptr;
    wire::NetworkEvent event;
    if (is_campaign_server() && p != nullptr &&
        build_party_state_event(*p, campaign_record_format(event_context(kBuildNumber), m_table.slot_count()), event))
        wire::broadcast_event(m_table, event);
}

void NetworkSession::broadcast_map_event_state(int32_t slot)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    const campaign::Game* game = campaign::game();
    wire::NetworkEvent event;
    // The slot is tested for a live event before get() reads it; the order of these conditions
    // matters.
    if (is_campaign_server() && game != nullptr && game->map_events.is_live(slot) &&
        build_map_event_state_event(slot, game->map_events.get(slot), event))
        wire::broadcast_event(m_table, event);
}

// Sends the campaign to one slot as a series of ordinary events. Their order matters: a party's
// state goes out before its stacks, and attachments come last because each names two parties. An
// event that cannot be built is skipped and the rest still go out.
void NetworkSession::send_campaign_full_state(int32_t slot)
{
    const EventContext context = event_context(m_table.peer_at(slot).version);
    const auto send = [this, slot](const wire::NetworkEvent& event) { m_table.send_event(slot, event); };
    const auto send_values = [&](const ExtendedEventValues& values) {
        wire::NetworkEvent event;
        if (build_campaign_family_event(values, context, event))
            send(event);
    };
    ExtendedEventValues clock;
    clock.family = static_cast<int32_t>(CampaignFamily::party);
    clock.subtype = static_cast<int32_t>(PartySubtype::campaign_time);
    clock.word = core::clock_ticks[core::kCampaignClock];
    send_values(clock);
    // Covers every slot, so the receiver's own entry is included if it is already marked as
    // joined.
    for (int32_t other = 0; other < m_table.slot_count(); ++other) {
        const wire::Peer& player = m_table.peer_at(other);
        wire::NetworkEvent joined;
        if (player.state == wire::PeerState::connected && player.joined &&
            build_event_from_values(EventDirection::server_to_client, player_joined_values(other, player), context,
                                    joined))
            send(joined);
    }
    const campaign::Game* game = campaign::game();
    // Without a running game the receiver has still been sent the clock and the players.
    if (game == nullptr)
        return;
    const campaign::CampaignRecordFormat format = campaign_record_format(context, m_table.slot_count());
    const campaign::PartyTable& parties = game->parties;
    // Party numbers can have gaps, so next_id() moves the loop on; ids_issued() is an exclusive
    // upper bound.
    for (int32_t id = parties.first_id(); id < parties.ids_issued(); parties.next_id(id)) {
        const campaign::Party* party = game->get_party(id);
        wire::NetworkEvent state;
        // A party whose state could not be built gets no stack events either, as they would refer
        // to a party the receiver was never told of.
        if (party == nullptr || !build_party_state_event(*party, format, state))
            continue;
        send(state);
        if ((party->flags & campaign::kPartyNetworkLocal) != 0)
            continue;  // kept local: its stacks stay on the server
        // One add_members event for each stack, with the party as subject and the troop as other.
        // A party with three stacks gives its state and then three of these.
        for (int32_t i = 0; i < party->stack_count; ++i) {
            const campaign::PartyStack& stack = party->get_stack(i);
            ExtendedEventValues members;
            members.family = static_cast<int32_t>(CampaignFamily::party);
            members.subtype = static_cast<int32_t>(PartySubtype::add_members);
            members.subject = id;
            members.other = stack.troop;
            members.count = stack.count;
            // Only the lowest bit of the stack's flags is passed on.
            members.flag = (stack.flags & 1u) != 0;
            members.wounded = stack.wounded;
            send_values(members);
        }
    }
    // Walks only the live map events, by the same pattern as the parties.
    for (int32_t event = game->map_events.first_live_index(); event < game->map_events.count_in_use();
         game->map_events.next_live_index(event)) {
        wire::NetworkEvent state;
        if (build_map_event_state_event(event, game->map_events.get(event), state))
            send(state);
    }
    // A second pass over the parties. Sent within the first pass, an attachment could name a party
    // with a higher number whose state had not gone out yet.
    for (int32_t id = parties.first_id(); id < parties.ids_issued(); parties.next_id(id)) {
        const campaign::Party* party = game->get_party(id);
        if (party == nullptr)
            continue;
        for (int32_t attached : party->attached_parties) {
            ExtendedEventValues attach;
            attach.family = static_cast<int32_t>(CampaignFamily::party);
            attach.subtype = static_cast<int32_t>(PartySubtype::attach);
            // The subject is the party that is attached and other is the party it is attached to;
            // swapping them would reverse the relation.
            attach.subject = attached;
            attach.other = id;
            send_values(attach);
        }
    }
}

}  // namespace zyn::network
