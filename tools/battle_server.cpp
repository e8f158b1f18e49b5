#include "battle_server.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "battle_armies.h"
#include "battle_pitched.h"
#include "battle_program.h"
#include "core/context/game_context.h"
#include "core/random/crt_random.h"
#include "core/seam.h"
#include "mission/agent/agent.h"
#include "mission/mission.h"
#include "mission/mission_network.h"
#include "network/network_session.h"
#include "network/session_mission_network.h"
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
constexpr int32_t kSides = 2;
constexpr int32_t kJoinFrames = 3000;     // frames of the sessions a client has to join
constexpr int32_t kSettleFrames = 3000;   // frames of the sessions after the battle for the last events
constexpr uint32_t kSessionPauseMs = 1;   // between frames while only the sessions run
constexpr int32_t kListedDifferences = 8;
constexpr uint64_t kFirstPlayerId = 0x5E5E0001;
constexpr float kMaxCapSeconds = 24.0f * 3600.0f;

// A place travels as a 20 m cell and an offset in it truncated to
// hundredths: a client's agent stands up to a hundredth short of the
// server's, plus the rounding of floats some hundred metres out.
constexpr float kPositionTolerance = 0.01f + 1e-4f;

struct ServerOptions {
    uint32_t seed = 1;
    float cap_seconds = kDefaultBattleCapSeconds;
};

int usage()
{
    std::fprintf(stderr, "usage: zyn_battle --server [--seed <N>] [--cap-seconds <S>]\n");
    return 2;
}

bool parse_server(int argc, char** argv, ServerOptions& options)
{
    for (int i = 2; i < argc; ++i) {
        const std::string word = argv[i];
        if (i + 1 >= argc)
            return false;
        const char* text = argv[++i];
        char* end = nullptr;
        if (word == "--seed") {
            errno = 0;
            const long long seed = std::strtoll(text, &end, 10);
            if (end == text || *end != '\0' || errno != 0 || seed < 0 || seed > UINT32_MAX)
                return false;
            options.seed = static_cast<uint32_t>(seed);
        } else if (word == "--cap-seconds") {
            options.cap_seconds = std::strtof(text, &end);
            if (end == text || *end != '\0' || !(options.cap_seconds > 0.0f && options.cap_seconds <= kMaxCapSeconds))
                return false;
        } else {
            return false;
        }
    }
    return true;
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

struct SideCount {
    int32_t men = 0;
    int32_t alive = 0;
    int32_t killed = 0;
    int32_t wounded = 0;
};

std::array<SideCount, kSides> count_sides(const Mission& m)
{
    std::array<SideCount, kSides> sides{};
    for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use(); m.agent_pool.next_live_index(id)) {
        const Agent& agent = m.get_agent(id);
        if (!agent.is_human() || agent.team < 0 || agent.team >= kSides)
            continue;
        SideCount& side = sides[static_cast<size_t>(agent.team)];
        ++side.men;
        side.alive += agent.is_alive() ? 1 : 0;
        side.killed += agent.status == mission::kAgentKilled ? 1 : 0;
        side.wounded += agent.status == mission::kAgentWounded ? 1 : 0;
    }
    return sides;
}

// What the server and a client both count: who fell and who stands, of the
// men each side started with (a fallen man's body may since have left the
// mission). Who of the fallen is wounded rather than killed is each side's
// own draw.
using SideMen = std::array<int32_t, kSides>;

SideMen count_men(const Mission& m)
{
    const std::array<SideCount, kSides> sides = count_sides(m);
    return {sides[0].men, sides[1].men};
}

std::string casualties(const Mission& m, const SideMen& men)
{
    const std::array<SideCount, kSides> sides = count_sides(m);
    std::string line;
    for (int32_t team = 0; team < kSides; ++team) {
        const auto t = static_cast<size_t>(team);
        line += (team > 0 ? "; team " : "team ") + std::to_string(team) + ": " + std::to_string(men[t]) + " men, " +
                std::to_string(men[t] - sides[t].alive) + " fallen, " + std::to_string(sides[t].alive) + " alive";
    }
    return line;
}

void add_difference(std::vector<std::string>& differences, const std::string& what)
{
    differences.push_back(what);
}

// A server's missile whose end the mission decided in the battle's last
// frame has not told it yet: the next frame's missile step does that, and
// counts the frames until its slot is freed.
bool has_sent_its_end(const mission::Missile& missile)
{
    return missile.state != mission::kMissileFlying && missile.removal_countdown > 0;
}

// Every way the client's mission differs from the server's: agents by id
// (troop, team, kind, alive, rider and mount, place), missiles by id, the
// objects added in the mission by id, type and kind. An object's kind
// travels in the kind field (as wide as the module's scene prop kinds
// need): an item kind past it arrives as the largest the field carries, so
// such a kind is not compared (`narrow_kinds` counts them).
std::vector<std::string> compare(const Mission& server, const Mission& client, int32_t kind_bits, int32_t& narrow_kinds)
{
    narrow_kinds = 0;
    const int32_t largest_kind = (1 << kind_bits) - 1;
    std::vector<std::string> differences;
    for (int32_t id = server.agent_pool.first_live_index(); id < server.agent_pool.count_in_use();
         server.agent_pool.next_live_index(id)) {
        const Agent& sent = server.get_agent(id);
        if (!client.is_live_agent(id)) {
            add_difference(differences, "agent " + std::to_string(id) + " is missing");
            continue;
        }
        const Agent& got = client.get_agent(id);
        if (got.troop != sent.troop || got.team != sent.team || got.kind != sent.kind)
            add_difference(differences, "agent " + std::to_string(id) + " is another troop, team or kind");
        if (got.is_alive() != sent.is_alive())
            add_difference(differences, "agent " + std::to_string(id) + (sent.is_alive() ? " fell" : " stands"));
        if (got.rider != sent.rider || got.mount != sent.mount)
            add_difference(differences, "agent " + std::to_string(id) + " rides or carries another");
        if (std::fabs(got.position.x - sent.position.x) > kPositionTolerance ||
            std::fabs(got.position.y - sent.position.y) > kPositionTolerance ||
            std::fabs(got.position.z - sent.position.z) > kPositionTolerance) {
            char place[160];
            std::snprintf(place, sizeof place, " stands elsewhere (%.3f, %.3f, %.3f; the server's %.3f, %.3f, %.3f)",
                          static_cast<double>(got.position.x), static_cast<double>(got.position.y),
                          static_cast<double>(got.position.z), static_cast<double>(sent.position.x),
                          static_cast<double>(sent.position.y), static_cast<double>(sent.position.z));
            add_difference(differences, "agent " + std::to_string(id) + place);
        }
    }
    for (int32_t id = client.agent_pool.first_live_index(); id < client.agent_pool.count_in_use();
         client.agent_pool.next_live_index(id))
        if (!server.is_live_agent(id))
            add_difference(differences, "agent " + std::to_string(id) + " is one too many");
    for (int32_t id = server.missile_pool.first_live_index(); id < server.missile_pool.count_in_use();
         server.missile_pool.next_live_index(id)) {
        const mission::Missile& missile = const_cast<Mission&>(server).get_missile(id);
        // A missile whose end was sent and whose slot waits to be freed is gone on clients.
        if (!has_sent_its_end(missile) && !client.is_live_missile(id))
            add_difference(differences, "missile " + std::to_string(id) + " is missing");
    }
    for (int32_t id = client.missile_pool.first_live_index(); id < client.missile_pool.count_in_use();
         client.missile_pool.next_live_index(id)) {
        const bool flying_there = server.is_live_missile(id) && !has_sent_its_end(const_cast<Mission&>(server).get_missile(id));
        if (!flying_there)
            add_difference(differences, "missile " + std::to_string(id) + " still flies");
    }
    for (int32_t id = server.mission_object_pool.first_live_index(); id < server.mission_object_pool.count_in_use();
         server.mission_object_pool.next_live_index(id)) {
        const mission::MissionObject& object = server.get_mission_object(id);
        if (!object.added_in_mission)
            continue;
        if (!client.is_live_mission_object(id))
            add_difference(differences, "object " + std::to_string(id) + " (type " + std::to_string(object.type) + ", kind " +
                                            std::to_string(object.kind) + ") is missing");
        else if (client.get_mission_object(id).type != object.type ||
                 (object.kind <= largest_kind && client.get_mission_object(id).kind != object.kind))
            add_difference(differences, "object " + std::to_string(id) + " is another kind (type " +
                                            std::to_string(client.get_mission_object(id).type) + ", kind " +
                                            std::to_string(client.get_mission_object(id).kind) + " for " +
                                            std::to_string(object.type) + ", " + std::to_string(object.kind) + ")");
        else if (object.kind > largest_kind)
            ++narrow_kinds;
    }
    return differences;
}

bool all_mirror(const Mission& server, const std::vector<std::unique_ptr<Client>>& clients, int32_t kind_bits)
{
    int32_t narrow_kinds = 0;
    for (const std::unique_ptr<Client>& client : clients)
        if (!compare(server, parked(*client), kind_bits, narrow_kinds).empty())
            return false;
    return true;
}

int32_t count_live_agents(const Mission& m)
{
    int32_t n = 0;
    for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use(); m.agent_pool.next_live_index(id))
        ++n;
    return n;
}

network::JoinProfile profile(const char* name)
{
    network::JoinProfile profile;
    profile.name = name;
    return profile;
}

bool run_server_battle(const ServerOptions& options)
{
    const InlineSkeletons one_thread;
    core::GameContext& context = core::game_context();
    const core::NetworkMode saved_mode = context.network_mode;
    mission::MissionNetwork* const saved_network = mission::mission_network_seam().current();
    Mission& m = *mission::mission();
    const int32_t template_no = script::find_mission_template_by_id(kPitchedBattleTemplate);
    const int32_t site_no = find_site_by_id(kPitchedBattleSite);

    // The server: a listen server on 127.0.0.1 whose mission is the program's.
    network::SessionSettings server_settings = network::SessionSettings::from_configuration(core::NetworkMode::hosted_server);
    server_settings.threaded_send = false;
    auto server = std::make_unique<network::NetworkSession>(server_settings, &m);
    network::MissionDescription description;
    description.site = site_no;
    description.seed = options.seed;
    description.mission_template = template_no;
    description.factions = {0, 1};
    description.mission_text = "The Sample's pitched battle";
    if (!server->start_server(platform::UdpSocket::open(platform::NetAddress{platform::kLoopbackIpv4, 0}), profile("Host"),
                              description, network::SessionThreads::network)) {
        std::fprintf(stderr, "zyn_battle: the server could not open its socket on 127.0.0.1\n");
        return false;
    }
    network::SessionMissionNetwork server_network(server.get(), &m);
    mission::set_mission_network(&server_network);
    context.network_mode = core::NetworkMode::hosted_server;

    if (template_no < 0 || site_no < 0 ||
        !start_pitched_battle(make_armies_campaign(std::vector<ArmyStack>(kServerArmy.begin(), kServerArmy.end())), 1,
                              options.seed)) {
        server->stop(0.0);
        mission::set_mission_network(saved_network);
        context.network_mode = saved_mode;
        return false;
    }
    std::printf("Server battle: %s on %s, seed %u, cap %.0f s of battle, %d clients on 127.0.0.1\n", kPitchedBattleTemplate,
                kPitchedBattleSite, options.seed, static_cast<double>(options.cap_seconds), kClients);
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
        client->mission->site = site_no;
        client->mission->teams.resize(static_cast<size_t>(server_settings.player_limit) + 1);
        for (int32_t team = 0; team < client->mission->team_count(); ++team)
            client->mission->get_team(team).reset(team);
        network::SessionSettings settings = network::SessionSettings::from_configuration(core::NetworkMode::client);
        settings.threaded_send = false;
        client->session = std::make_unique<network::NetworkSession>(settings, client->mission.get());
        client->network = std::make_unique<network::SessionMissionNetwork>(client->session.get(), client->mission.get());
        network::ClientConnect connect;
        connect.server = server->local_address();
        connect.server.ipv4 = platform::kLoopbackIpv4;
        connect.profile = profile(player_names[i]);
        connect.player_id = kFirstPlayerId + static_cast<uint64_t>(i);
        started = started && client->session->start_client(platform::UdpSocket::open(platform::NetAddress{platform::kLoopbackIpv4, 0}),
                                                           connect, network::SessionThreads::network);
        clients.push_back(std::move(client));
    }
    bool joined = false;
    for (int32_t frame = 0; started && frame < kJoinFrames && !joined; ++frame) {
        run_sessions(*server, clients);
        platform::sleep_milliseconds(kSessionPauseMs);
        joined = true;
        for (const std::unique_ptr<Client>& client : clients)
            joined = joined && client->has_joined();
    }
    for (const std::unique_ptr<Client>& client : clients)
        std::printf("%s %s\n", client->name, joined ? ("joined as player " + std::to_string(client->local_player())).c_str() : "did not join");

    // The battle, on the server; the clients apply what it tells them.
    const int64_t cap_frames = std::llround(static_cast<double>(options.cap_seconds) * kBattleFramesPerSecond);
    int64_t frames = 0;
    std::array<SideCount, kSides> sides = count_sides(m);
    while (joined && frames < cap_frames && sides[0].alive > 0 && sides[1].alive > 0) {
        m.update(kBattleFrameSeconds, true);
        run_sessions(*server, clients);
        ++frames;
        sides = count_sides(m);
    }
    const char* end = sides[0].alive == 0 && sides[1].alive == 0 ? "neither team has a live agent"
                      : sides[0].alive == 0                       ? "team 0 has no live agent"
                      : sides[1].alive == 0                       ? "team 1 has no live agent"
                                                                  : "the cap was reached";
    std::printf("Battle ended after %.2f s of battle (%lld frames): %s\n",
                static_cast<double>(frames) / kBattleFramesPerSecond, static_cast<long long>(frames), end);
    // The last events reach the clients.
    const int32_t kind_bits = server_settings.events.widths.scene_prop;
    for (int32_t frame = 0; joined && frame < kSettleFrames && !all_mirror(m, clients, kind_bits); ++frame) {
        run_sessions(*server, clients);
        platform::sleep_milliseconds(kSessionPauseMs);
    }

    bool mirrored = joined;
    std::printf("Server casualties: %s\n", casualties(m, men).c_str());
    for (const std::unique_ptr<Client>& client : clients) {
        const Mission& seen = parked(*client);
        std::printf("%s casualties: %s\n", client->name, casualties(seen, men).c_str());
        int32_t narrow_kinds = 0;
        const std::vector<std::string> differences = compare(m, seen, kind_bits, narrow_kinds);
        if (differences.empty()) {
            std::printf("%s mirrors the server: %d agents, %d missiles, %d mission objects\n", client->name,
                        count_live_agents(seen), seen.missile_pool.live_count(), seen.mission_object_pool.live_count());
            if (narrow_kinds > 0)
                std::printf("%s: %d objects' item kinds do not fit the %d-bit kind field and arrived clamped\n", client->name,
                            narrow_kinds, kind_bits);
            continue;
        }
        mirrored = false;
        std::printf("%s differs from the server in %zu ways:", client->name, differences.size());
        for (size_t i = 0; i < differences.size() && i < static_cast<size_t>(kListedDifferences); ++i)
            std::printf("%s %s", i > 0 ? ";" : "", differences[i].c_str());
        std::printf("\n");
    }

    for (std::unique_ptr<Client>& client : clients) {
        client->session->stop(0.0);
        ClientTurn turn(*client);
        mission::mission()->clear();
    }
    server->stop(0.0);
    mission::set_mission_network(saved_network);
    context.network_mode = saved_mode;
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
