#pragma once
// A listen server and its clients in one process, each a NetworkSession with
// a mission of its own, over the in-memory link (no threads, every step driven
// by the test) or over UDP sockets on 127.0.0.1 (with the network threads).
// The server plays the world's mission, whose agents the test places and
// moves; a client plays the mission it is given, or none (the agent code
// reaches the program's one mission, so only one side of a world can play
// it). The sessions play one of two fixture sites; the test drives the
// network clock.

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "mission/mission.h"
#include "network/session/network_session.h"
#include "platform/net/memory_link.h"
#include "script/interpreter/script_host.h"
#include "support/temp_home.h"
#include "wire/link_ends.h"

namespace zyn::network {

using Told = SessionMissionSide::Told;

// What a session's mission side was handed: the values of one agent field,
// whether the connection's end with the status, the server events' types,
// each oldest first.
[[nodiscard]] std::vector<ReplicatedAgentValue> agent_values(const SessionMissionSide& side, int32_t agent,
                                                             int32_t field);
[[nodiscard]] bool was_told_status(const SessionMissionSide& side, int32_t status);
[[nodiscard]] std::vector<int32_t> server_event_types(const SessionMissionSide& side);

// The messages the program shows on screen while it lives (the queue on,
// the log empty at the start; both as they were afterwards).
class ShownMessages {
public:
    ShownMessages();
    ~ShownMessages();
    ShownMessages(const ShownMessages&) = delete;
    ShownMessages& operator=(const ShownMessages&) = delete;

    // How many lines shown hold the text of the language key.
    [[nodiscard]] int32_t count_of(const char* key) const;

private:
    bool m_was_enabled = false;
};

// The module's sites the missions are played on: two records of a scenes.txt,
// read into the site table for the test's lifetime.
class FixtureSites {
public:
    FixtureSites();
    ~FixtureSites();
    FixtureSites(const FixtureSites&) = delete;
    FixtureSites& operator=(const FixtureSites&) = delete;

    static constexpr int32_t kFirstSite = 0;
    static constexpr int32_t kSecondSite = 1;

private:
    test_support::TempHome m_home;
};

// While it lives the given mission is the program's (the one before waits
// aside), as code that asks the program's mission needs: an agent's death.
class ProgramMissionTurn {
public:
    explicit ProgramMissionTurn(mission::Mission& mission)
        : m_before(mission::mission_holder().exchange_mission(std::unique_ptr<mission::Mission>(&mission)))
    {
    }
    ~ProgramMissionTurn() { (void)mission::mission_holder().exchange_mission(std::move(m_before)).release(); }
    ProgramMissionTurn(const ProgramMissionTurn&) = delete;
    ProgramMissionTurn& operator=(const ProgramMissionTurn&) = delete;

private:
    std::unique_ptr<mission::Mission> m_before;
};

// The operations a trigger runs, as a stand-in executor: the player each
// was run for (trigger parameter 1).
class TriggeredPlayers final : public script::OperationExecutor {
public:
    script::OperationResult run_operation(const script::Statement& statement, int64_t*, int32_t, bool) override;
    std::vector<int64_t> players;
};

// The one mission template ("mt_duel") of the test's lifetime, to whose
// triggers a test adds one of an event code that shows the marker.
class DuelTemplate {
public:
    DuelTemplate();
    ~DuelTemplate();
    DuelTemplate(const DuelTemplate&) = delete;
    DuelTemplate& operator=(const DuelTemplate&) = delete;

    void add_trigger(int32_t code, int64_t marker);

private:
    test_support::TempHome m_home;
};

enum class WorldTransport : uint8_t { memory, udp };

constexpr int32_t kWorldPlayerLimit = 16;

struct WorldClient {
    std::unique_ptr<NetworkSession> session;
    bool silent = false;  // its frames are no longer run
    // Set: its socket sends nothing and hears nothing, as if its cable were
    // pulled (shared with the socket, which its network thread uses).
    std::shared_ptr<std::atomic<bool>> cable_cut = std::make_shared<std::atomic<bool>>(false);

    // The client falls silent for good: its frames stop and its cable is
    // pulled, so that over UDP its network thread cannot keep it alive either.
    void cut_cable();

    [[nodiscard]] int32_t local_slot();
    [[nodiscard]] bool has_joined();
    [[nodiscard]] const SessionMissionSide& side() const { return session->mission_side(); }
};

class SessionWorld {
public:
    explicit SessionWorld(WorldTransport transport, uint32_t link_seed = 1);
    ~SessionWorld();

    // Every session sends its goodbyes and stops (the destructor does it too):
    // a test whose missions go before the world stops it first.
    void stop_sessions();

    // The side's settings, with [Network] bBreakKaldrinCompatibility as given.
    static SessionSettings settings(core::NetworkMode mode, bool break_compatibility = false);
    static MissionDescription mission();
    static JoinProfile profile(const char* name);

    // A listen server whose host is "Host", running `description`; it plays
    // `own_mission` when given, else server_mission.
    void start_server(const SessionSettings& server_settings = settings(core::NetworkMode::hosted_server),
                      mission::Mission* own_mission = nullptr, const MissionDescription& description = mission());
    // A client joining as the name, from a new address; returns its index.
    // Its session plays `own_mission` when given, else none.
    int32_t add_client(const char* name, const core::EngineString& password = core::EngineString(),
                       const SessionSettings& client_settings = settings(core::NetworkMode::client),
                       uint64_t player_id = 0, mission::Mission* own_mission = nullptr);
    WorldClient& client(int32_t index) { return m_clients[static_cast<size_t>(index)]; }

    // One frame of every session (the server first), then the clock 1/30 s on.
    void frame();
    // Frames until the condition holds, at most max_frames; whether it held.
    bool run_until(const std::function<bool()>& condition, int32_t max_frames = 300);
    // The server's slot of a client, -1 when it has none.
    int32_t server_slot_of(int32_t client_index);

    // An alive man of server_mission under exactly that id, at the place,
    // looking along the facing, on no team.
    mission::Agent& place_agent(int32_t id, const core::Vec3& position,
                                const core::Vec3& facing = core::Vec3(0.0f, 1.0f, 0.0f));
    [[nodiscard]] const SessionMissionSide& server_side() const { return server->mission_side(); }

    // Made before the sessions, so it outlives them.
    mission::Mission server_mission;
    std::unique_ptr<NetworkSession> server;
    wire::TappedSocket* server_tap = nullptr;  // every datagram the server sent
    // Not 0: the sessions draw keys and sequence offsets from generators
    // seeded with it (the server's) and with it plus the client's number.
    uint32_t random_seed = 0;
    platform::MemoryLink* link() { return m_link.get(); }
    // The address the next client gets (the memory link's).
    platform::NetAddress next_client_address;

private:
    std::unique_ptr<platform::DatagramSocket> open_socket(const platform::NetAddress& address);

    WorldTransport m_transport;
    std::unique_ptr<platform::MemoryLink> m_link;
    std::vector<WorldClient> m_clients;
};

}  // namespace zyn::network
