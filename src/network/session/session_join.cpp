// The join on both sides. A client's join request waits on the server until
// the client has acknowledged one of the server's packets (its address is
// then proven), so a request from a forged address admits no one, takes no
// name and is never answered with more than it carried. Then the checks of
// the join run in order (ban, widths, game mode, version, name, password,
// name taken, room), the player is admitted and told the mission; once it
// has loaded the mission, its mission_ready makes it a joined player.

#include <algorithm>

#include "core/log/log.h"
#include "core/random/crt_random.h"
#include "core/text/language_table.h"
#include "network/session/network_session_parts.h"
#include "scene/sites/site.h"
#include "scene/sites/site_table.h"
#include "wire/bits/bit_stream.h"
#include "wire/events/event_broadcast.h"
#include "wire/packets/network_clock.h"
#include "wire/network_limits.h"

namespace zyn::network {
namespace {

constexpr int32_t kFovLockOldestVersion = 1;
constexpr int32_t kTeamsOfTheFullState = 2;

}  // namespace

// Lays out a player_joined event. The integers carry no labels, so their order is their meaning.
// The join broadcast and the full state both use this function, so newcomers and players already
// present get the same layout.
EventValues player_joined_values(int32_t slot, const wire::Peer& peer)
{
    EventValues values;
    values.type = static_cast<uint16_t>(ServerEvent::player_joined);
    values.add_int(slot);
    values.text = peer.name_record_used ? peer.record_name : peer.display_name(false);
    values.add_int(peer.skin);
    values.add_int(peer.banner);
    for (uint64_t key : peer.face_keys)
        values.add_int(static_cast<int64_t>(key));
    values.add_int(peer.team);
    values.add_int(peer.troop);
    return values;
}

// Works on its own copy of the description and fills in the checksums of the local site. The
// server uses it to announce a mission, the client to compare its own site with the announced one.
MissionDescription NetworkSession::describe_site(MissionDescription mission) const
{
    scene::Site* site = scene::find_site(mission.site);
    if (site == nullptr) {
        mission.site_crc = 0;
        mission.sco_crc = 0;
        return mission;
    }
    mission.site_crc = site->get_record_crc();
    if (site->sco_path.empty())
        site->compute_sco_crc(false);
    mission.sco_crc = site->sco_crc;
    mission.site_name = site->id;
    return mission;
}

// Records the next mission as pending and tells the joined players, without touching the current
// one; start_announced_mission makes the switch later. Outside a started server the description
// comes back unchanged and nothing is sent.
MissionDescription NetworkSession::announce_next_mission(const MissionDescription& next)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (!is_server() || !m_started)
        return next;
    MissionDescription announced = next;
    announced.seed = m_rolled_seed.value_or(0);
    // A seed rolled earlier takes precedence, but for one announcement: the reset below makes the
    // next call draw a fresh one unless another is rolled.
    if (!m_rolled_seed)
        announced.seed = static_cast<uint32_t>(core::crt_rand());
    m_rolled_seed.reset();
    m_pending_mission = describe_site(announced);
    m_mission_pending = true;
    for (int32_t slot = 1; slot < m_table.slot_count(); ++slot) {
        const wire::Peer& peer = m_table.peer_at(slot);
        // Players still joining are passed over. They learn of the mission from their join reply,
        // or from handle_mission_ready when they report a different one, since both look at the
        // pending mission first.
        if (slot == m_table.local_player_index || peer.state != wire::PeerState::connected || !peer.joined)
            continue;
        wire::NetworkEvent event;
        build_mission_info_event(event, m_pending_mission, event_context(peer.version));
        m_table.send_event(slot, event);
    }
    core::log_message("Network: the next mission (site %d, mission template %d) announced", m_pending_mission.site,
                      m_pending_mission.mission_template);
    return m_pending_mission;
}

uint32_t NetworkSession::mission_seed()
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    return is_server() ? m_current_mission.seed : m_announced.seed;
}

void NetworkSession::start_announced_mission()
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (!is_server() || !m_mission_pending)
        return;
    for (int32_t slot = 0; slot < m_table.slot_count(); ++slot) {
        wire::Peer& peer = m_table.peer_at(slot);
        peer.reset_player_data();
        // Packets sent during the old mission may still be acknowledged later; with their entries
        // cleared, such an acknowledgement no longer refers to the old mission's data.
        for (wire::PacketRecord* record : peer.packet_records.in_flight())
            record->clear_entries();
        SlotRuntime& runtime = m_slots[static_cast<size_t>(slot)];
        runtime.views = {};
        runtime.acknowledgements = PendingAcknowledgements{};
    }
    m_outgoing.clear();
    // Joins and mission_ready checks pick the pending mission while the flag is set and the
    // current one afterwards, so a client that loaded the announced mission matches on either side
    // of this switch.
    m_current_mission = m_pending_mission;
    m_mission_pending = false;
}

void NetworkSession::handle_join_request(int32_t slot, const JoinRequest& request)
{
    m_slots[static_cast<size_t>(slot)].pending_join = request;
}

void NetworkSession::process_pending_joins()
{
    for (int32_t slot = 1; slot < m_table.slot_count(); ++slot) {
        SlotRuntime& runtime = m_slots[static_cast<size_t>(slot)];
        // A request from an address not yet proven stays in place and is looked at again on the
        // next call.
        if (!runtime.pending_join || !m_table.peer_at(slot).proven)
            continue;
        // Copied before the reset, which destroys the stored request a reference would point to.
        // Taking it out first also means that one request is decided once.
        const JoinRequest request = *runtime.pending_join;
        runtime.pending_join.reset();
        if (m_table.peer_at(slot).state == wire::PeerState::connecting)
            admit_or_refuse(slot, request);
    }
}

// Queues the optional explanation ahead of the reply, because the client ends its connection on a
// refusal. With a null text_key, or when the text event cannot be built, the refusal goes out
// without a text.
void NetworkSession::refuse_join(int32_t slot, int32_t code, const char* text_key)
{
    // Uses this build's own number, since admit_or_refuse writes the client's version into the
    // peer only after the player is admitted.
    const EventContext context = event_context(kBuildNumber);
    if (text_key != nullptr) {
        EventValues values;
        values.type = static_cast<uint16_t>(ServerEvent::script_string_event);
        values.add_int(m_settings.announce_event);
        values.text = core::localize(core::EngineString(text_key));
        wire::NetworkEvent text;
        if (build_event_from_values(EventDirection::server_to_client, values, context, text))
            m_table.queue_event(slot, text);
    }
    JoinReply reply;
    reply.accepted = false;
    reply.refusal = code;
    wire::NetworkEvent event;
    build_join_reply_event(event, reply, context);
    m_table.queue_event(slot, event);
    core::log_message("Network: join of slot %d refused with code %d", slot, code);
}

// Stops at the first check that fails, so a request with several faults gets one code. The name
// record and the peer's version are written after add_player has succeeded, whereas a failed
// password is counted earlier.
void NetworkSession::admit_or_refuse(int32_t slot, const JoinRequest& request)
{
    wire::Peer& peer = m_table.peer_at(slot);
    const double now = wire::network_seconds();
    // Keeps the low 24 bits of the id, so 0x12345678 becomes 0x345678. Bans and name records are
    // both looked up with this shortened form.
    const int32_t id_24 = static_cast<int32_t>(request.player_id & 0xFFFFFF);
    // Evaluated here but acted on further down, so a banned player with different widths or the
    // wrong game mode is told of that first.
    const bool banned = m_bans.is_banned(id_24, peer.address.ipv4, now);
    if (request.version >= kMarkerVersion && request.widths != compared_widths(m_settings.events.widths))
        return refuse_join(slot, kRefusedDataMismatch, nullptr);
    const bool campaign_server = m_settings.mode == core::NetworkMode::campaign_server;
    if (campaign_server != request.campaign)
        return refuse_join(slot, kRefusedVersionOrMode,
                           campaign_server ? "ui_server_for_zyn2_campaign" : "ui_server_for_standart_game_modes");
    if (m_settings.lock_fov && request.version >= kFovLockOldestVersion && request.version < kFovLockVersion)
        return refuse_join(slot, kRefusedVersionOrMode, "ui_update_zyn2_version");
    if (banned || request.name_too_long || !request.profile.name.is_valid_player_name())
        return refuse_join(slot, kRefusedPlayer, nullptr);

    // The password decides the kind of slot. A password that opens nothing
    // counts against the address, whichever password it was guessed for; an
    // address that keeps guessing tries no password for a while.
    wire::JoinType kind = wire::JoinType::public_slot;
    const bool server_password_set = !m_passwords.server.empty();
    // An address that may not try for now is refused if it sent a password or the server demands
    // one. With neither, it can still take a public slot.
    if (!m_password_attempts.may_try(peer.address.ipv4, now)) {
        if (server_password_set || !request.password.empty())
            return refuse_join(slot, kRefusedWrongPassword, nullptr);
    } else {
        // An unset password is ruled out before comparing; otherwise an empty password in the
        // request would equal the empty setting and grant the administrator slot.
        const bool is_administrator = !m_passwords.administrator.empty() &&
                                      texts_equal_in_constant_time(m_passwords.administrator, request.password);
        const bool is_private = !m_passwords.private_slots.empty() &&
                                texts_equal_in_constant_time(m_passwords.private_slots, request.password);
        const bool server_password_matches = texts_equal_in_constant_time(m_passwords.server, request.password);
        // Marks a non-empty password that is not the server's while an administrator or private
        // one is set. It is read after both of those have failed to match: with no server
        // password, administrator "abc" and a request of "abd", the failure is counted and the
        // player goes on to a public slot.
        const bool guessed_slot_password = !request.password.empty() && !server_password_matches &&
                                           (!m_passwords.administrator.empty() || !m_passwords.private_slots.empty());
        // The administrator password wins when it equals the private one, and either of them
        // admits without the server password.
        if (is_administrator) {
            kind = wire::JoinType::administrator;
        } else if (is_private) {
            kind = wire::JoinType::private_slot;
        } else if (server_password_set && !server_password_matches) {
            m_password_attempts.record_failure(peer.address.ipv4, now);
            return refuse_join(slot, kRefusedWrongPassword, nullptr);
        } else if (guessed_slot_password) {
            // Without a server password the player still gets a public slot.
            m_password_attempts.record_failure(peer.address.ipv4, now);
        }
    }

    const core::EngineString lower = wire::lower_ascii_name(request.profile.name);
    // Slot 0 is compared too. Names match regardless of ASCII case, so "Anna" blocks "ANNA"; the
    // requesting slot itself is skipped, and so is a peer shown under a recorded name.
    for (int32_t other = 0; other < m_table.slot_count(); ++other) {
        const wire::Peer& taken = m_table.peer_at(other);
        if (other != slot && taken.state == wire::PeerState::connected && !taken.name_record_used &&
            taken.lower_name == lower)
            return refuse_join(slot, kRefusedNameTaken, nullptr);
    }

    wire::PlayerJoin join;
    join.join_type = kind;
    join.unique_id = request.player_id;
    join.name = request.profile.name;
    join.skin = request.profile.skin;
    join.banner = request.profile.banner;
    join.face_keys = request.profile.face_keys;
    join.blood_stain_level = request.profile.blood_stain_level;
    join.particle_effects = request.profile.particle_effects ? 1 : 0;
    if (!m_table.add_player(slot, join)) {
        // With a public limit of 60 and a total of 64, a public player turned away gets
        // kRefusedFullForNonPrivate and a private one kRefusedServerFull. Equal limits leave no
        // extra slots to hint at, so both get kRefusedServerFull.
        const bool same_limits = m_table.public_player_limit == m_table.total_player_limit;
        return refuse_join(slot,
                           kind != wire::JoinType::public_slot || same_limits ? kRefusedServerFull
                                                                              : kRefusedFullForNonPrivate,
                           nullptr);
    }
    // The first name seen for this address and shortened id sticks: a later join under another
    // name is shown with the first one, and the record is not overwritten.
    if (const core::EngineString* first_name = m_names.find(peer.address.ipv4, id_24)) {
        peer.name_record_used = true;
        peer.record_name = *first_name;
    } else {
        m_names.remember(peer.address.ipv4, id_24, request.profile.name);
    }
    peer.version = request.version;

    JoinReply reply;
    reply.accepted = true;
    reply.slot = slot;
    reply.kind = kind;
    // While a mission is pending the newcomer is sent straight to it, so it does not load one that
    // is about to end.
    reply.mission = m_mission_pending ? m_pending_mission : m_current_mission;
    if (request.campaign) {
        reply.mission.site_crc = 0;
        reply.mission.sco_crc = 0;
        reply.mission.site_name.clear();
    }
    reply.connection_value = static_cast<uint32_t>(peer.connection_value);
    // A player of the standard game modes hears of the fast-download address
    // before the reply, so that a missing scene-object file is fetched from it.
    wire::NetworkEvent offer;
    if (!request.campaign && request.version >= kFastDownloadVersion &&
        build_fast_download_url_event(offer, m_settings.fast_download_url))
        m_table.queue_event(slot, offer);
    wire::NetworkEvent event;
    build_join_reply_event(event, reply, event_context(peer.version));
    m_table.queue_event(slot, event);
    if (!request.campaign && request.version >= kFovLockVersion && m_settings.lock_fov) {
        build_fov_lock_event(offer);
        m_table.queue_event(slot, offer);
    }
    core::log_message("Network: %s joined in slot %d", request.profile.name.c_str(), slot);
}

void NetworkSession::handle_mission_ready(int32_t slot, const MissionDescription& ready)
{
    wire::Peer& peer = m_table.peer_at(slot);
    const MissionDescription& expected = m_mission_pending ? m_pending_mission : m_current_mission;
    const EventContext context = event_context(peer.version);
    if (is_campaign_server()) {
        // A networked campaign has no mission to match: the player joins the
        // campaign, gets all of it, and its join triggers run.
        peer.joined = true;
        send_campaign_full_state(slot);
        wire::NetworkEvent joined;
        if (build_event_from_values(EventDirection::server_to_client, player_joined_values(slot, peer), context,
                                    joined))
            wire::broadcast_event(m_table, joined);
        m_mission_side.player_joined(slot, true);
        return;
    }
    // A client that loaded another mission, for instance because a new one was announced
    // meanwhile, is not marked as joined here; it is sent the expected one, loads it and reports
    // ready again.
    if (!expected.matches(ready)) {
        wire::NetworkEvent event;
        build_mission_info_event(event, expected, context);
        m_table.queue_event(slot, event);
        return;
    }
    // Set before the full state goes out, since send_full_state lists joined peers and the
    // newcomer must find itself among them.
    peer.joined = true;
    wire::NetworkEvent options_event;
    build_mission_options_event(options_event, m_mission_options, context);
    m_table.send_event(slot, options_event);
    send_full_state(slot);
    wire::NetworkEvent joined;
    if (build_event_from_values(EventDirection::server_to_client, player_joined_values(slot, peer), context, joined))
        wire::broadcast_event(m_table, joined);
    m_mission_side.player_joined(slot);
}

// Teams and players, then whatever the game holds (agents, missiles, objects).
void NetworkSession::send_full_state(int32_t slot)
{
    const EventContext context = event_context(m_table.peer_at(slot).version);
    const MissionDescription& mission = m_mission_pending ? m_pending_mission : m_current_mission;
    for (int32_t team = 0; team < kTeamsOfTheFullState; ++team) {
        EventValues values;
        values.type = static_cast<uint16_t>(ServerEvent::team_info);
        values.add_int(team);
        values.add_int(mission.factions[static_cast<size_t>(team)]);
        for (int32_t value : m_team_records[static_cast<size_t>(team)].values)
            values.add_int(value);
        wire::NetworkEvent event;
        if (build_event_from_values(EventDirection::server_to_client, values, context, event))
            m_table.send_event(slot, event);
    }
    // A player's join goes before its stats, so the receiver knows the slot before the numbers for
    // it arrive. Slot 0 is included.
    for (int32_t other = 0; other < m_table.slot_count(); ++other) {
        const wire::Peer& player = m_table.peer_at(other);
        if (player.state != wire::PeerState::connected || !player.joined)
            continue;
        wire::NetworkEvent joined;
        if (build_event_from_values(EventDirection::server_to_client, player_joined_values(other, player), context,
                                    joined))
            m_table.send_event(slot, joined);
        EventValues stats;
        stats.type = static_cast<uint16_t>(ServerEvent::player_stats);
        stats.add_int(other);
        stats.add_int(player.kills);
        stats.add_int(player.deaths);
        wire::NetworkEvent stats_event;
        if (build_event_from_values(EventDirection::server_to_client, stats, context, stats_event))
            m_table.send_event(slot, stats_event);
    }
    m_mission_side.send_full_state(slot, context,
                                   [this, slot](const wire::NetworkEvent& event) { m_table.send_event(slot, event); });
}

// On acceptance the client fills its own slot from the profile it connected with, then loads the
// mission named in the reply. A refusal or an unusable slot number ends the connection before the
// peer table is changed here.
void NetworkSession::handle_join_reply(const JoinReply& reply)
{
    if (!reply.accepted) {
        core::log_message("Network: the server refused the join with code %d", reply.refusal);
        end_connection(reply.refusal);
        return;
    }
    // Slot 0 is the server's own; a reply naming it, or no slot, is not a join.
    if (reply.slot <= 0 || reply.slot >= m_table.slot_count()) {
        core::log_warning("Network: the server's join reply names slot %d, which cannot be ours", reply.slot);
        end_connection(kStatusUnableToConnect);
        return;
    }
    m_table.local_player_index = reply.slot;
    wire::Peer& own = m_table.peer_at(reply.slot);
    own.reset();
    wire::PlayerJoin join;
    join.join_type = reply.kind;
    join.name = m_connect.profile.name;
    join.skin = m_connect.profile.skin;
    join.banner = m_connect.profile.banner;
    join.face_keys = m_connect.profile.face_keys;
    own.connect_player(join);
    // The player's shot draws start where the server's copy of them does.
    own.connection_value = static_cast<int32_t>(reply.connection_value % wire::kConnectionValueRange);
    own.random_sequence.synchronise(own.connection_value);
    m_table.peer_at(0).connection_value = static_cast<int32_t>(reply.connection_value);
    // From here the mission plays by the rules of the server's build.
    m_joined_server_version.store(m_settings.server_version, std::memory_order_release);
    m_announced = reply.mission;
    m_announced_loaded = false;
    m_connection_stage = 0;
    load_announced_mission();
}

MissionDescription NetworkSession::announced_mission()
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    return m_announced;
}

void NetworkSession::handle_mission_info(const MissionDescription& mission)
{
    // Nothing the server replicated of the last mission holds in this one.
    for (std::vector<IncomingEntry>& row : m_incoming)
        row.clear();
    m_incoming_touched.clear();
    m_announced = mission;
    m_announced_loaded = false;
    // Until the client has been given a slot, the announcement is only stored; the join reply then
    // brings its own mission and starts the load.
    if (m_table.local_player_index > 0)
        load_announced_mission();
}

// The announced site, checked against the server's checksums; a match
// starts the mission and tells the server the client is ready.
void NetworkSession::load_announced_mission()
{
    if (m_settings.mode == core::NetworkMode::campaign_client) {
        // A networked campaign's client loads no site: it is in at once.
        m_announced_loaded = true;
        m_table.peer_at(m_table.local_player_index).joined = true;
        wire::NetworkEvent ready;
        build_mission_ready_event(ready, m_announced, event_context(m_settings.server_version));
        m_table.send_event(0, ready);
        return;
    }
    scene::Site* site = scene::find_site(m_announced.site);
    if (site == nullptr) {
        core::log_error_on_screen("Unable to load scene objects!");
        core::log_error_on_screen("%s", m_announced.site_name.c_str());
        end_connection(kStatusUnableToConnect);
        return;
    }
    const MissionDescription loaded = describe_site(m_announced);
    // One differing checksum is enough. No ready message is sent on this path, so the server does
    // not count the player as joined until ready_announced_mission has run.
    if (loaded.site_crc != m_announced.site_crc || loaded.sco_crc != m_announced.sco_crc) {
        // The server's scene-object file differs from ours: it is fetched
        // from the server's fast-download address when it offers one, else
        // (and when that fetch fails) in chunks from the server itself.
        core::log_message("Network: the site \"%s\" differs from the server's; downloading it",
                          m_announced.site_name.c_str());
        start_scene_fetch();
        return;
    }
    ready_announced_mission();
}

void NetworkSession::ready_announced_mission()
{
    m_announced_loaded = true;
    // The mission is started before the ready message goes out, because the server answers that
    // message with the full state, which needs a mission to land in.
    m_mission_side.start_mission(m_announced);
    wire::Peer& own = m_table.peer_at(m_table.local_player_index);
    own.joined = true;
    wire::NetworkEvent ready;
    build_mission_ready_event(ready, m_announced, event_context(m_settings.server_version));
    m_table.send_event(0, ready);
}

}  // namespace zyn::network
