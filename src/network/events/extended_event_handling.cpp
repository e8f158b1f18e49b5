// The client's handling of the extension forms: server event 24 (the
// campaign's parties and map events, the join's offers, the second set of
// mission options), the extended forms of server event 1 (script messages,
// a player's skin and release from its agent), chat lines and the chunks
// of a scene-object download. Each is read whole in both passes; what it
// names is checked before it is applied.

#include "campaign/campaign_network_records.h"
#include "campaign/game.h"
#include "core/log/log.h"
#include "network/events/campaign_event_apply.h"
#include "network/events/extended_event_forms.h"
#include "network/session/network_session_parts.h"
#include "wire/bits/bit_stream.h"
#include "wire/peers/session_peers.h"

namespace zyn::network {

// Decodes server events into changes to the client's session, its peer table, the mission side and
// the campaign, with one reader method for each family of events. A reader takes its event's bits
// from the stream before it acts, and records and script messages are handed the apply flag so
// that their own readers can do the same. A pass that applies nothing therefore still moves the
// stream to the next event. The result speaks of the stream and not of the effect: false means the
// position is lost, while a readable event that names something absent returns true and changes
// little or nothing.
bool NetworkSession::ClientReader::read_campaign_family_event(wire::BitStream& stream, const EventContext& context,
                                                              bool apply)
{
    NetworkSession& s = session;
    ExtendedEventValues values;
    const ExtendedRead read = read_campaign_family_values(stream, context, values);
    if (read == ExtendedRead::unreadable || read == ExtendedRead::unknown)
        return false;  // the rest of the packet cannot be placed
    campaign::Game* game = campaign::game();
    const wire::SessionPeers peers{&s.m_lock, &s.m_table};
    // For a state record only the family and subject have been read so far; the record's body is
    // still in the stream and must be consumed here in both passes.
    if (read == ExtendedRead::state) {
        // The record's layout is the campaign's; without a campaign it cannot be read.
        if (game == nullptr)
            return false;
        if (values.family == static_cast<int32_t>(CampaignFamily::party))
            (void)campaign::read_party_record(*game, values.subject, stream,
                                              campaign_record_format(context, s.m_table.slot_count()), apply);
        else
            (void)campaign::read_map_event_record(*game, values.subject, stream, apply);
        // The record readers' own results are dropped on purpose: a record that was refused but
        // read whole leaves the stream usable, so only a failed read ends the packet.
        return !stream.read_failed();
    }
    if (!apply)
        return true;
    // The plain form has no family to switch on; it carries the two mount control values in the
    // vector's x and y.
    if (!values.extended) {
        s.m_mission_side.apply_mount_controls(values.vector.x, values.vector.y);
        return true;
    }
    switch (static_cast<CampaignFamily>(values.family)) {
    case CampaignFamily::party:
    case CampaignFamily::map_event:
        // Without a campaign the event is skipped silently, and a refused one is only logged. Both
        // still return true, because the values have already been consumed and later events can be
        // read.
        if (game != nullptr && !apply_campaign_event(*game, values, peers))
            core::log_message("Network: campaign event %d/%d for %d refused: it names what the campaign lacks",
                              values.family, values.subtype, values.subject);
        break;
    case CampaignFamily::fov_lock:
        // Low and high get the same constant, so the allowed range shrinks to a single value.
        s.m_server_offers.fov_locked = true;
        s.m_server_offers.fov_low = kLockedFieldOfView;
        s.m_server_offers.fov_high = kLockedFieldOfView;
        break;
    case CampaignFamily::fast_download_url:
        s.m_server_offers.fast_download = true;
        s.m_server_offers.fast_download_url = values.text;
        break;
    case CampaignFamily::mission_options_2:
        s.set_multiplayer_mission_options_2(values.options);
        break;
    case CampaignFamily::ragdoll_impulse:
        s.m_mission_side.apply_ragdoll_impulse(values.subject, values.other, values.vector);
        break;
    // A family without a case here was still read whole, so it is ignored and does not cost the
    // rest of the packet.
    default:
        break;
    }
    return true;
}

bool NetworkSession::ClientReader::read_player_family_event(wire::BitStream& stream, const EventContext& context,
                                                            bool apply)
{
    NetworkSession& s = session;
    ExtendedEventValues values;
    const ExtendedRead read = read_player_family_values(stream, context, values);
    if (read == ExtendedRead::unreadable || read == ExtendedRead::unknown)
        return false;
    // The message body follows in the stream, so this must return before the subject is used as a
    // player; the apply flag goes along because the body has to be read in both passes.
    if (read == ExtendedRead::script)
        return s.receive_script_message(stream, 0, apply);
    wire::Peer* peer = player_slot(values.subject);
    // The null test must come before the state test. A slot that is empty or not connected is no
    // read error, since its values are already consumed.
    if (!apply || peer == nullptr || peer->state != wire::PeerState::connected)
        return true;
    if (values.family == static_cast<int32_t>(PlayerFamily::player_skin)) {
        peer->skin = values.other;
        return true;
    }
    // The release needs the agent's id, so it comes before the two links are set to -1, which
    // leaves the peer with no agent.
    s.m_mission_side.release_player_agent(peer->agent);
    peer->agent = -1;
    peer->agent_link = -1;
    return true;
}

bool NetworkSession::ClientReader::read_chat_event(const wire::ReceivedEvent& event, wire::BitStream& stream,
                                                   const EventContext& context, bool apply)
{
    EventValues values;
    values.type = static_cast<uint16_t>(event.type);
    if (!read_event_values(EventDirection::server_to_client, event.type, stream, context, values))
        return false;
    // The first integer is the sender's slot; a line from a slot without a player is dropped,
    // though the event still counts as read.
    if (apply && player_slot(values.int_at(0)) != nullptr)
        session.receive_chat_line(values.int_at(0), event.type == static_cast<int32_t>(ServerEvent::team_chat),
                                  values.text);
    return true;
}

bool NetworkSession::ClientReader::read_scene_chunk(wire::BitStream& stream, bool apply)
{
    SceneChunkAnswer answer;
    if (!read_scene_chunk_event(stream, answer))
        return false;
    if (apply)
        session.take_scene_chunk(answer);
    return true;
}

bool NetworkSession::ClientReader::read_server_info_event(const wire::ReceivedEvent& event, wire::BitStream& stream,
                                                          const EventContext& context, bool apply_pass)
{
    ServerInfo info;
    if (!read_server_info(stream, event.type == static_cast<int32_t>(ServerEvent::server_info_short), context, info))
        return false;
    // The event's slot and whether it is newer go along with the info, so the session can judge
    // what it replaces; this reader does not compare them itself.
    if (apply_pass)
        session.take_server_info(event.slot, info, event.is_newer());
    return true;
}

}  // namespace zyn::network
