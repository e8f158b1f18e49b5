#include "mission/network/mission_network.h"

#include "core/context/game_context.h"
#include "core/seam.h"

namespace zyn::mission {

core::Seam<MissionNetwork>& mission_network_seam()
{
    static MissionNetwork no_network;
    static core::Seam<MissionNetwork> seam("mission: network", no_network);
    return seam;
}
MissionNetwork& mission_network() { return mission_network_seam().get(); }
void set_mission_network(MissionNetwork* network) { mission_network_seam().set(network); }

// The lock taken is kept, so the one given back is the same even when the
// network's target changes meanwhile.
NetworkHandOverLock::NetworkHandOverLock()
    : m_lock(core::game_context().is_multiplayer() ? mission_network().session_peers().lock : nullptr)
{
    if (m_lock != nullptr)
        m_lock->lock();
}

NetworkHandOverLock::~NetworkHandOverLock()
{
    if (m_lock != nullptr)
        m_lock->unlock();
}

namespace {

// Made now, so all_seams() lists it before any caller reaches it.
[[maybe_unused]] const bool g_seams_made = (mission_network_seam(), true);

}  // namespace

}  // namespace zyn::mission
