#pragma once
// NetworkSession: one end of a multiplayer connection, a listen or dedicated
// server or a client: its peer table, socket, network thread and lock, the
// join, the ticks and sends of each side, and the replicated values. The
// program runs one (the network manager's); tests run a server and several
// clients in one process, each acting on its own mission (its mission side,
// session_mission_side.h).
//
// Threads: the network thread ("Network Server Thread" / "Network Client
// Thread") receives, pings and keeps the connection alive; the main thread
// runs the frame (run_frame). Both hold the network lock for every touch of
// the socket, the peer table, the replicated values and the work lists; the
// server's per-client packets may be built on the task pool while the main
// thread holds it. With SessionThreads::none no thread starts and run_frame
// does the network thread's pass itself, so a test decides every step.
//
// Per frame on the main thread (run_frame): the side's tick (receive, time
// out slots, read the queued packets), then under the lock the kick list,
// the drop list, the refresh of the replicated values and the side's send,
// then the bandwidth control once a second, then a status to show.

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/context/network_mode.h"
#include "network/events/event_catalogue.h"
#include "network/events/extended_event_forms.h"
#include "network/join/ban_list.h"
#include "network/join/join_guard.h"
#include "network/join/join_messages.h"
#include "network/join/join_offers.h"
#include "network/join/server_info.h"
#include "network/replication/distance_factors.h"
#include "network/replication/replication.h"
#include "network/session/agent_snapshot.h"
#include "network/session/scene_download.h"
#include "network/session/scene_file_fetch.h"
#include "network/session/session_mission_side.h"
#include "platform/net/datagram_socket.h"
#include "wire/bits/bit_stream.h"
#include "wire/packets/packet_socket.h"
#include "wire/peers/peer_table.h"

namespace zyn::platform {
class Thread;
}

namespace zyn::network {

enum class SessionThreads : uint8_t { none, network };

struct SessionSettings {
    core::NetworkMode mode = core::NetworkMode::hosted_server;
    int32_t player_limit = 250;             // slots of the peer table; both ends must agree
    wire::PeerTimeouts timeouts;            // silence before a slot is freed: connected, connecting
    bool threaded_send = true;              // [Threads] bThreadedNetwork: client packets built on the task pool
    EventContext events;                    // widths, compatibility switch, object sounds
    bool lock_fov = false;                  // [Network] bServerLockFov
    core::EngineString fast_download_url;   // [Network] bFastDLUrl while bFastDL is on, else empty
    int32_t announce_event = 111;           // [Network] iMultiplayerEventForAnnounce
    int32_t server_version = kBuildNumber;  // a client's idea of its server's build number
    // What a server tells a searching client of itself (name, versions,
    // module); the rest of the answer is the running mission's.
    ServerInfo description;
    int32_t receive_buffer_bytes = 262144;
    int32_t send_buffer_bytes = 262144;

    // The program's configuration and module for a side: [Network],
    // [Threads], [Battle] and the record counts of the loaded module.
    [[nodiscard]] static SessionSettings from_configuration(core::NetworkMode mode);
};

struct ServerPasswords {
    core::EngineString server;         // every player needs it when set
    core::EngineString private_slots;  // a private slot (join type 2)
    core::EngineString administrator;  // join type 3
};

struct TeamRecord {
    int32_t faction = -1;
    std::array<int32_t, 4> values{};
};

// The server's snapshot header as a client keeps it.
struct SnapshotValues {
    uint64_t clock_echo = 0;
    bool agent_echo = false;
    uint64_t client_clock = 0;
    core::Vec3 position;
    std::array<float, 3> motion{};
};

struct ClientConnect {
    platform::NetAddress server;
    JoinProfile profile;
    core::EngineString password;
    uint64_t player_id = 0;
    uint32_t client_value = 0;
};

class NetworkSession {
public:
    // The program's session: it acts on whichever mission runs.
    explicit NetworkSession(const SessionSettings& settings);
    // A session that acts on this mission alone (null: on none).
    NetworkSession(const SessionSettings& settings, mission::Mission* own_mission);
    ~NetworkSession();  // stops like stop()
    NetworkSession(const NetworkSession&) = delete;
    NetworkSession& operator=(const NetworkSession&) = delete;

    // A listen server (mode 3: the host plays in slot 0) or a dedicated one
    // (modes 2, 5: slot 0 stays the server's own). The socket is opened by
    // the caller (platform::UdpSocket::open, or the in-memory link).
    [[nodiscard]] bool start_server(std::unique_ptr<platform::DatagramSocket> socket, const JoinProfile& host,
                                    const MissionDescription& mission, SessionThreads threads);
    [[nodiscard]] bool start_client(std::unique_ptr<platform::DatagramSocket> socket, const ClientConnect& connect,
                                    SessionThreads threads);
    // Ends the network thread, says goodbye to every peer and closes the
    // socket. The goodbyes go out at once; the side then keeps its cycle
    // until they are acknowledged, for goodbye_seconds at most.
    void stop(double goodbye_seconds = 1.5);

    // One frame: tick_frame, then send_frame. The program runs the window
    // updates between the two.
    void run_frame();
    // The side's tick: receive, time-outs, the queued packets (server: and
    // the expiry of unacknowledged packet records).
    void tick_frame();
    // The kick and drop lists, the refresh and the send, the bandwidth
    // control; without a network thread its pass; then a status to show.
    void send_frame();

    // Requests from other code (any thread).
    void kick(int32_t slot);
    // Bans the player of the slot for the seconds (its id and address) and kicks it.
    void ban(int32_t slot, double seconds);
    // Server: bans a unique id (its low 24 bits) for the seconds, whoever holds it.
    void ban_unique_id(uint64_t unique_id, int32_t id_24, double seconds);
    // Server: the bans waiting for the master server, in order; the queue is emptied.
    [[nodiscard]] std::vector<MasterServerBan> take_master_server_bans();

    // Server: passwords and join limits (public slots, all slots).
    void set_passwords(const ServerPasswords& passwords);
    void set_player_limits(int32_t public_limit, int32_t total_limit);
    // Server: the value setters of the agent code (replicated agent values).
    void set_replicated_vector(int32_t agent, const core::Vec3& value);
    void set_replicated_float(int32_t agent, int32_t field, float value);
    void set_replicated_int(int32_t agent, int32_t field, int32_t value, bool force = false);
    // An agent left the mission: a client's incoming fields of it (the row
    // first grown to `agent_rows` agents) or a server's outgoing ones go
    // back to their defaults, and none is applied or sent again for it.
    void reset_agent_replication(int32_t agent, bool incoming, int32_t agent_rows);
    // Server: the agent a player controls (-1 none).
    void set_player_agent(int32_t slot, int32_t agent);
    // Server: the host moves to another mission. Its seed is drawn afresh
    // from the engine's random sequence and it is announced (mission_info)
    // to every joined player, who loads it and joins it with its
    // mission_ready; a player joining meanwhile is given it. Returns the
    // mission as announced (seed, checksums and site name filled in); a
    // client or a session not started announces nothing.
    MissionDescription announce_next_mission(const MissionDescription& next);
    // Server: the announced mission starts on the host. It becomes the
    // current mission, and what every slot held of the last one goes: the
    // player's agent, team, troop, view and item choice, the replication
    // cursors, the replicated values with each client's marks of them, and
    // the entries the packets in flight carried (a late acknowledgement
    // marks nothing). Nothing without an announcement.
    void start_announced_mission();
    // The seed of the mission this side plays: a server's current mission,
    // a client's last announced one (0 before any).
    [[nodiscard]] uint32_t mission_seed();
    // Client: the next event to the server, through the send test.
    void send_to_server(const wire::NetworkEvent& event);
    // Server: a sound at a position for the player of the slot (event 20).
    void send_sound(int32_t slot, int32_t sound_id, const core::Vec3& position);
    // Server: an event for every player that passes the send test but one (-1: none).
    void broadcast_event(const wire::NetworkEvent& event, int32_t except_slot = -1);
    // Client: the request to start a ranged reload, with the player's shot-draw counter (event 4).
    void send_release_request(int32_t counter);
    // Server: queues the event for player slot `slot` alone (nothing for a
    // slot that is not a connected, joined player's).
    void send_event_to(int32_t slot, const wire::NetworkEvent& event);
    // Server: queues the event for every connected, joined player whose view
    // lies within the radius of the point.
    void send_event_in_radius(const wire::NetworkEvent& event, float radius, const core::Vec3& point);

    // Chat (session_chat.cpp). A line the local player typed: a client
    // strips its markup and sends it to the server (team chat or chat to
    // everyone), a server processes it as its local player's.
    void send_chat_line(bool team, const core::EngineString& text);
    // One chat line of a player, on either side: the module's hook may drop
    // or rewrite it; it is shown when the local player can hear the sender,
    // and a server relays it to every player who can.
    void receive_chat_line(int32_t player, bool team, const core::EngineString& text);
    // Whether the listener's slot hears the sender's line (both players' slots).
    [[nodiscard]] bool can_hear_chat(int32_t sender, int32_t listener, bool team);
    // The chat lines this side showed, oldest first (the last kShownChatLimit).
    struct ShownChatLine {
        core::EngineString text;
        uint32_t argb = 0;
        bool team = false;
    };
    static constexpr size_t kShownChatLimit = 64;
    [[nodiscard]] std::vector<ShownChatLine> shown_chat();

    // Script messages (session_script_messages.cpp). The message stream's
    // length and id are written into its header; a server sends it to one
    // player (its own local player handles it at once), a client to the
    // server (a server handles it as its local player's). False when it is
    // not sent (no compatibility switch, no such player, too long).
    bool send_script_message_to_player(int32_t player, wire::BitStream& message, int32_t id);
    bool send_script_message_to_server(wire::BitStream& message, int32_t id);
    // A received message, its cursor just past the 4-bit family: the module's
    // hook reads it through current_script_message(); afterwards the cursor
    // stands at the message's end whatever the hook read. False when its
    // length runs past the stream or back into its header.
    bool receive_script_message(wire::BitStream& message, int32_t sender, bool newer);
    // The message being handled, null outside a handler.
    [[nodiscard]] static wire::BitStream* current_script_message();
    // The last message this side handled: its sender, its id and its bits
    // from its first (the values begin at bit 24).
    struct HandledScriptMessage {
        int32_t sender = -1;
        int32_t id = -1;
        wire::BitStream bits;
    };
    [[nodiscard]] HandledScriptMessage last_script_message();
    [[nodiscard]] int32_t script_messages_handled();

    // Players' team and troop, the mission options (session_player_choices.cpp).
    // A server broadcasts each change; a team change kills the player's agent.
    void set_player_team(int32_t player, int32_t team);
    void set_player_troop(int32_t player, int32_t troop);
    void set_multiplayer_mission_options(const MissionOptions& options);
    void set_multiplayer_mission_options_2(const std::array<bool, 5>& options);
    // Server: the player's agent dies (when alive).
    void kill_player_agent(int32_t player);
    // Server, with the compatibility switch: a player's skin, and a player
    // letting go of its agent (which the AI takes over), told to everyone.
    // False when nothing changed or the switch is off.
    bool set_player_skin(int32_t player, int32_t skin);
    bool detach_player_agent(int32_t player);
    // A networked campaign's server (session_campaign_server.cpp): one
    // server event 24 of the campaign's forms to every joined player, a
    // party's or a map event's whole state; nothing in another mode.
    void broadcast_campaign_event(const ExtendedEventValues& values);
    void broadcast_party_state(int32_t party);
    void broadcast_map_event_state(int32_t slot);
    // Server: the next announced mission's seed, drawn now from the
    // engine's random sequence (an announcement draws its own otherwise).
    void roll_next_mission_seed();
    [[nodiscard]] const std::array<bool, 5>& mission_options_2() const { return m_mission_options_2; }
    // Server information (session_server_info.cpp). A searching client's
    // list of the servers that answered, one entry an address.
    struct ServerListEntry {
        platform::NetAddress address;
        int32_t ping = 0;     // milliseconds
        int32_t version = 0;  // the multiplayer version as this client decodes it
        int32_t build = 0;    // the server's build number, 0 when it sent none
        ServerInfo info;
    };
    [[nodiscard]] std::vector<ServerListEntry> server_list();
    // A searching client: the information request of the slot went out now;
    // its answer's ping counts from here (the search calls it as it sends).
    void note_server_info_request(int32_t slot);
    // Server search (session_search.cpp): a client session that asks servers
    // for their information instead of joining one. Slot 0 stands for the
    // searching side (connected, so it counts once among the slots in use);
    // every request takes a slot of its own, which the answer, a time-out or
    // the end of the search frees. The frame reads the answers of every slot
    // and sends the requests; nothing else of a client runs.
    [[nodiscard]] bool start_search(std::unique_ptr<platform::DatagramSocket> socket);
    [[nodiscard]] bool is_searching();
    // The request (event 18) to the address from a fresh slot; a broadcast
    // address asks every server there, whose answers come as new senders.
    // The slot, or -1 when none is free or no search runs.
    int32_t request_server_info(const platform::NetAddress& address, bool broadcast);
    // Slots in use, the searching side's included.
    [[nodiscard]] int32_t search_slots_in_use();
    // The datagrams waiting on the socket, taken under the lock (the search
    // thread's poll while it waits).
    void poll_search();
    // Every slot is freed (not handed out again for 50 s) and the socket closes.
    void end_search();
    // The server event types this client applied, oldest first (the last kAppliedTypeLimit).
    static constexpr size_t kAppliedTypeLimit = 4096;
    [[nodiscard]] std::vector<int32_t> applied_server_event_types();

    // Client: the mission the server announced last (its join reply or
    // mission_info); site and template -1 before any.
    [[nodiscard]] MissionDescription announced_mission();
    // Client: the status of the ended connection (join refusal, 9 lost,
    // 12 kicked), 0 while none; the last one the game was shown stays readable.
    [[nodiscard]] int32_t last_status() const { return m_last_status.load(std::memory_order_acquire); }
    // Client: the build number of the server, from the moment it accepted
    // the join until the connection ends; 0 otherwise (and on a server).
    [[nodiscard]] int32_t joined_server_version() const
    {
        return m_joined_server_version.load(std::memory_order_acquire);
    }
    [[nodiscard]] bool is_running() const { return m_running.load(std::memory_order_acquire); }
    // Asks the network thread to end without waiting for it; stop() still
    // joins it and says goodbye.
    void request_thread_end() { m_running.store(false, std::memory_order_release); }
    [[nodiscard]] bool is_thread_running() const { return m_thread_running.load(std::memory_order_acquire); }
    [[nodiscard]] const SessionSettings& settings() const { return m_settings; }
    // What the session's handlers do to the game (tests read its record).
    [[nodiscard]] SessionMissionSide& mission_side() { return m_mission_side; }
    [[nodiscard]] const SessionMissionSide& mission_side() const { return m_mission_side; }
    [[nodiscard]] platform::NetAddress local_address() const;

    // The network lock, and what it guards (tests read these under it).
    [[nodiscard]] std::recursive_mutex& lock() { return m_lock; }
    [[nodiscard]] wire::PeerTable& peers() { return m_table; }
    [[nodiscard]] const MissionOptions& mission_options() const { return m_mission_options; }
    // A client: the field-of-view lock and fast-download address its server offered.
    [[nodiscard]] const ServerOffers& server_offers() const { return m_server_offers; }
    [[nodiscard]] const TeamRecord& team_record(int32_t team) const;
    // A client: the scene-object download that runs, and the site slot the
    // last finished one loaded (-1 none).
    [[nodiscard]] const SceneDownload& scene_download() const { return m_download; }
    [[nodiscard]] int32_t downloaded_site() const { return m_downloaded_site; }
    // The record of team 0..3 for a change (held under the lock); null for another team.
    [[nodiscard]] TeamRecord* changeable_team_record(int32_t team);
    [[nodiscard]] const SnapshotValues& snapshot() const { return m_snapshot; }
    [[nodiscard]] const std::vector<IncomingEntry>& incoming_row(ReplicationRow row) const;
    [[nodiscard]] const OutgoingRows& outgoing_rows() const { return m_outgoing; }
    [[nodiscard]] uint64_t bytes_sent() const { return m_packet_socket.bytes_sent; }
    // Packets built for clients in the last send (for the send's tests).
    [[nodiscard]] int32_t packets_built_last_send() const { return m_packets_built; }
    // Sends whose packets were built on the task pool.
    [[nodiscard]] int32_t pooled_sends() const { return m_pooled_sends; }

private:
    struct SlotRuntime;
    struct ServerReader;
    struct ClientReader;
    friend struct ServerReader;
    friend struct ClientReader;

    // network_session.cpp: start, threads, frame, lists, goodbye.
    // The side's socket and a fresh peer table (under the lock).
    void take_socket(std::unique_ptr<platform::DatagramSocket> socket, wire::NetworkSide side);
    void start_thread();
    void thread_body();
    // One pass of the network thread; false once a client's connection ended.
    bool network_pass(bool on_network_thread);
    void ping_pass(bool on_network_thread);
    void disconnect_all(double goodbye_seconds);
    void process_kick_list();
    void bandwidth_pass();
    void show_status();
    [[nodiscard]] bool is_server() const { return core::is_server_mode(m_settings.mode); }

    // session_server.cpp: tick, packets from clients, player removal, send.
    void server_tick();
    void read_client_packets(int32_t slot);
    void apply_ping_average(wire::Peer& peer, double now);
    void remove_player(int32_t slot);
    // The campaign party the slot's player led goes back to the AI.
    void release_player_party(int32_t slot);
    // Server: the answer to a searching client's information request.
    void answer_server_info(int32_t slot, bool short_form, double arrival_time);
    // Client: an answer; a new server of the search joins the list.
    void take_server_info(int32_t slot, const ServerInfo& info, bool newer);
    void process_drop_list();
    void refresh_replicated_values();
    void server_send();
    // Whether the slot's send interval has passed at the send time.
    [[nodiscard]] bool due_to_send(int32_t slot, double send_time) const;
    void build_client_packet(int32_t slot, double send_time);
    static void build_client_packet_job(void* argument);
    void write_snapshot_header(const wire::Peer& peer, wire::BitStream& body) const;
    [[nodiscard]] double send_interval(const wire::Peer& peer) const;

    // session_join.cpp: the join on both sides, the mission announcement.
    void handle_join_request(int32_t slot, const JoinRequest& request);
    void process_pending_joins();
    void forget_former_senders();
    void admit_or_refuse(int32_t slot, const JoinRequest& request);
    void refuse_join(int32_t slot, int32_t code, const char* text_key);
    void handle_mission_ready(int32_t slot, const MissionDescription& ready);
    void send_full_state(int32_t slot);
    // A networked campaign's joining player: the clock, the players, the
    // parties with their stacks, the map events, the attachments.
    void send_campaign_full_state(int32_t slot);
    [[nodiscard]] bool is_campaign_server() const;
    void handle_join_reply(const JoinReply& reply);
    void handle_mission_info(const MissionDescription& mission);
    void load_announced_mission();
    void end_connection(int32_t status);
    [[nodiscard]] MissionDescription describe_site(MissionDescription mission) const;

    // session_scene_download.cpp: the scene-object download on both sides.
    void answer_scene_download_request(int32_t slot, int32_t site_id, int32_t chunk);
    void queue_download_requests(double now);
    void take_scene_chunk(const SceneChunkAnswer& answer);
    void finish_scene_download();
    // The fast download: the fetch from the server's address starts with
    // the download, and its end is taken once a frame.
    void start_scene_fetch();
    void take_scene_fetch();
    // The announced mission's site is in place: the mission starts and the
    // server hears that the client is ready.
    void ready_announced_mission();

    // session_search.cpp: the searching client's tick and send.
    void search_tick(bool apply);
    void search_send();
    [[nodiscard]] bool build_search_packet(int32_t slot, double now);

    // session_client.cpp: tick, packets from the server, send.
    void client_tick(bool apply);
    void client_send();
    [[nodiscard]] bool build_server_packet(int32_t slot, double now);
    void give_up_connection();
    void reset_removed_peers();

    // replication_writer.cpp / replication_reader.cpp.
    void write_replicated_state(int32_t slot, wire::BitStream& body, wire::PacketRecord& record);
    // Asks the caches for the view columns the slot's next packet build
    // marks and ranks; changes nothing.
    void prefetch_replication_views(int32_t slot) const;
    // Asks the caches, a build earlier still, for what
    // prefetch_replication_views reads to find those columns; changes nothing.
    void prefetch_replication_marks(int32_t slot) const;
    // Asks the caches, a build earlier again, for the slot's views and kept
    // acknowledgements themselves, where prefetch_replication_marks finds
    // its lists; changes nothing.
    void prefetch_replication_slot(int32_t slot) const;
    [[nodiscard]] bool read_replicated_state(wire::BitStream& stream, uint32_t packet_number, bool apply);
    void reapply_stale_agent_values(uint32_t packet_number, double now);

    [[nodiscard]] EventContext event_context(int32_t peer_version) const;
    [[nodiscard]] uint32_t server_counter_of(const wire::Peer& peer) const
    {
        return m_table.sequence_counter + peer.sequence_offset;
    }

    SessionSettings m_settings;
    SessionMissionSide m_mission_side;
    std::recursive_mutex m_lock;
    std::mutex m_drop_lock;  // the drop list, appended to by parallel packet builds

    std::unique_ptr<platform::DatagramSocket> m_socket;
    wire::PacketSocket m_packet_socket;
    wire::PeerTable m_table;
    std::vector<SlotRuntime> m_slots;

    std::unique_ptr<platform::Thread> m_thread;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_thread_running{false};
    std::atomic<int32_t> m_status{0};  // set when a client's connection ended, shown by the main thread
    std::atomic<int32_t> m_last_status{0};
    std::atomic<int32_t> m_joined_server_version{0};  // read by the mission on the main thread
    int32_t m_connection_stage = 0;                   // 0 idle, 7 connecting
    bool m_started = false;

    std::deque<ShownChatLine> m_shown_chat;
    HandledScriptMessage m_last_script_message;
    int32_t m_script_messages_handled = 0;
    std::deque<int32_t> m_applied_types;
    std::vector<ServerListEntry> m_server_list;

    // Work lists.
    std::vector<int32_t> m_kick_list;
    std::vector<int32_t> m_drop_list;

    // Server.
    MissionDescription m_current_mission;
    MissionDescription m_pending_mission;
    bool m_mission_pending = false;
    std::optional<uint32_t> m_rolled_seed;  // roll_next_mission_seed's, for the next announcement
    ServerPasswords m_passwords;
    BanList m_bans;
    NameRecord m_names;
    PasswordAttempts m_password_attempts;
    int32_t m_served_site = -1;  // the site whose scene-object file m_served_bytes holds
    bool m_served_exists = false;
    std::string m_served_bytes;
    OutgoingRows m_outgoing;
    std::vector<AgentSnapshot> m_agents;  // this frame's, read by the packet builds
    AgentPlaces m_agent_places;           // the same agents' places, for every build's distance factors
    double m_send_time = 0.0;
    int32_t m_packets_built = 0;
    int32_t m_pooled_sends = 0;
    double m_last_bandwidth_time = -1.0;

    // Client.
    ClientConnect m_connect;
    bool m_kicked = false;
    int32_t m_disconnect_reason = 0;
    MissionDescription m_announced;  // the pending mission of the client
    bool m_announced_loaded = false;
    MissionOptions m_mission_options;
    std::array<bool, 5> m_mission_options_2{};
    ServerOffers m_server_offers;
    std::array<TeamRecord, 4> m_team_records{};
    SceneDownload m_download;
    SceneFileFetch m_scene_fetch;
    int32_t m_downloaded_site = -1;  // the site slot the last download loaded, -1 none
    SnapshotValues m_snapshot;
    ControlState m_last_sent_control;
    double m_last_build_time = -1.0;
    double m_server_packet_time = -1.0;
    std::array<std::vector<IncomingEntry>, kReplicationRowCount> m_incoming;
    std::vector<int32_t> m_incoming_touched;  // agent entries the packet being read carried
};

}  // namespace zyn::network
