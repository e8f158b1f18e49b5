/*
 * Runs one end of a multiplayer connection from its settings to its goodbye. A start call takes
 * the socket, resets the peer table, opens the first slot and marks the session running, with a
 * network thread when asked for one. From then on two loops share the table: the network pass
 * receives datagrams, pings and keeps slots alive, while the frame ticks the side, works off the
 * queued requests and sends. The network lock guards what they share, and atomics carry the
 * running flag and the end status between them. A client's connection ends when its slot for the
 * server is freed, and the frame then shows the status. Stopping ends the thread first, so that
 * the goodbyes run on the calling thread alone.
 */
#include "network/session/network_session.h"

#include <algorithm>

#include "config/application_settings.h"
#include "config/battle_settings.h"
#include "core/log/log.h"
#include "network/join/server_description.h"
#include "network/session/network_session_parts.h"
#include "platform/clock/clock.h"
#include "platform/threads/threads.h"
#include "script/interpreter/script_host.h"
#include "wire/packets/bandwidth_control.h"
#include "wire/packets/client_side_packets.h"
#include "wire/packets/connection_events.h"
#include "wire/events/event_broadcast.h"
#include "wire/packets/network_clock.h"
#include "wire/packets/packet_receiver.h"
#include "wire/packets/packet_sender.h"
#include "wire/peers/player_random_sequence.h"
#include "wire/packets/server_side_packets.h"

namespace zyn::network {

// Gathers the settings of one side from the configuration and the loaded module. The module's
// scripts must be loaded before this call, because the event bit widths are computed from its
// record counts.
SessionSettings SessionSettings::from_configuration(core::NetworkMode mode)
{
    SessionSettings settings;
    settings.mode = mode;
    settings.player_limit = config::settings::network.iNumPlayersLimit;
    // The silence allowed before a slot is freed is that of the other end, so a server takes the
    // limits for clients and a client those for its server.
    if (core::is_server_mode(mode)) {
        settings.timeouts.connected = config::settings::network.fClientActivityTimeout;
        settings.timeouts.connecting = config::settings::network.fPlayerInfoRequestActivityTimeout;
    } else {
        settings.timeouts.connected = config::settings::network.fServerActivityTimeout;
        settings.timeouts.connecting = config::settings::network.fServerInfoRequestActivityTimeout;
    }
    settings.threaded_send = config::settings::threads.bThreadedNetwork;
    settings.events.break_compatibility = config::settings::network.bBreakKaldrinCompatibility;
    settings.events.objects_make_sound = config::settings::battle.bCanObjectsMakeSound;
    const script::ScriptRecordCounts& counts = script::script_record_counts();
    wire::ModuleRecordCounts records;
    records.factions = counts.factions;
    records.troops = counts.troops;
    records.item_kinds = counts.item_kinds;
    records.scene_prop_kinds = counts.scene_prop_kinds;
    records.sounds = counts.sounds;
    records.skins = counts.skins;
    records.party_templates = counts.party_templates;
    // The compatibility switch goes into the widths, so it has to be read into the settings before
    // this call.
    settings.events.widths = wire::compute_event_bit_widths(records, settings.player_limit,
                                                            settings.events.break_compatibility);
    settings.lock_fov = config::settings::network.bServerLockFov;
    if (config::settings::network.bFastDL)
        settings.fast_download_url = config::settings::network.bFastDLUrl;
    settings.announce_event = config::settings::network.iMultiplayerEventForAnnounce;
    // The name, module and versions the program gives its servers.
    settings.description = server_description_source().describe();
    settings.receive_buffer_bytes = config::settings::network.iUdpReceiveBufferSize;
    settings.send_buffer_bytes = config::settings::network.iUdpSendBufferSize;
    return settings;
}

// Brings the player limit into 1 to 1000 and derives the player width from the result: 0 becomes
// 1, 5000 becomes 1000, and 250 asks for the bits of 251. The widths handed in may have been
// computed from the unclamped limit, so the player width is replaced before the mission side gets
// its copy.
NetworkSession::NetworkSession(const SessionSettings& settings) : m_settings(settings)
{
    m_settings.player_limit = std::clamp(m_settings.player_limit, 1, 1000);
    m_settings.events.widths.player = wire::bits_of(static_cast<uint32_t>(m_settings.player_limit) + 1);
    m_mission_side.set_event_widths(m_settings.events.widths);
}

// The shared constructor runs first and sets the widths; then the mission side is tied to the
// given mission instead of whichever one runs.
NetworkSession::NetworkSession(const SessionSettings& settings, mission::Mission* own_mission)
    : NetworkSession(settings)
{
    m_mission_side.set_mission(own_mission);
}

// Does nothing more when the session never started or was stopped already, since stop() returns at
// once then.
NetworkSession::~NetworkSession() { stop(); }

// Copies the session's event settings and changes the peer version in the copy alone, so events
// for ends of different builds can be made from one set of settings.
EventContext NetworkSession::event_context(int32_t peer_version) const
{
    EventContext context = m_settings.events;
    context.peer_version = peer_version;
    return context;
}

// Brings a team outside the table to the nearest record, so a read cannot fail: with four records,
// -1 reads record 0 and 7 reads record 3.
const TeamRecord& NetworkSession::team_record(int32_t team) const
{
    return m_team_records[static_cast<size_t>(std::clamp(team, 0, static_cast<int32_t>(m_team_records.size()) - 1))];
}

// A change must not land on a neighbouring team, so a number outside the table gives null here
// where team_record() would clamp it.
TeamRecord* NetworkSession::changeable_team_record(int32_t team)
{
    if (team < 0 || team >= static_cast<int32_t>(m_team_records.size()))
        return nullptr;
    return &m_team_records[static_cast<size_t>(team)];
}

const std::vector<IncomingEntry>& NetworkSession::incoming_row(ReplicationRow row) const
{
    return m_incoming[static_cast<size_t>(row)];
}

// Gives an empty address before a start and after the goodbye, when there is no socket.
platform::NetAddress NetworkSession::local_address() const
{
    return m_socket ? m_socket->local_address() : platform::NetAddress{};
}

// The caller holds the network lock. The packet socket keeps a plain pointer to the socket the
// session owns, so it is made anew whenever the socket changes. The slot runtimes are sized last,
// from the slot count the table has after its reset.
void NetworkSession::take_socket(std::unique_ptr<platform::DatagramSocket> socket, wire::NetworkSide side)
{
    m_socket = std::move(socket);
    m_packet_socket = wire::PacketSocket{m_socket.get()};
    m_table.reset_peer_table(m_settings.player_limit, side);
    m_slots.assign(static_cast<size_t>(m_table.slot_count()), SlotRuntime{});
}

// Fails without changing the session on a client, without a socket or when already started. The
// table, the mission and the server's own slot are in place before the running flag is set and a
// thread can look at them.
bool NetworkSession::start_server(std::unique_ptr<platform::DatagramSocket> socket, const JoinProfile& host,
                                  const MissionDescription& mission, SessionThreads threads)
{
    if (!is_server() || !socket || m_started)
        return false;
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    take_socket(std::move(socket), wire::NetworkSide::server);
    m_current_mission = describe_site(mission);
    m_mission_pending = false;
    m_outgoing.clear();

    // Slot 0 is the server's own: clients cannot name it in their headers.
    const int32_t own = m_table.allocate_peer(0, m_socket->local_address());
    m_table.local_player_index = own;
    // The host sends no join request over the wire, so its player is added directly as an
    // administrator and the marks of a finished join are set by hand. A dedicated server skips
    // this and its own slot holds no player.
    if (m_settings.mode == core::NetworkMode::hosted_server) {
        wire::PlayerJoin join;
        join.join_type = wire::JoinType::administrator;
        join.name = host.name;
        join.skin = host.skin;
        join.banner = host.banner;
        join.face_keys = host.face_keys;
        join.blood_stain_level = host.blood_stain_level;
        join.particle_effects = host.particle_effects ? 1 : 0;
        (void)m_table.add_player(own, join);
        m_table.peer_at(own).joined = true;
        m_table.peer_at(own).proven = true;
        m_mission_side.player_joined(own);
    }
    // Set before the thread starts: its loop tests this flag first and would end at once if it
    // were still false.
    m_running.store(true, std::memory_order_release);
    m_started = true;
    core::log_message("Network server started on port %d with %d slots", m_socket->local_address().port,
                      m_table.slot_count());
    if (threads == SessionThreads::network)
        start_thread();
    return true;
}

// Prepares the slot for the server and queues the join request; nothing is sent from here. It
// returns true once the request is queued, which says nothing yet about whether the server accepts
// it.
bool NetworkSession::start_client(std::unique_ptr<platform::DatagramSocket> socket, const ClientConnect& connect,
                                  SessionThreads threads)
{
    if (!core::is_client_mode(m_settings.mode) || m_started)
        return false;
    // A missing socket means the port could not be opened, so it leaves a status of its own
    // besides the false result.
    if (!socket) {
        m_connection_stage = 0;
        m_status.store(kStatusUnableToBind, std::memory_order_release);
        return false;
    }
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    take_socket(std::move(socket), wire::NetworkSide::client);
    m_connect = connect;
    // Clears what the last connection left, because network_pass() chooses the end status from
    // these two values.
    m_kicked = false;
    m_disconnect_reason = 0;
    m_joined_server_version.store(0, std::memory_order_release);

    // What the client thread does first: its slot for the server, and the join request.
    if (m_table.allocate_peer(-1, connect.server) != 0)
        return false;
    // A client's table has the server in slot 0, and the passes, the tick and the goodbye rely on
    // that number.
    m_table.connection_up = true;
    m_connection_stage = kConnectingStage;
    JoinRequest request;
    request.client_value = connect.client_value;
    request.player_id = connect.player_id;
    request.profile = connect.profile;
    request.password = connect.password;
    request.version = kBuildNumber;
    request.widths = compared_widths(m_settings.events.widths);
    request.campaign = m_settings.mode == core::NetworkMode::campaign_client;
    wire::NetworkEvent event;
    // The server has not told its build yet, so the event is written in the form for the version
    // the settings assume.
    build_join_request_event(event, request, m_settings.server_version, event_context(m_settings.server_version));
    m_table.queue_event(0, event);

    m_running.store(true, std::memory_order_release);
    m_started = true;
    if (threads == SessionThreads::network)
        start_thread();
    return true;
}

// The thread counts as running before it starts, so nobody asking in between sees it as ended; a
// failed start takes the mark back.
void NetworkSession::start_thread()
{
    m_thread = std::make_unique<platform::Thread>();
    m_thread_running.store(true, std::memory_order_release);
    if (!m_thread->start([this] { thread_body(); }, kNetworkThreadStackBytes)) {
        m_thread_running.store(false, std::memory_order_release);
        core::log_error_on_screen("The network thread could not be started");
    }
}

// Loops until the running flag falls or a client's connection ends. The sleep lies outside
// network_pass(), so the lock is free between passes and the main thread can get its turn.
void NetworkSession::thread_body()
{
    platform::set_current_thread_name(is_server() ? "Network Server Thread" : "Network Client Thread");
    while (m_running.load(std::memory_order_acquire)) {
        if (!network_pass(true))
            break;
        platform::sleep_milliseconds(kNetworkThreadSleepMs);
    }
    m_thread_running.store(false, std::memory_order_release);
}

// Makes one pass under the lock. It returns false just when a client's slot for the server is no
// longer in use, and a server's pass goes on regardless of its slots. Datagrams are received here
// on the network thread only; a pass made by the frame leaves that out.
bool NetworkSession::network_pass(bool on_network_thread)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    const wire::ReceiveThread receiver = on_network_thread ? wire::ReceiveThread::network : wire::ReceiveThread::main;
    if (is_server()) {
        if (on_network_thread)
            (void)wire::receive_datagrams(m_table, m_packet_socket, receiver);
        ping_pass(on_network_thread);
        return true;
    }
    if (m_table.peer_at(0).in_use()) {
        if (on_network_thread)
            (void)wire::receive_datagrams(m_table, m_packet_socket, receiver);
        if (!m_table.lan_search)
            ping_pass(on_network_thread);
        return true;
    }
    // The server's slot was freed (time-out, kick, refusal): the connection ended.
    m_running.store(false, std::memory_order_release);
    m_joined_server_version.store(0, std::memory_order_release);
    m_connection_stage = 0;
    // The most precise cause wins: a reason given with end_connection() comes before a kick, and a
    // kick before a plain lost connection.
    const int32_t status = m_disconnect_reason != 0 ? m_disconnect_reason
                           : m_kicked               ? kStatusKicked
                                                    : kStatusConnectionLost;
    // Only stored here, since the pass may run on the network thread; show_status() picks it up in
    // the frame and tells the mission side.
    m_status.store(status, std::memory_order_release);
    return false;
}

// A server goes through the slots after its own, a client through slot 0 alone. In use or not is
// tested for each slot, as slots are freed and taken while the session runs.
void NetworkSession::ping_pass(bool on_network_thread)
{
    const double now = wire::network_seconds();
    const int32_t first = is_server() ? 1 : 0;
    const int32_t end = is_server() ? m_table.slot_count() : 1;
    for (int32_t slot = first; slot < end; ++slot) {
        wire::Peer& peer = m_table.peer_at(slot);
        if (!peer.in_use())
            continue;
        // The answer is measured against the send time of its own ping, so it is counted before a
        // new ping can go out below. A ping sent at 10.000 s and seen here at 10.045 s adds 45 to
        // the sum, in milliseconds; a negative time counts as 0.
        if (peer.ping_reply_pending) {
            peer.ping_reply_pending = false;
            peer.ping_sum += static_cast<int32_t>(std::max(now - peer.ping_send_time, 0.0) * 1000.0);
            ++peer.ping_samples;
        }
        if (is_server() && peer.state == wire::PeerState::connected &&
            now - peer.ping_send_time > wire::kPingInterval) {
            (void)wire::send_ping(m_table, m_packet_socket, slot, now);
            // The ping is itself traffic to this slot, so no keep-alive follows in the same pass.
            continue;
        }
        // Packets still waiting to go out make a keep-alive needless, so it is considered only for
        // an empty queue.
        if (peer.outgoing_packets.empty() && wire::needs_keep_alive(m_table, slot, now))
            (void)wire::send_keep_alive(m_table, m_packet_socket, slot, now);
    }
    (void)on_network_thread;
}

void NetworkSession::run_frame()
{
    tick_frame();
    send_frame();
}

void NetworkSession::tick_frame()
{
    if (!m_started)
        return;
    if (is_server()) {
        server_tick();
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        // Comes after the tick has read the queued packets, so an acknowledgement among them is
        // taken before its record can expire.
        wire::expire_packet_records(m_table, wire::network_seconds());
    } else {
        client_tick(true);
    }
}

// The order matters. Kicks and drops come before the send, so the packets already reflect them,
// and a server refreshes the replicated values first because the packets are built from them. The
// status comes last, so a connection that ends in this frame's own pass is shown in the same
// frame.
void NetworkSession::send_frame()
{
    if (!m_started)
        return;
    {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        process_kick_list();
        if (is_server()) {
            process_drop_list();
            refresh_replicated_values();
            server_send();
        } else {
            reset_removed_peers();
            // Once the connection has ended there is no server slot to send to, though the rest of
            // the frame still runs to show the status.
            if (m_running.load(std::memory_order_acquire))
                client_send();
        }
    }
    bandwidth_pass();
    // Without a thread the frame makes the pass itself, after its send.
    if (!m_thread && m_running.load(std::memory_order_acquire))
        (void)network_pass(false);
    show_status();
}

// Runs under the lock its caller holds. The list is swapped out before the work, so it is empty
// for new requests, and a slot is tested again because it may have been freed since the request
// was queued.
void NetworkSession::process_kick_list()
{
    std::vector<int32_t> kicks;
    kicks.swap(m_kick_list);
    for (int32_t slot : kicks)
        if (m_table.is_valid_slot(slot) && m_table.peer_at(slot).in_use())
            m_table.kick_peer(slot);
}

// Only queues the kick; the next send_frame() carries it out. The session's own player cannot be
// kicked.
void NetworkSession::kick(int32_t slot)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (!m_table.is_valid_slot(slot) || slot == m_table.local_player_index)
        return;
    m_kick_list.push_back(slot);
}

void NetworkSession::ban(int32_t slot, double seconds)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (!is_server() || !m_table.is_valid_slot(slot) || slot == m_table.local_player_index)
        return;
    const wire::Peer& peer = m_table.peer_at(slot);
    // The ids and the address are read from the slot while the player still holds it, and the ban
    // stands before the kick is carried out.
    m_bans.add_temporary_ban(peer.unique_id, peer.unique_id_24(), seconds, peer.address.ipv4);
    m_kick_list.push_back(slot);
}

// Records the ban by id alone, with no address, and queues no kick.
void NetworkSession::ban_unique_id(uint64_t unique_id, int32_t id_24, double seconds)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (is_server())
        m_bans.add_temporary_ban(unique_id, id_24, seconds);
}

// Swapping under the lock hands each waiting ban out once and leaves an empty queue for later
// ones.
std::vector<MasterServerBan> NetworkSession::take_master_server_bans()
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    std::vector<MasterServerBan> taken;
    taken.swap(m_bans.master_server_queue());
    return taken;
}

void NetworkSession::send_sound(int32_t slot, int32_t sound_id, const core::Vec3& position)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (!is_server())
        return;
    EventValues values;
    values.type = static_cast<uint16_t>(ServerEvent::sound_at_position);
    values.add_int(0);  // the position form
    values.add_int(sound_id);
    values.add_int(0);  // sound flags
    values.add_vector(position);
    values.add_float(0.0f);
    wire::NetworkEvent event;
    // An event that cannot be built from the values is dropped and nothing is sent.
    if (build_event_from_values(EventDirection::server_to_client, values, event_context(kBuildNumber), event))
        m_table.send_event(slot, event);
}

void NetworkSession::broadcast_event(const wire::NetworkEvent& event, int32_t except_slot)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (!is_server())
        return;
    wire::broadcast_event_except(m_table, event, except_slot);
}

void NetworkSession::send_event_in_radius(const wire::NetworkEvent& event, float radius, const core::Vec3& point)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (is_server())
        wire::send_event_in_radius(m_table, event, radius, point);
}

// Slot 0 is the server's own and has no client behind it, so it is refused together with invalid
// slots.
void NetworkSession::send_event_to(int32_t slot, const wire::NetworkEvent& event)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (!is_server() || slot <= 0 || !m_table.is_valid_slot(slot))
        return;
    const wire::Peer& peer = m_table.peer_at(slot);
    if (peer.state != wire::PeerState::connected || !peer.joined)
        return;
    m_table.send_event(slot, event);
}

void NetworkSession::send_release_request(int32_t counter)
{
    EventValues values;
    values.type = static_cast<uint16_t>(ClientEvent::reload_request);
    // The mask keeps the counter inside the random table, also when it is negative. It acts as a
    // remainder for a power-of-two size: with 1024 entries, 1030 would become 6.
    values.add_int(counter & (wire::kRandomTableSize - 1));
    wire::NetworkEvent event;
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (!is_server() && build_event_from_values(EventDirection::client_to_server, values,
                                                event_context(m_settings.server_version), event))
        send_to_server(event);
}

void NetworkSession::set_passwords(const ServerPasswords& passwords)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    m_passwords = passwords;
}

void NetworkSession::set_player_limits(int32_t public_limit, int32_t total_limit)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    m_table.public_player_limit = public_limit;
    m_table.total_player_limit = total_limit;
}

// Runs in each frame but acts once an interval. A negative last time means no earlier pass, so the
// first call acts at once and counts as one full interval.
void NetworkSession::bandwidth_pass()
{
    const double now = wire::network_seconds();
    if (m_last_bandwidth_time >= 0.0 && now - m_last_bandwidth_time < kBandwidthInterval)
        return;
    // The measured time is passed on instead of the interval, since frames rarely fall exactly on
    // it: with an interval of one second, passes at 10.0 and 11.3 give 1.3.
    const double elapsed = m_last_bandwidth_time >= 0.0 ? now - m_last_bandwidth_time : kBandwidthInterval;
    m_last_bandwidth_time = now;
    if (!is_server())
        return;
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    wire::control_bandwidth(m_table, elapsed);
}

// The exchange takes the status and clears it in one step, so one ending is shown once even if the
// network thread stores its status at the same moment. The last status keeps it readable
// afterwards.
void NetworkSession::show_status()
{
    const int32_t status = m_status.exchange(0, std::memory_order_acq_rel);
    if (status == 0)
        return;
    m_last_status.store(status, std::memory_order_release);
    core::log_message("Network connection ended with status %d", status);
    m_mission_side.connection_ended(status);
}

// The caller holds the lock. The reason is noted before the disconnect, and network_pass() reports
// it once the slot is free.
void NetworkSession::end_connection(int32_t status)
{
    m_disconnect_reason = status;
    m_table.disconnect_peer(0);
}

// Must not be called with the network lock held: the thread needs the lock to finish its pass, so
// the join would wait forever. The status is shown after the goodbye, which may be what sets it. A
// second call does nothing.
void NetworkSession::stop(double goodbye_seconds)
{
    if (!m_started)
        return;
    m_running.store(false, std::memory_order_release);
    if (m_thread) {
        m_thread->join();
        m_thread.reset();
    }
    disconnect_all(goodbye_seconds);
    show_status();
    m_started = false;
}

// Every slot of the side in use is told goodbye at once, whatever its send
// interval; the side keeps its normal cycle until the goodbyes were
// acknowledged, for goodbye_seconds at most.
void NetworkSession::disconnect_all(double goodbye_seconds)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    const int32_t first = is_server() ? 1 : 0;
    const int32_t end = is_server() ? m_table.slot_count() : 1;
    bool any = false;
    for (int32_t slot = first; slot < end; ++slot) {
        if (!m_table.peer_at(slot).in_use())
            continue;
        m_table.disconnect_peer(slot);
        // A send time far in the past makes the slot due at once; resetting the last build time
        // below does the same for a client.
        m_table.peer_at(slot).next_send_time = -1.0e9;
        any = true;
    }
    m_last_build_time = -1.0;
    const int64_t start = platform::performance_counter();
    const auto elapsed = [start] {
        return static_cast<double>(platform::performance_counter() - start) /
               static_cast<double>(platform::performance_frequency());
    };
    bool first_pass = true;
    // At least one round runs even when goodbye_seconds is 0, so the goodbyes get a chance to
    // leave. With no slot in use the loop is skipped.
    while (any && (first_pass || elapsed() < goodbye_seconds)) {
        first_pass = false;
        (void)wire::receive_datagrams(m_table, m_packet_socket, wire::ReceiveThread::main);
        if (is_server()) {
            server_tick();
            wire::expire_packet_records(m_table, wire::network_seconds());
            server_send();
        } else {
            // The frame passes true here; during the goodbye the packets are read without applying
            // them to the game.
            client_tick(false);
            client_send();
        }
        bool waiting = false;
        for (int32_t slot = first; slot < end; ++slot) {
            const wire::Peer& peer = m_table.peer_at(slot);
            // A goodbye stays among the slot's events until it is acknowledged, so an empty list
            // or a freed slot ends the wait.
            waiting = waiting || (peer.in_use() && !peer.events.empty());
        }
        if (!waiting)
            break;
        // Gives the lock up for the sleep and takes it back before the next round, as the guard
        // above releases it at the end. The mutex is recursive, so this frees it only if the
        // caller does not hold it too.
        m_lock.unlock();
        platform::sleep_milliseconds(kGoodbyeTickMs);
        m_lock.lock();
    }
    // A client that ended with a reason reports it here, unless a status is waiting or was shown
    // before.
    if (core::is_client_mode(m_settings.mode) && m_status.load(std::memory_order_acquire) == 0 &&
        m_last_status.load(std::memory_order_acquire) == 0 && m_disconnect_reason != 0)
        m_status.store(m_disconnect_reason, std::memory_order_release);
    // Clears every slot, the server's own included, which the goodbye loop left out.
    for (int32_t slot = 0; slot < m_table.slot_count(); ++slot)
        m_table.peer_at(slot).reset();
    m_table.local_player_index = -1;
    m_joined_server_version.store(0, std::memory_order_release);
    m_table.connection_up = false;
    m_server_packet_time = -1.0;
    m_connection_stage = 0;
    m_socket.reset();
    // The old one still points at the socket just destroyed, so it is replaced together with it.
    m_packet_socket = wire::PacketSocket{};
}

}  // namespace zyn::network
