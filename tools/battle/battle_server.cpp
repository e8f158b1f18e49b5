#include "battle_server.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "battle_armies.h"
#include "battle_join.h"
#include "battle_mirror.h"
#include "battle_pitched.h"
#include "battle_program.h"
#include "config/application_settings.h"
#include "core/context/game_context.h"
#include "core/random/crt_random.h"
#include "core/seam.h"
#include "mission/agent/agent.h"
#include "mission/mission.h"
#include "mission/network/mission_network.h"
#include "network/network_manager.h"
#include "network/session/network_session.h"
#include "network/session/session_mission_network.h"
#include "platform/clock/clock.h"
#include "platform/net/net_address.h"
#include "platform/net/udp_socket.h"
#include "script/records/mission_template.h"

namespace zyn::tools {

namespace {

using mission::Agent;
using mission::Mission;

// Each side's army: 20 men.
constexpr std::array<ArmyStack, 3> kServerArmy = {{
    {"trp_sample_infantry", 12},
    {"trp_sample_archer", 6},
    {"trp_sample_cavalry", 2},
}};
constexpr int32_t kClients = 2;
constexpr int32_t kMaxOutsidePlayers = 4;
constexpr int32_t kJoinFrames = 3000;  // frames of the sessions a client of this process has to join
// Wall-clock seconds a client of another process has to join (it loads the
// module first, a program client one loading step a drawn frame) and to
// check itself and leave: a loaded machine slows those frames many times.
constexpr double kOutsideJoinSeconds = 300.0;
constexpr double kOutsideLeaveSeconds = 300.0;
// Wall-clock seconds a paced battle waits for a player of another process
// that sends nothing before it stops waiting for that player.
constexpr double kPaceStallSeconds = 60.0;
constexpr float kMaxPaceSeconds = 60.0f;
constexpr int32_t kSettleFrames = 3000;                        // frames of the sessions for the last events to arrive
constexpr int32_t kCheckFrames = 10 * kBattleFramesPerSecond;  // battle frames between two checks of the clients
constexpr uint32_t kSessionPauseMs = 1;                        // between frames while only the sessions run
constexpr int32_t kListedDifferences = 8;
constexpr uint64_t kFirstPlayerId = 0x5E5E0001;
constexpr float kMaxCapSeconds = 24.0f * 3600.0f;
constexpr long kLargestPort = 65535;

struct ServerOptions {
    uint32_t seed = 1;
    float cap_seconds = kDefaultBattleCapSeconds;
    int32_t port = 0;                   // 0: whichever the system gives
    int32_t outside_players = 0;        // clients of other processes the battle waits for
    std::string mirror_file;            // where those clients find the server's mirror lines
    std::string address = "127.0.0.1";  // the address it listens on; 0.0.0.0 every interface
    bool real_time = false;             // each battle frame takes its 1/60 s of wall-clock time at least
    // Above 0: the battle runs at most this many seconds of battle for each
    // packet the slowest player of another process has sent since it began.
    float pace_seconds = 0.0f;
};

int usage()
{
    std::fprintf(stderr, "usage: zyn_battle --server [--seed <N>] [--cap-seconds <S>] [--port <P>] "
                         "[--address <a.b.c.d>] [--players <K> --mirror-file <path> [--pace-seconds <S>]] "
                         "[--real-time]\n");
    return 2;
}

bool parse_server(int argc, char** argv, ServerOptions& options)
{
    for (int i = 2; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--real-time") {
            options.real_time = true;
            continue;
        }
        if (i + 1 >= argc)
            return false;
        const char* text = argv[++i];
        long long number = 0;
        if (word == "--seed") {
            if (!parse_whole_number(text, 0, UINT32_MAX, number))
                return false;
            options.seed = static_cast<uint32_t>(number);
        } else if (word == "--cap-seconds") {
            char* end = nullptr;
            options.cap_seconds = std::strtof(text, &end);
            if (end == text || *end != '\0' || !(options.cap_seconds > 0.0f && options.cap_seconds <= kMaxCapSeconds))
                return false;
        } else if (word == "--pace-seconds") {
            char* end = nullptr;
            options.pace_seconds = std::strtof(text, &end);
            if (end == text || *end != '\0' ||
                !(options.pace_seconds > 0.0f && options.pace_seconds <= kMaxPaceSeconds))
                return false;
        } else if (word == "--port") {
            if (!parse_whole_number(text, 0, kLargestPort, number))
                return false;
            options.port = static_cast<int32_t>(number);
        } else if (word == "--address") {
            uint32_t ipv4 = 0;
            if (!platform::parse_ipv4(text, ipv4))
                return false;
            options.address = text;
        } else if (word == "--players") {
            if (!parse_whole_number(text, 0, kMaxOutsidePlayers, number))
                return false;
            options.outside_players = static_cast<int32_t>(number);
        } else if (word == "--mirror-file") {
            options.mirror_file = text;
            if (options.mirror_file.empty())
                return false;
        } else {
            return false;
        }
    }
    // Clients of other processes check themselves against the file; only they pace the battle.
    return (options.outside_players > 0) == !options.mirror_file.empty() &&
           (options.pace_seconds == 0.0f || options.outside_players > 0);
}

// One client: its own mission, its session (which applies the server's
// events to that mission), and the mission's network.
struct Client {
    std::unique_ptr<Mission> mission = std::make_unique<Mission>();
    std::unique_ptr<network::NetworkSession> session;
    std::unique_ptr<network::SessionMissionNetwork> network;
    const char* name = "";
    // The client's own random sequence: what a client draws (a fallen man's
    // wound, a death sound) must not shift the server's draws in between,
    // or the server's battle would depend on when packets arrive.
    uint32_t random_state = 1;

    [[nodiscard]] int32_t local_player() const
    {
        std::lock_guard<std::recursive_mutex> hold(session->lock());
        return session->peers().local_player_index;
    }
    [[nodiscard]] bool has_joined() const
    {
        std::lock_guard<std::recursive_mutex> hold(session->lock());
        const wire::PeerTable& peers = session->peers();
        return peers.local_player_index > 0 && peers.is_valid_slot(peers.local_player_index) &&
               peers.peer_at(peers.local_player_index).joined;
    }
};

// While it lives the client's mission is the program's, the game a
// client's, the client's network the mission's and the client's random
// sequence the one drawn from; then the server's again.
class ClientTurn {
public:
    explicit ClientTurn(Client& client) : m_client(client), m_mode(core::game_context().network_mode)
    {
        m_held = mission::mission_holder().exchange_mission(std::move(client.mission));
        m_network = mission::mission_network_seam().current();
        mission::set_mission_network(client.network.get());
        core::game_context().network_mode = core::NetworkMode::client;
        m_random_state = core::crt_rand_state();
        core::crt_set_rand_state(client.random_state);
    }
    ~ClientTurn()
    {
        m_client.random_state = core::crt_rand_state();
        core::crt_set_rand_state(m_random_state);
        core::game_context().network_mode = m_mode;
        mission::set_mission_network(m_network);
        m_client.mission = mission::mission_holder().exchange_mission(std::move(m_held));
    }
    ClientTurn(const ClientTurn&) = delete;
    ClientTurn& operator=(const ClientTurn&) = delete;

private:
    Client& m_client;
    core::NetworkMode m_mode;
    std::unique_ptr<Mission> m_held;
    mission::MissionNetwork* m_network = nullptr;
    uint32_t m_random_state = 0;
};

// The mission of a client while it is parked (not its turn).
const Mission& parked(const Client& client) { return *client.mission; }

// One frame of every session, the server's first; each client applies what arrived on its turn.
void run_sessions(network::NetworkSession& server, std::vector<std::unique_ptr<Client>>& clients)
{
    server.run_frame();
    for (std::unique_ptr<Client>& client : clients) {
        ClientTurn turn(*client);
        client->session->run_frame();
    }
}

bool all_mirror(const Mission& server, const std::vector<std::unique_ptr<Client>>& clients, int32_t kind_bits)
{
    int32_t narrow_kinds = 0;
    for (const std::unique_ptr<Client>& client : clients)
        if (!compare(server, parked(*client), kind_bits, narrow_kinds).empty())
            return false;
    return true;
}

// A battle in real time: its frame number `frames` ends no earlier than
// frames / 60 s after the start (a performance-counter reading).
void wait_for_wall_clock(int64_t started, int64_t frames)
{
    constexpr int64_t kNanosecondsPerFrame = 1000000000LL / kBattleFramesPerSecond;
    constexpr int64_t kNanosecondsPerMillisecond = 1000000;
    const int64_t due = started + frames * kNanosecondsPerFrame;
    const int64_t now = platform::performance_counter();
    if (due > now)
        platform::sleep_milliseconds(static_cast<uint32_t>((due - now) / kNanosecondsPerMillisecond));
}

// Wall-clock seconds since a performance-counter reading.
double seconds_since(int64_t started)
{
    return static_cast<double>(platform::performance_counter() - started) /
           static_cast<double>(platform::performance_frequency());
}

// A player of another process that paces the battle: its slot, the
// allocation that gave the slot to it, and the sequence of the last packet
// it had sent when the battle began.
struct PacedPlayer {
    int32_t slot = 0;
    uint64_t allocation_serial = 0;
    uint32_t first_sequence = 0;
};

// The players of other processes in the game when the battle begins.
std::vector<PacedPlayer> paced_players(network::NetworkSession& server,
                                       const std::vector<std::unique_ptr<Client>>& clients)
{
    std::vector<int32_t> own_slots;
    for (const std::unique_ptr<Client>& client : clients)
        own_slots.push_back(client->local_player());
    std::lock_guard<std::recursive_mutex> hold(server.lock());
    const wire::PeerTable& peers = server.peers();
    std::vector<PacedPlayer> players;
    for (int32_t slot = 0; slot < peers.slot_count(); ++slot) {
        const wire::Peer& peer = peers.peer_at(slot);
        if (slot == peers.local_player_index || peer.state != wire::PeerState::connected || !peer.joined ||
            std::find(own_slots.begin(), own_slots.end(), slot) != own_slots.end())
            continue;
        players.push_back({slot, peer.allocation_serial, peer.last_received_sequence});
    }
    return players;
}

// The fewest packets a paced player still in the game has sent since the
// battle began; the players who left drop out. -1 when none is left.
int64_t fewest_paced_packets(network::NetworkSession& server, std::vector<PacedPlayer>& players)
{
    std::lock_guard<std::recursive_mutex> hold(server.lock());
    const wire::PeerTable& peers = server.peers();
    std::erase_if(players, [&peers](const PacedPlayer& player) {
        const wire::Peer& peer = peers.peer_at(player.slot);
        return peer.state != wire::PeerState::connected || !peer.joined ||
               peer.allocation_serial != player.allocation_serial;
    });
    int64_t fewest = -1;
    for (const PacedPlayer& player : players) {
        // The sequences are unwrapped, so the difference counts the packets sent.
        const int64_t sent = peers.peer_at(player.slot).last_received_sequence - player.first_sequence;
        fewest = fewest < 0 ? sent : std::min(fewest, sent);
    }
    return fewest;
}

// The clients of other processes that have joined the server, or are still in the game.
int32_t count_outside_players(network::NetworkSession& server, const std::vector<std::unique_ptr<Client>>& clients,
                              bool joined_only)
{
    std::lock_guard<std::recursive_mutex> hold(server.lock());
    const wire::PeerTable& peers = server.peers();
    int32_t count = 0;
    for (int32_t slot = 0; slot < peers.slot_count(); ++slot) {
        const wire::Peer& peer = peers.peer_at(slot);
        if (slot == peers.local_player_index || peer.state != wire::PeerState::connected ||
            (joined_only && !peer.joined))
            continue;
        ++count;
    }
    return count - static_cast<int32_t>(clients.size());
}

void print_differences(const char* who, const char* when, const std::vector<std::string>& differences)
{
    std::printf("%s differs from the server%s in %zu ways:", who, when, differences.size());
    for (size_t i = 0; i < differences.size() && i < static_cast<size_t>(kListedDifferences); ++i)
        std::printf("%s %s", i > 0 ? ";" : "", differences[i].c_str());
    std::printf("\n");
}

// The sessions run, the battle held, until every client of this process
// mirrors the server or the frames run out; whether they all do.
bool settle(network::NetworkSession& server, std::vector<std::unique_ptr<Client>>& clients, const Mission& m,
            int32_t kind_bits)
{
    for (int32_t frame = 0; frame < kSettleFrames; ++frame) {
        if (all_mirror(m, clients, kind_bits))
            return true;
        run_sessions(server, clients);
        platform::sleep_milliseconds(kSessionPauseMs);
    }
    return all_mirror(m, clients, kind_bits);
}

// The program's network settings the server takes while it runs: it listens
// on the address (127.0.0.1 unless told) at the port, and builds its packets
// on the main thread.
class ServerSettings {
public:
    ServerSettings(int32_t port, const std::string& address)
        : m_address(config::settings::network.sServerAddress)
        , m_port(config::settings::network.iServerPort)
        , m_threaded(config::settings::threads.bThreadedNetwork)
    {
        config::settings::network.sServerAddress = core::EngineString(address.c_str());
        config::settings::network.iServerPort = port;
        config::settings::threads.bThreadedNetwork = false;
    }
    ~ServerSettings()
    {
        config::settings::network.sServerAddress = m_address;
        config::settings::network.iServerPort = m_port;
        config::settings::threads.bThreadedNetwork = m_threaded;
    }
    ServerSettings(const ServerSettings&) = delete;
    ServerSettings& operator=(const ServerSettings&) = delete;

private:
    core::EngineString m_address;
    int32_t m_port;
    bool m_threaded;
};

// The server's battle with the clients of this process, in the steps
// run_server_battle takes them.
class ServerBattle {
public:
    explicit ServerBattle(const ServerOptions& options)
        : m_options(options)
        , m_saved_mode(core::game_context().network_mode)
        , m_mission(*mission::mission())
        , m_template_no(script::find_mission_template_by_id(kPitchedBattleTemplate))
        , m_site_no(find_site_by_id(kPitchedBattleSite))
    {
    }
    ServerBattle(const ServerBattle&) = delete;
    ServerBattle& operator=(const ServerBattle&) = delete;

    // The server: the program's own, listening on 127.0.0.1, over the program's mission.
    bool open_server()
    {
        network::MissionDescription description;
        description.site = m_site_no;
        description.seed = m_options.seed;
        description.mission_template = m_template_no;
        description.factions = {0, 1};
        description.mission_text = "The Sample's pitched battle";
        network::NetworkManager& manager = network::network_manager();
        manager.server_description().name = "The Sample's pitched battle";
        if (!manager.start_server(core::NetworkMode::hosted_server, join_profile("Host"), description)) {
            std::fprintf(stderr, "zyn_battle: the server could not open its socket on 127.0.0.1:%d\n", m_options.port);
            return false;
        }
        m_server = manager.session();
        core::game_context().network_mode = core::NetworkMode::hosted_server;
        return true;
    }

    // The pitched battle of the server's two armies on the program's mission, and the men it starts with.
    bool start_battle()
    {
        if (m_template_no < 0 || m_site_no < 0 ||
            !start_pitched_battle(make_armies_campaign(std::vector<ArmyStack>(kServerArmy.begin(), kServerArmy.end())),
                                  1, m_options.seed))
            return false;
        std::printf("Server battle: %s on %s, seed %u, cap %.0f s of battle, %d clients on 127.0.0.1\n",
                    kPitchedBattleTemplate, kPitchedBattleSite, m_options.seed,
                    static_cast<double>(m_options.cap_seconds), kClients);
        std::printf("Server listens on 127.0.0.1:%u\n", static_cast<unsigned>(m_server->local_address().port));
        std::fflush(stdout);
        m_men = count_men(m_mission);
        std::printf("Server: %s\n", casualties(m_mission, m_men).c_str());
        return true;
    }

    // The clients join the running battle: the join's full state brings them every agent.
    void join_clients()
    {
        const bool started = connect_clients();
        wait_for_joins(started);
        for (const std::unique_ptr<Client>& client : m_clients)
            std::printf("%s %s\n", client->name,
                        client->has_joined() ? ("joined as player " + std::to_string(client->local_player())).c_str()
                                             : "did not join");
        if (m_options.outside_players > 0) {
            const int32_t joined = std::max(count_outside_players(*m_server, m_clients, true), 0);
            const int32_t connected = std::max(count_outside_players(*m_server, m_clients, false), 0);
            std::printf("%d of %d players of other processes joined\n", joined, m_options.outside_players);
            if (connected > joined)
                std::printf("%d players of other processes connected but did not join\n", connected - joined);
        }
    }

    // The battle, on the server; the clients apply what it tells them, and
    // every few seconds of battle the battle waits until they mirror it.
    void fight()
    {
        m_kind_bits = m_server->settings().events.widths.scene_prop;
        const int64_t cap_frames = std::llround(static_cast<double>(m_options.cap_seconds) * kBattleFramesPerSecond);
        m_first_misses.assign(m_clients.size(), {});
        m_missed_at.assign(m_clients.size(), -1);
        std::array<SideCount, kSides> sides = count_sides(m_mission);
        std::printf("Battle starts\n");
        std::fflush(stdout);
        if (m_joined && m_options.pace_seconds > 0.0f)
            m_paced = paced_players(*m_server, m_clients);
        const int64_t started = platform::performance_counter();
        while (m_joined && m_frames < cap_frames && sides[0].alive > 0 && sides[1].alive > 0) {
            hold_for_paced_players();
            m_mission.update(kBattleFrameSeconds, true);
            run_sessions(*m_server, m_clients);
            ++m_frames;
            if (m_options.real_time)
                wait_for_wall_clock(started, m_frames);
            sides = count_sides(m_mission);
            if (m_frames % kCheckFrames == 0)
                check_clients();
        }
        const char* end = m_frames >= cap_frames && sides[0].alive > 0 && sides[1].alive > 0 ? "the cap was reached"
                                                                                             : battle_end(sides);
        std::printf("Battle ended after %.2f s of battle (%lld frames): %s\n",
                    static_cast<double>(m_frames) / kBattleFramesPerSecond, static_cast<long long>(m_frames), end);
        // The last events reach the clients.
        if (m_joined)
            settle(*m_server, m_clients, m_mission, m_kind_bits);
    }

    // Whether every client of this process joined and mirrored the server
    // at each check and at the end.
    [[nodiscard]] bool report_mirrors() const
    {
        bool mirrored = m_joined;
        std::printf("Server casualties: %s\n", casualties(m_mission, m_men).c_str());
        for (size_t i = 0; i < m_clients.size(); ++i)
            mirrored = report_client(i) && mirrored;
        return mirrored;
    }

    // The clients of other processes check themselves against the server's
    // mirror lines, then leave; whether the lines were written for them.
    bool release_outside_players()
    {
        bool written = true;
        if (!write_mirror_file(m_options.mirror_file, mirror_lines(m_mission))) {
            std::fprintf(stderr, "zyn_battle: the mirror lines could not be written to %s\n",
                         m_options.mirror_file.c_str());
            written = false;
        }
        std::fflush(stdout);
        const int64_t began = platform::performance_counter();
        while (seconds_since(began) < kOutsideLeaveSeconds && count_outside_players(*m_server, m_clients, false) > 0) {
            run_sessions(*m_server, m_clients);
            platform::sleep_milliseconds(kSessionPauseMs);
        }
        const int32_t staying = count_outside_players(*m_server, m_clients, false);
        if (staying > 0)
            std::printf("%d players of other processes stayed in the game\n", staying);
        else
            std::printf("The players of other processes left the game\n");
        return written;
    }

    // Every client's session stops and its mission is cleared, then the server's.
    void close()
    {
        for (std::unique_ptr<Client>& client : m_clients) {
            client->session->stop(0.0);
            ClientTurn turn(*client);
            mission::mission()->clear();
        }
        stop_server();
        m_mission.clear();
        m_mission.campaign = {};
    }

    void stop_server()
    {
        m_server->stop(0.0);
        core::game_context().network_mode = m_saved_mode;
    }

private:
    // Each client's mission and session, started towards the server; whether every one started.
    bool connect_clients()
    {
        const char* const names[kClients] = {"Client 1", "Client 2"};
        const char* const player_names[kClients] = {"Client_1", "Client_2"};  // names a player may take
        bool started = true;
        for (int32_t i = 0; i < kClients; ++i) {
            auto client = std::make_unique<Client>();
            client->name = names[i];
            prepare_client_mission(*client->mission, m_site_no, m_server->settings().player_limit);
            network::SessionSettings settings = network::SessionSettings::from_configuration(core::NetworkMode::client);
            settings.threaded_send = false;
            client->session = std::make_unique<network::NetworkSession>(settings, client->mission.get());
            client->network = std::make_unique<network::SessionMissionNetwork>(client->session.get(),
                                                                               client->mission.get());
            network::ClientConnect connect;
            connect.server = m_server->local_address();
            connect.server.ipv4 = platform::kLoopbackIpv4;
            connect.profile = join_profile(player_names[i]);
            connect.player_id = kFirstPlayerId + static_cast<uint64_t>(i);
            started = started && client->session->start_client(platform::UdpSocket::open(
                                                                   platform::NetAddress{platform::kLoopbackIpv4, 0}),
                                                               connect, network::SessionThreads::network);
            m_clients.push_back(std::move(client));
        }
        return started;
    }

    // The sessions run until every client of this process has joined, and
    // as many of other processes as the battle waits for, or the frames run out.
    void wait_for_joins(bool started)
    {
        const int64_t began = platform::performance_counter();
        for (int32_t frame = 0; started && !m_joined; ++frame) {
            if (m_options.outside_players > 0 ? seconds_since(began) >= kOutsideJoinSeconds : frame >= kJoinFrames)
                break;
            run_sessions(*m_server, m_clients);
            platform::sleep_milliseconds(kSessionPauseMs);
            m_joined = count_outside_players(*m_server, m_clients, true) >= m_options.outside_players;
            for (const std::unique_ptr<Client>& client : m_clients)
                m_joined = m_joined && client->has_joined();
        }
    }

    // With a pace, the battle holds before a frame that would run further
    // ahead of the packets the slowest player of another process has sent
    // than the pace allows: a program client whose frames a loaded machine
    // slows to a second each still plays the battle it is in, rather than
    // finding it over. A player that sends nothing for a minute is no
    // longer waited for.
    void hold_for_paced_players()
    {
        if (m_paced.empty())
            return;
        const double due = static_cast<double>(m_frames + 1) / kBattleFramesPerSecond;
        const double pace = m_options.pace_seconds;
        int64_t fewest = fewest_paced_packets(*m_server, m_paced);
        int64_t waiting_since = platform::performance_counter();
        while (fewest >= 0 && due > static_cast<double>(fewest) * pace) {
            if (seconds_since(waiting_since) >= kPaceStallSeconds) {
                std::printf("The battle stopped waiting for the players of other processes after %.2f s of battle\n",
                            static_cast<double>(m_frames) / kBattleFramesPerSecond);
                m_paced.clear();
                return;
            }
            run_sessions(*m_server, m_clients);
            platform::sleep_milliseconds(kSessionPauseMs);
            const int64_t now_fewest = fewest_paced_packets(*m_server, m_paced);
            if (now_fewest != fewest)
                waiting_since = platform::performance_counter();
            fewest = now_fewest;
        }
    }

    // A check of the battle: it waits until the clients mirror it, and
    // keeps the first differences of each client that did not.
    void check_clients()
    {
        ++m_checks;
        if (settle(*m_server, m_clients, m_mission, m_kind_bits))
            return;
        for (size_t i = 0; i < m_clients.size(); ++i) {
            int32_t narrow_kinds = 0;
            std::vector<std::string> differences = compare(m_mission, parked(*m_clients[i]), m_kind_bits, narrow_kinds);
            if (!differences.empty() && m_missed_at[i] < 0) {
                m_missed_at[i] = m_frames;
                m_first_misses[i] = std::move(differences);
            }
        }
    }

    // What the client counted and whether it mirrored the server at every check and at the end.
    [[nodiscard]] bool report_client(size_t i) const
    {
        const Client& client = *m_clients[i];
        const Mission& seen = parked(client);
        bool mirrored = true;
        if (m_missed_at[i] >= 0) {
            mirrored = false;
            const std::string when = " after " + std::to_string(m_missed_at[i] / kBattleFramesPerSecond) +
                                     " s of battle";
            print_differences(client.name, when.c_str(), m_first_misses[i]);
        } else if (m_joined) {
            std::printf("%s mirrored the server's agents, wielded items and teams at each of %d checks of the battle\n",
                        client.name, m_checks);
        }
        std::printf("%s casualties: %s\n", client.name, casualties(seen, m_men).c_str());
        int32_t narrow_kinds = 0;
        const std::vector<std::string> differences = compare(m_mission, seen, m_kind_bits, narrow_kinds);
        if (!differences.empty()) {
            print_differences(client.name, "", differences);
            return false;
        }
        std::printf("%s mirrors the server: %d agents, %d missiles, %d mission objects\n", client.name,
                    count_live_agents(seen), seen.missile_pool.live_count(), seen.mission_object_pool.live_count());
        if (narrow_kinds > 0)
            std::printf("%s: %d objects' item kinds do not fit the %d-bit kind field and arrived clamped\n",
                        client.name, narrow_kinds, m_kind_bits);
        return mirrored;
    }

    const ServerOptions& m_options;
    const core::NetworkMode m_saved_mode;
    Mission& m_mission;
    const int32_t m_template_no;
    const int32_t m_site_no;
    network::NetworkSession* m_server = nullptr;
    int32_t m_kind_bits = 0;
    SideMen m_men{};
    std::vector<std::unique_ptr<Client>> m_clients;
    bool m_joined = false;
    int64_t m_frames = 0;
    int32_t m_checks = 0;
    std::vector<PacedPlayer> m_paced;
    std::vector<std::vector<std::string>> m_first_misses;
    std::vector<int64_t> m_missed_at;
};

// The server listens and starts the battle, the clients join it, the battle
// is fought and each client's mirror of it reported; true when every one
// mirrored the server to the end.
bool run_server_battle(const ServerOptions& options)
{
    const InlineSkeletons one_thread;
    const ServerSettings listening(options.port, options.address);
    ServerBattle battle(options);
    if (!battle.open_server())
        return false;
    if (!battle.start_battle()) {
        battle.stop_server();
        return false;
    }
    battle.join_clients();
    battle.fight();
    bool mirrored = battle.report_mirrors();
    if (options.outside_players > 0)
        mirrored = battle.release_outside_players() && mirrored;
    battle.close();
    return mirrored;
}

}  // namespace

bool is_server_battle(int argc, char** argv) { return argc >= 2 && std::strcmp(argv[1], "--server") == 0; }

int server_battle_main(int argc, char** argv)
{
    ServerOptions options;
    if (!parse_server(argc, argv, options))
        return usage();
    return run_battle_program("Sample", [&options] { return run_server_battle(options); });
}

}  // namespace zyn::tools
