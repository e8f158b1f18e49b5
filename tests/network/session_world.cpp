/*
 * Runs a game server and its clients inside one test process and steps them frame by frame.
 * start_server must come before add_client, which reads the address the server got; frame then
 * runs the server, the clients that are not silent, and last the network clock. The transport
 * picks the sockets and whether the sessions use network threads, so the peer tables are read
 * under each session's lock. The fixtures fill global tables or the message log when built and
 * empty them when destroyed, so they must outlive the code that uses them.
 */
#include "network/session_world.h"

#include <algorithm>
#include <mutex>

#include "core/context/script_registers.h"
#include "core/files/text_file_reader.h"
#include "platform/clock/clock.h"
#include "platform/net/udp_socket.h"
#include "scene/sites/site_table.h"
#include "script/interpreter/opcodes.h"
#include "script/records/mission_template.h"
#include "support/test_statements.h"
#include "core/text/language_table.h"
#include "ui/manager/ui_manager.h"
#include "wire/packets/network_clock.h"

namespace zyn::network {
namespace {

// The order of the records gives the site numbers: the meadow is FixtureSites::kFirstSite (0), the
// ford kSecondSite (1).
constexpr const char* kScenes =
    "2\n"
    "scn_meadow Meadow 256 mesh_meadow bo_meadow 0 0 200 200 -1 0x0000000030000500000d2348000000000000000000000000\n"
    " 0\n 0\n outer_terrain_plain\n"
    "scn_ford Ford 256 mesh_ford bo_ford 0 0 300 300 -0.5 0x00000000300005000004b1f2000000000000000000000000\n"
    " 0\n 0\n outer_terrain_plain\n";

constexpr double kFrameSeconds = 1.0 / 30.0;
constexpr uint32_t kUdpFramePauseMs = 1;
constexpr uint32_t kFirstClientIpv4 = 0x0A000010;

// A client's socket with a cable the test can pull: then what it sends is
// lost on the way and nothing reaches it.
class CableSocket final : public platform::DatagramSocket {
public:
    CableSocket(std::unique_ptr<platform::DatagramSocket> inner, std::shared_ptr<std::atomic<bool>> cut)
        : m_inner(std::move(inner)), m_cut(std::move(cut))
    {
    }
    platform::NetStatus send_to(const platform::NetAddress& to, const void* bytes, int32_t byte_count) override
    {
        // A cut cable still reports ok, so the sender sees a lost datagram and not a failed send.
        return m_cut->load() ? platform::NetStatus::ok : m_inner->send_to(to, bytes, byte_count);
    }
    platform::ReceivedDatagram receive_from(void* buffer, int32_t capacity) override
    {
        return m_cut->load() ? platform::ReceivedDatagram{} : m_inner->receive_from(buffer, capacity);
    }
    platform::NetAddress local_address() const override { return m_inner->local_address(); }

private:
    std::unique_ptr<platform::DatagramSocket> m_inner;
    // Atomic and shared with WorldClient::cable_cut: the test sets it while a network thread may
    // be using the socket.
    std::shared_ptr<std::atomic<bool>> m_cut;
};

}  // namespace

std::vector<ReplicatedAgentValue> agent_values(const SessionMissionSide& side, int32_t agent, int32_t field)
{
    std::vector<ReplicatedAgentValue> values;
    // In an agent_field entry, player holds the agent's id and value the field's number; the
    // payload is in agent_value.
    for (const Told& told : side.told())
        if (told.kind == Told::Kind::agent_field && told.player == agent && told.value == field)
            values.push_back(told.agent_value);
    return values;
}

bool was_told_status(const SessionMissionSide& side, int32_t status)
{
    const std::vector<Told> all = side.told();
    return std::any_of(all.begin(), all.end(),
                       [status](const Told& t) { return t.kind == Told::Kind::ended && t.value == status; });
}

std::vector<int32_t> server_event_types(const SessionMissionSide& side)
{
    std::vector<int32_t> types;
    for (const Told& told : side.told())
        if (told.kind == Told::Kind::server_event)
            types.push_back(told.value);
    return types;
}

// The old queue setting is read in the initializer, before the body turns the queue on; the
// destructor needs it to put the setting back.
ShownMessages::ShownMessages() : m_was_enabled(ui::ui_manager().message_queue_enabled())
{
    ui::ui_manager().set_message_queue_enabled(true);
    ui::ui_manager().message_log.clear();
}

ShownMessages::~ShownMessages()
{
    ui::ui_manager().message_log.clear();
    ui::ui_manager().set_message_queue_enabled(m_was_enabled);
}

int32_t ShownMessages::count_of(const char* key) const
{
    // The key is resolved through the language table and searched for as a substring, so text
    // around it does not matter and a line counts once. A key whose text is empty would match
    // every line.
    const std::string text = core::localize(core::EngineString(key)).c_str();
    int32_t shown = 0;
    for (const core::EngineString& line : ui::ui_manager().get_message_log())
        shown += std::string(line.c_str()).find(text) != std::string::npos ? 1 : 0;
    return shown;
}

FixtureSites::FixtureSites()
{
    const std::string path = m_home.write_file("scenes.txt", kScenes);
    core::TextFileReader reader;
    if (reader.open(core::EngineString(path.c_str())))
        scene::read_sites(reader);
}

FixtureSites::~FixtureSites() { scene::clear_sites(); }

void WorldClient::cut_cable()
{
    // Stops frame() from running this session; the flag below stops its socket, which a network
    // thread could otherwise go on using.
    silent = true;
    cable_cut->store(true);
}

int32_t WorldClient::local_slot()
{
    std::lock_guard<std::recursive_mutex> hold(session->lock());
    return session->peers().local_player_index;
}

bool WorldClient::has_joined()
{
    std::lock_guard<std::recursive_mutex> hold(session->lock());
    const wire::PeerTable& peers = session->peers();
    // The slot is checked before peer_at uses it, and slot 0 never counts as joined. This is the
    // client's own view; the server may mark the same player joined some frames later.
    return peers.is_valid_slot(peers.local_player_index) && peers.local_player_index > 0 &&
           peers.peer_at(peers.local_player_index).joined;
}

SessionWorld::SessionWorld(WorldTransport transport, uint32_t link_seed)
    : next_client_address{kFirstClientIpv4, 0}, m_transport(transport)
{
    if (transport == WorldTransport::memory)
        m_link = std::make_unique<platform::MemoryLink>(link_seed);
}

// The goodbyes go out, but no side waits for the others' acknowledgements.
SessionWorld::~SessionWorld() { stop_sessions(); }

void SessionWorld::stop_sessions()
{
    // Sessions are stopped but not destroyed, so after an explicit call the destructor stops each
    // of them a second time.
    for (WorldClient& client : m_clients)
        if (client.session)
            client.session->stop(0.0);
    if (server)
        server->stop(0.0);
}

script::OperationResult TriggeredPlayers::run_operation(const script::Statement&, int64_t*, int32_t, bool)
{
    players.push_back(core::script_registers().trigger_params[0]);
    return script::OperationResult::kTrue;
}

DuelTemplate::DuelTemplate()
{
    core::TextFileReader reader;
    if (reader.open(
            core::EngineString(m_home.write_file("mission_templates.txt", "1\nmt_duel Duel 0 0 Duel\n0\n0\n").c_str())))
        script::read_mission_templates(reader);
}

DuelTemplate::~DuelTemplate() { script::clear_mission_templates(); }

void DuelTemplate::add_trigger(int32_t code, int64_t marker)
{
    script::Trigger trigger;
    // The event code travels in the trigger's interval field: code -5 is stored as -5.0f.
    trigger.interval = static_cast<float>(code);
    trigger.consequences = test_support::make_block({{script::kOpDisplayMessage, {marker}}});
    (void)script::get_mission_template(0).add_trigger(trigger, 0, "");
}

SessionSettings SessionWorld::settings(core::NetworkMode mode, bool break_compatibility)
{
    SessionSettings settings;
    settings.events.break_compatibility = break_compatibility;
    settings.mode = mode;
    settings.player_limit = kWorldPlayerLimit;
    settings.threaded_send = false;
    wire::ModuleRecordCounts counts;
    counts.factions = 6;
    counts.troops = 40;
    counts.item_kinds = 300;
    counts.scene_prop_kinds = 200;
    counts.sounds = 90;
    counts.skins = 2;
    counts.party_templates = 10;
    // Server and client settings both come through here with the same counts and player limit, so
    // both ends pack and read events with equal bit widths.
    settings.events.widths = wire::compute_event_bit_widths(counts, settings.player_limit, false);
    return settings;
}

MissionDescription SessionWorld::mission()
{
    MissionDescription mission;
    mission.site = FixtureSites::kFirstSite;
    mission.seed = 12345;
    mission.mission_template = 3;
    mission.factions = {1, 2};
    mission.mission_text = "Battle on the meadow";
    return mission;
}

JoinProfile SessionWorld::profile(const char* name)
{
    JoinProfile profile;
    profile.name = name;
    profile.skin = 1;
    profile.banner = 7;
    profile.face_keys = {0x1111, 0x2222, 0x3333, 0x4444};
    return profile;
}

std::unique_ptr<platform::DatagramSocket> SessionWorld::open_socket(const platform::NetAddress& address)
{
    if (m_transport == WorldTransport::memory)
        return m_link->open(address);
    // Over UDP the requested address is ignored: port 0 lets the system choose a free port, which
    // local_address() then tells.
    return platform::UdpSocket::open(platform::NetAddress{platform::kLoopbackIpv4, 0});
}

void SessionWorld::start_server(const SessionSettings& server_settings, mission::Mission* own_mission,
                                const MissionDescription& description)
{
    server = std::make_unique<NetworkSession>(server_settings, own_mission != nullptr ? own_mission : &server_mission);
    // Seeding comes before the session starts, so random_seed has to be set before start_server to
    // have any effect on the server.
    if (random_seed != 0)
        server->peers().seed_random(random_seed);
    const SessionThreads threads = m_transport == WorldTransport::udp ? SessionThreads::network : SessionThreads::none;
    auto tap = std::make_unique<wire::TappedSocket>(open_socket(platform::NetAddress{0x0A000001, 7240}));
    // The raw pointer is taken before the socket moves into the session, which owns it from then
    // on; server_tap is good only as long as that socket lives.
    server_tap = tap.get();
    (void)server->start_server(std::move(tap), profile("Host"), description, threads);
}

int32_t SessionWorld::add_client(const char* name, const core::EngineString& password,
                                 const SessionSettings& client_settings, uint64_t player_id,
                                 mission::Mission* own_mission)
{
    WorldClient client;
    client.session = std::make_unique<NetworkSession>(client_settings, own_mission);
    // m_clients does not hold the new client yet, so its size is the new index: with random_seed
    // 100 the server uses 100, client 0 uses 101 and client 1 uses 102.
    if (random_seed != 0)
        client.session->peers().seed_random(random_seed + 1 + static_cast<uint32_t>(m_clients.size()));
    ClientConnect connect;
    connect.server = server->local_address();
    if (m_transport == WorldTransport::udp)
        connect.server.ipv4 = platform::kLoopbackIpv4;
    connect.profile = profile(name);
    connect.password = password;
    // A player id of 0 asks for a distinct default by index: client 0 gets 0x1000000, client 2
    // gets that plus 1954.
    connect.player_id = player_id != 0 ? player_id : 0x1000000ull + m_clients.size() * 977;
    const SessionThreads threads = m_transport == WorldTransport::udp ? SessionThreads::network : SessionThreads::none;
    std::unique_ptr<platform::DatagramSocket> socket = open_socket(next_client_address);
    // The socket shares the client's flag through the shared_ptr, so cut_cable still reaches it
    // after the client is moved into the vector.
    if (socket)
        socket = std::make_unique<CableSocket>(std::move(socket), client.cable_cut);
    (void)client.session->start_client(std::move(socket), connect, threads);
    ++next_client_address.ipv4;
    // This may reallocate the vector, so a WorldClient reference obtained earlier must not be kept
    // across add_client; indices stay good.
    m_clients.push_back(std::move(client));
    return static_cast<int32_t>(m_clients.size()) - 1;
}

void SessionWorld::frame()
{
    if (server)
        server->run_frame();
    for (WorldClient& client : m_clients)
        if (!client.silent && client.session)
            client.session->run_frame();
    // The clock moves by a fixed step after all sessions have run, whatever real time has passed.
    wire::advance_network_clock(kFrameSeconds);
    // Gives the network threads real time to carry datagrams between frames.
    if (m_transport == WorldTransport::udp)
        platform::sleep_milliseconds(kUdpFramePauseMs);
}

bool SessionWorld::run_until(const std::function<bool()>& condition, int32_t max_frames)
{
    // The condition is tested before each frame, so one that already holds costs no frame. The
    // default 300 frames are 10 seconds of network clock.
    for (int32_t i = 0; i < max_frames; ++i) {
        if (condition())
            return true;
        frame();
    }
    // One more test, for a condition that the last frame made true.
    return condition();
}

mission::Agent& SessionWorld::place_agent(int32_t id, const core::Vec3& position, const core::Vec3& facing)
{
    (void)server_mission.agent_pool.allocate_at(id);
    mission::Agent& agent = server_mission.get_agent(id);
    // The reset comes before the assignments, which it could otherwise undo.
    agent.reset();
    agent.kind = mission::kAgentHuman;
    agent.status = mission::kAgentAlive;
    agent.position = core::Vec4{position.x, position.y, position.z, 0.0f};
    agent.facing = core::Vec4{facing.x, facing.y, facing.z, 0.0f};
    return agent;
}

int32_t SessionWorld::server_slot_of(int32_t client_index)
{
    const platform::NetAddress address = client(client_index).session->local_address();
    std::lock_guard<std::recursive_mutex> hold(server->lock());
    const wire::PeerTable& peers = server->peers();
    for (int32_t slot = 1; slot < peers.slot_count(); ++slot) {
        const wire::Peer& peer = peers.peer_at(slot);
        if (!peer.in_use())
            continue;
        // UDP clients all sit on the loopback address, so the port alone tells them apart; on the
        // memory link the address must match too.
        if (peer.address.port == address.port &&
            (m_transport == WorldTransport::udp || peer.address.ipv4 == address.ipv4))
            return slot;
    }
    return -1;
}

}  // namespace zyn::network
