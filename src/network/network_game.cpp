/*
 * Holds the game that the network talks to and supplies the default one, which only logs what it
 * hears. Callers get the current game through network_game(), and set_network_game puts another in
 * its place. In the default each call is turned into a Told and goes through remember, which keeps
 * the log bounded; told, count and forget work on the same log under the same mutex, so they may
 * be called from different threads.
 */
#include "network/network_game.h"

#include <algorithm>

#include "core/seam.h"

namespace zyn::network {

// Both are built on the first call, so code that runs during static initialisation can use the
// seam in any order. `recording` comes first because the seam is given it, and statics are
// destroyed in reverse order.
core::Seam<NetworkGame>& network_game_seam()
{
    static RecordingNetworkGame recording;
    static core::Seam<NetworkGame> seam("network: game", recording);
    return seam;
}
NetworkGame& network_game() { return network_game_seam().get(); }
void set_network_game(NetworkGame* game) { network_game_seam().set(game); }

namespace {

// Made now, so all_seams() lists it before the network starts.
[[maybe_unused]] core::Seam<NetworkGame>& g_game_seam_made = network_game_seam();

}  // namespace

namespace {

RecordingNetworkGame::Told told_of(RecordingNetworkGame::Told::Kind kind, int32_t player, int32_t value = 0)
{
    RecordingNetworkGame::Told told;
    told.kind = kind;
    told.player = player;
    told.value = value;
    return told;
}

}  // namespace

void RecordingNetworkGame::remember(Told told)
{
    std::lock_guard<std::mutex> hold(m_mutex);
    // Dropping before adding keeps the log at 256 entries: the 257th call pushes out the first.
    if (m_told.size() >= kRecordLimit) m_told.pop_front();
    m_told.push_back(std::move(told));
}

void RecordingNetworkGame::apply_client_event(int32_t player, const EventValues& event)
{
    Told told;
    told.kind = Told::Kind::client_event;
    told.player = player;
    told.value = event.type;
    told.event = event;
    remember(std::move(told));
}

void RecordingNetworkGame::send_full_state(int32_t player, const std::function<void(const wire::NetworkEvent&)>& send)
{
    // `send` is not called, so the player gets no events from this default.
    remember(told_of(Told::Kind::full_state, player));
}

void RecordingNetworkGame::player_joined(int32_t player) { remember(told_of(Told::Kind::joined, player)); }

void RecordingNetworkGame::player_left(int32_t player) { remember(told_of(Told::Kind::left, player)); }

void RecordingNetworkGame::apply_server_event(const EventValues& event)
{
    Told told;
    told.kind = Told::Kind::server_event;
    told.value = event.type;
    told.event = event;
    remember(std::move(told));
}

void RecordingNetworkGame::apply_agent_field(int32_t agent, int32_t field, const ReplicatedAgentValue& value)
{
    Told told;
    told.kind = Told::Kind::agent_field;
    told.player = agent;
    told.value = field;
    told.agent_value = value;
    remember(std::move(told));
}

// The description is not kept; the entry shows only that a start was told, with -1 as the player.
void RecordingNetworkGame::start_mission(const MissionDescription& mission) { remember(told_of(Told::Kind::started, -1)); }

void RecordingNetworkGame::connection_ended(int32_t status)
{
    Told told;
    told.kind = Told::Kind::ended;
    told.value = status;
    remember(std::move(told));
}

// Copies under the lock, so the caller can go through the result while other threads keep adding.
std::vector<RecordingNetworkGame::Told> RecordingNetworkGame::told() const
{
    std::lock_guard<std::mutex> hold(m_mutex);
    return std::vector<Told>(m_told.begin(), m_told.end());
}

int32_t RecordingNetworkGame::count(Told::Kind kind) const
{
    std::lock_guard<std::mutex> hold(m_mutex);
    // Counts what is still in the log, so entries already pushed out are missing and the result is
    // at most kRecordLimit.
    return static_cast<int32_t>(std::count_if(m_told.begin(), m_told.end(), [kind](const Told& t) { return t.kind == kind; }));
}

void RecordingNetworkGame::forget()
{
    std::lock_guard<std::mutex> hold(m_mutex);
    m_told.clear();
}

}  // namespace zyn::network
