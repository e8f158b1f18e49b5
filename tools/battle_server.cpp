/*
 * Runs a server and two clients in one process by stepping them in turn on the calling thread.
 * They share program-wide state: the current mission, its network, the network mode and the random
 * sequence. That state is the server's by default, and ClientTurn lends it to one client for the
 * length of a scope. The run goes from parsed options to starting the server and battle, joining,
 * a loop of one battle frame and one frame of every session, then the final comparison. Clients
 * are stopped before the server, and the program's mission is emptied last.
 */
#include "battle_server.h"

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
// The two name arrays in run_server_battle are sized by this; a larger count without more names
// there would leave null pointers in them.
constexpr int32_t kClients = 2;
constexpr int32_t kMaxOutsidePlayers = 4;
constexpr int32_t kJoinFrames = 3000;          // frames of the sessions a client of this process has to join
constexpr int32_t kOutsideJoinFrames = 120000;  // and a client of another process, which loads the module first
constexpr int32_t kOutsideLeaveFrames = 120000;  // frames for the other processes' clients to check themselves and leave
constexpr int32_t kSettleFrames = 3000;        // frames of the sessions for the last events to arrive
constexpr int32_t kCheckFrames = 10 * kBattleFramesPerSecond;  // battle frames between two checks of the clients
// With one frame a millisecond at the fastest, 3000 frames give a client of this process at least
// about 3 s to join, and 120000 frames give other processes about two minutes.
constexpr uint32_t kSessionPauseMs = 1;        // between frames while only the sessions run
constexpr int32_t kListedDifferences = 8;
// Client i takes this number plus i, so the two clients have different ids: 0x5E5E0001 and
// 0x5E5E0002.
constexpr uint64_t kFirstPlayerId = 0x5E5E0001;
constexpr float kMaxCapSeconds = 24.0f * 3600.0f;
constexpr long kLargestPort = 65535;

struct ServerOptions {
    uint32_t seed = 1;
    float cap_seconds = kDefaultBattleCapSeconds;
    int32_t port = 0;             // 0: whichever the system gives
    int32_t outside_players = 0;  // clients of other processes the battle waits for
    std::string mirror_file;      // where those clients find the server's mirror lines
};

int usage()
{
    std::fprintf(stderr, "usage: zyn_battle --server [--seed <N>] [--cap-seconds <S>] [--port <P>] "
                         "[--players <K> --mirror-file <path>]\n");
    return 2;
}

// The whole text must be one decimal number within low and high. Empty text leaves end at text,
// trailing letters as in "12x" leave end before the terminator, and a number too large for long
// long sets errno, which is why errno is cleared first.
bool parse_whole_number(const char* text, long long low, long long high, long long& value)
{
    char* end = nullptr;
    errno = 0;
    value = std::strtoll(text, &end, 10);
    return end != text && *end == '\0' && errno == 0 && value >= low && value <= high;
}

// Options come in pairs of a word and its value from argv[2] on, since argv[1] is --server itself.
// A word without a value, an unknown word or a value out of range refuses the whole line. A
// repeated option keeps its last value.
bool parse_server(int argc, char** argv, ServerOptions& options)
{
    for (int i = 2; i < argc; ++i) {
        const std::string word = argv[i];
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
            // The range test is written as a negated "inside", so a NaN, for which every
            // comparison is false, is refused along with zero, negative and too large values.
            if (end == text || *end != '\0' || !(options.cap_seconds > 0.0f && options.cap_seconds <= kMaxCapSeconds))
                return false;
        } else if (word == "--port") {
            if (!parse_whole_number(text, 0, kLargestPort, number))
                return false;
            options.port = static_cast<int32_t>(number);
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
    // Clients of other processes check themselves against the file.
    return (options.outside_players > 0) == !options.mirror_file.empty();
}

// One client: its own mission, its session (which applies the server's
// events to that mission), and the mission's network.
struct Client {
    // Declared first so that it is destroyed last: the session and the network below hold plain
    // pointers to this mission, and the network one to the session as well. During a ClientTurn
    // ownership moves to the program's holder, but the object stays where it is and those pointers
    // remain good.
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
    // An index of 0 or less counts as not joined. The slot is checked before it is read, and the
    // session's lock is held throughout so that the index and the table belong to the same moment.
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
    // The server's mission is kept in m_held while the client's is installed, so a reference to
    // the server's mission taken earlier stays good. Everything that is replaced is saved first,
    // because the destructor has to put back exactly what was there.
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
        // The client's random state is saved before the server's is put back; in the other order
        // the client would take over the server's sequence. If the server stood at A and the
        // client at B, a turn that draws leaves the client further along from B and the server
        // still at A.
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
    // Each turn ends with its loop pass, so the server's mission is current again before the next
    // client starts and when this function returns. The main loop depends on that, as it updates
    // the server's mission straight afterwards.
    server.run_frame();
    for (std::unique_ptr<Client>& client : clients) {
        ClientTurn turn(*client);
        client->session->run_frame();
    }
}

bool all_mirror(const Mission& server, const std::vector<std::unique_ptr<Client>>& clients, int32_t kind_bits)
{
    // compare has to be given this count, but only the final report uses it, so here it is
    // dropped.
    int32_t narrow_kinds = 0;
    for (const std::unique_ptr<Client>& client : clients)
        if (!compare(server, parked(*client), kind_bits, narrow_kinds).empty())
            return false;
    return true;
}

// The clients of other processes that have joined the server, or are still in the game.
int32_t count_outside_players(network::NetworkSession& server, const std::vector<std::unique_ptr<Client>>& clients, bool joined_only)
{
    std::lock_guard<std::recursive_mutex> hold(server.lock());
    const wire::PeerTable& peers = server.peers();
    int32_t count = 0;
    for (int32_t slot = 0; slot < peers.slot_count(); ++slot) {
        const wire::Peer& peer = peers.peer_at(slot);
        if (slot == peers.local_player_index || peer.state != wire::PeerState::connected || (joined_only && !peer.joined))
            continue;
        ++count;
    }
    // The clients of this process are subtracted whether or not they are connected, so the result
    // can be negative early on: with nobody joined it is 0 - 2 = -2. With both of them and one
    // outside player joined it is 3 - 2 = 1. Callers therefore check the clients of this process
    // separately or clamp the result.
    return count - static_cast<int32_t>(clients.size());
}

void print_differences(const char* who, const char* when, const std::vector<std::string>& differences)
{
    // The full number of differences is printed but only the first 8 are listed, so 11 differences
    // read "in 11 ways" followed by 8 entries. `when` is either empty or begins with its own
    // space.
    std::printf("%s differs from the server%s in %zu ways:", who, when, differences.size());
    for (size_t i = 0; i < differences.size() && i < static_cast<size_t>(kListedDifferences); ++i)
        std::printf("%s %s", i > 0 ? ";" : "", differences[i].c_str());
    std::printf("\n");
}

// The sessions run, the battle held, until every client of this process
// mirrors the server or the frames run out; whether they all do.
bool settle(network::NetworkSession& server, std::vector<std::unique_ptr<Client>>& clients, const Mission& m, int32_t kind_bits)
{
    // The comparison comes before the sessions run, so clients that already mirror the server cost
    // no frame. The one after the loop judges what the last frame brought. The battle is never
    // updated here, so the clients catch up with a state that stands still.
    for (int32_t frame = 0; frame < kSettleFrames; ++frame) {
        if (all_mirror(m, clients, kind_bits))
            return true;
        run_sessions(server, clients);
        platform::sleep_milliseconds(kSessionPauseMs);
    }
    return all_mirror(m, clients, kind_bits);
}

// The program's network settings the server takes while it runs: it listens
// on 127.0.0.1 at the port, and builds its packets on the main thread.
class ServerSettings {
public:
    // The old values are copied before they are overwritten and come back when the object dies. It
    // must be made before the server starts and outlive it, since start_server is passed neither
    // address nor port.
    explicit ServerSettings(int32_t port)
        : m_address(config::settings::network.sServerAddress),
          m_port(config::settings::network.iServerPort),
          m_threaded(config::settings::threads.bThreadedNetwork)
    {
        config::settings::network.sServerAddress = core::EngineString("127.0.0.1");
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

bool run_server_battle(const ServerOptions& options)
{
    const InlineSkeletons one_thread;
    core::GameContext& context = core::game_context();
    const core::NetworkMode saved_mode = context.network_mode;
    Mission& m = *mission::mission();
    const int32_t template_no = script::find_mission_template_by_id(kPitchedBattleTemplate);
    const int32_t site_no = find_site_by_id(kPitchedBattleSite);

    // The server: the program's own, listening on 127.0.0.1, over the program's mission.
    const ServerSettings listening(options.port);
    network::MissionDescription description;
    description.site = site_no;
    description.seed = options.seed;
    description.mission_template = template_no;
    description.factions = {0, 1};
    description.mission_text = "The Sample's pitched battle";
    network::NetworkManager& manager = network::network_manager();
    if (!manager.start_server(core::NetworkMode::hosted_server, join_profile("Host"), description)) {
        std::fprintf(stderr, "zyn_battle: the server could not open its socket on 127.0.0.1:%d\n", options.port);
        return false;
    }
    network::NetworkSession& server = *manager.session();
    const network::SessionSettings& server_settings = server.settings();
    context.network_mode = core::NetworkMode::hosted_server;
    // Every return after this point has to go through here, or the program would be left in hosted
    // server mode with its session running. The failed start above returns directly because the
    // mode has not been changed yet.
    auto stop_server = [&] {
        server.stop(0.0);
        context.network_mode = saved_mode;
    };

    if (template_no < 0 || site_no < 0 ||
        !start_pitched_battle(make_armies_campaign(std::vector<ArmyStack>(kServerArmy.begin(), kServerArmy.end())), 1,
                              options.seed)) {
        stop_server();
        return false;
    }
    std::printf("Server battle: %s on %s, seed %u, cap %.0f s of battle, %d clients on 127.0.0.1\n", kPitchedBattleTemplate,
                kPitchedBattleSite, options.seed, static_cast<double>(options.cap_seconds), kClients);
    // The port is read back from the socket, because with port 0 the system chooses it. The flush
    // lets a reader of piped output learn the port while the run is still waiting for players.
    std::printf("Server listens on 127.0.0.1:%u\n", static_cast<unsigned>(server.local_address().port));
    std::fflush(stdout);
    // The men are counted before the first battle frame. The same starting figures serve for the
    // server's casualties and for each client's, so the printed lines can be compared directly.
    const SideMen men = count_men(m);
    std::printf("Server: %s\n", casualties(m, men).c_str());

    // The clients join the running battle: the join's full state brings them every agent.
    std::vector<std::unique_ptr<Client>> clients;
    const char* const names[kClients] = {"Client 1", "Client 2"};
    const char* const player_names[kClients] = {"Client_1", "Client_2"};  // names a player may take
    bool started = true;
    for (int32_t i = 0; i < kClients; ++i) {
        auto client = std::make_unique<Client>();
        client->name = names[i];
        prepare_client_mission(*client->mission, site_no, server_settings.player_limit);
        network::SessionSettings settings = network::SessionSettings::from_configuration(core::NetworkMode::client);
        settings.threaded_send = false;
        client->session = std::make_unique<network::NetworkSession>(settings, client->mission.get());
        client->network = std::make_unique<network::SessionMissionNetwork>(client->session.get(), client->mission.get());
        network::ClientConnect connect;
        // The port comes from the server's bound socket and only the address is replaced by
        // loopback. The client's own socket asks for port 0, so each client gets a free one.
        connect.server = server.local_address();
        connect.server.ipv4 = platform::kLoopbackIpv4;
        connect.profile = join_profile(player_names[i]);
        connect.player_id = kFirstPlayerId + static_cast<uint64_t>(i);
        // After one failed start the later clients are not started, but they are still added to
        // the list. The join loop is then skipped and the report says that they did not join.
        started = started && client->session->start_client(platform::UdpSocket::open(platform::NetAddress{platform::kLoopbackIpv4, 0}),
                                                           connect, network::SessionThreads::network);
        clients.push_back(std::move(client));
    }
    bool joined = false;
    const int32_t join_frames = options.outside_players > 0 ? kOutsideJoinFrames : kJoinFrames;
    for (int32_t frame = 0; started && frame < join_frames && !joined; ++frame) {
        run_sessions(server, clients);
        platform::sleep_milliseconds(kSessionPauseMs);
        // Worked out afresh each frame: the loop ends at the first frame in which enough outside
        // players and every client of this process have joined at once.
        joined = count_outside_players(server, clients, true) >= options.outside_players;
        for (const std::unique_ptr<Client>& client : clients)
            joined = joined && client->has_joined();
    }
    for (const std::unique_ptr<Client>& client : clients)
        std::printf("%s %s\n", client->name, client->has_joined() ? ("joined as player " + std::to_string(client->local_player())).c_str() : "did not join");
    if (options.outside_players > 0)
        std::printf("%d of %d players of other processes joined\n", std::max(count_outside_players(server, clients, true), 0),
                    options.outside_players);

    // The battle, on the server; the clients apply what it tells them, and
    // every few seconds of battle the battle waits until they mirror it.
    const int32_t kind_bits = server_settings.events.widths.scene_prop;
    // The cap is turned into a whole number of battle frames, so the length of the battle depends
    // on frames fought and not on how fast they are run.
    const int64_t cap_frames = std::llround(static_cast<double>(options.cap_seconds) * kBattleFramesPerSecond);
    int64_t frames = 0;
    int32_t checks = 0;
    std::vector<std::vector<std::string>> first_misses(clients.size());
    // -1 means that the client has missed no check. Only its first miss is kept, with the
    // differences found then, since later ones may just follow from it.
    std::vector<int64_t> missed_at(clients.size(), -1);
    std::array<SideCount, kSides> sides = count_sides(m);
    while (joined && frames < cap_frames && sides[0].alive > 0 && sides[1].alive > 0) {
        m.update(kBattleFrameSeconds, true);
        run_sessions(server, clients);
        ++frames;
        sides = count_sides(m);
        if (frames % kCheckFrames != 0)
            continue;
        ++checks;
        // A miss does not stop the battle, but it does fail the run in the report below, even if
        // the client has caught up by the end.
        if (settle(server, clients, m, kind_bits))
            continue;
        for (size_t i = 0; i < clients.size(); ++i) {
            int32_t narrow_kinds = 0;
            std::vector<std::string> differences = compare(m, parked(*clients[i]), kind_bits, narrow_kinds);
            if (!differences.empty() && missed_at[i] < 0) {
                missed_at[i] = frames;
                first_misses[i] = std::move(differences);
            }
        }
    }
    // The cap is named only when both sides still have men. A side that falls on the very last
    // frame allowed is reported as beaten.
    const char* end = frames >= cap_frames && sides[0].alive > 0 && sides[1].alive > 0 ? "the cap was reached" : battle_end(sides);
    std::printf("Battle ended after %.2f s of battle (%lld frames): %s\n",
                static_cast<double>(frames) / kBattleFramesPerSecond, static_cast<long long>(frames), end);
    // The last events reach the clients.
    if (joined)
        settle(server, clients, m, kind_bits);

    // A run in which somebody failed to join can never count as mirrored. The result of the last
    // settle is not needed, because the loop below compares each client again to list its
    // differences.
    bool mirrored = joined;
    std::printf("Server casualties: %s\n", casualties(m, men).c_str());
    for (size_t i = 0; i < clients.size(); ++i) {
        const Client& client = *clients[i];
        const Mission& seen = parked(client);
        if (missed_at[i] >= 0) {
            mirrored = false;
            // Misses are recorded only at checks, which are 10 s apart, so the division is exact:
            // the first check gives 10 and the third gives 30.
            const std::string when = " after " + std::to_string(missed_at[i] / kBattleFramesPerSecond) + " s of battle";
            print_differences(client.name, when.c_str(), first_misses[i]);
        } else if (joined) {
            std::printf("%s mirrored the server's agents, wielded items and teams at each of %d checks of the battle\n",
                        client.name, checks);
        }
        std::printf("%s casualties: %s\n", client.name, casualties(seen, men).c_str());
        int32_t narrow_kinds = 0;
        const std::vector<std::string> differences = compare(m, seen, kind_bits, narrow_kinds);
        if (!differences.empty()) {
            mirrored = false;
            print_differences(client.name, "", differences);
            continue;
        }
        std::printf("%s mirrors the server: %d agents, %d missiles, %d mission objects\n", client.name,
                    count_live_agents(seen), seen.missile_pool.live_count(), seen.mission_object_pool.live_count());
        // Reached only when no differences were found, so item kinds too wide for the field are
        // reported without failing the run.
        if (narrow_kinds > 0)
            std::printf("%s: %d objects' item kinds do not fit the %d-bit kind field and arrived clamped\n", client.name,
                        narrow_kinds, kind_bits);
    }

    // The clients of other processes check themselves against the server's
    // mirror lines, then leave.
    if (options.outside_players > 0) {
        // The battle is not updated again after its loop, so the lines describe the state that the
        // outside players are left with. They are written before the wait, since those players
        // need them to check themselves and leave.
        if (!write_mirror_file(options.mirror_file, mirror_lines(m))) {
            std::fprintf(stderr, "zyn_battle: the mirror lines could not be written to %s\n", options.mirror_file.c_str());
            mirrored = false;
        }
        std::fflush(stdout);
        // Connected players are counted here, joined or not. The clients of this process must stay
        // connected until this wait is over, because the count subtracts them; that is why they
        // are stopped further down.
        for (int32_t frame = 0; frame < kOutsideLeaveFrames && count_outside_players(server, clients, false) > 0; ++frame) {
            run_sessions(server, clients);
            platform::sleep_milliseconds(kSessionPauseMs);
        }
        const int32_t staying = count_outside_players(server, clients, false);
        if (staying > 0)
            std::printf("%d players of other processes stayed in the game\n", staying);
        else
            std::printf("The players of other processes left the game\n");
    }

    for (std::unique_ptr<Client>& client : clients) {
        client->session->stop(0.0);
        // The client's mission is cleared on its own turn, so that mission::mission() is that
        // mission and the game is in client mode while it empties.
        ClientTurn turn(*client);
        mission::mission()->clear();
    }
    stop_server();
    // This mission belongs to the program and outlives the function, so its agents and campaign
    // are emptied here and not left to a destructor.
    m.clear();
    m.campaign = {};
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
