/*
 * Looks up the session and the mission anew at each call and keeps neither pointer, so a replaced
 * session is seen at once.
 */
#include "network/program_network_game.h"

#include "mission/mission.h"
#include "network/network_manager.h"

namespace zyn::network {

ProgramMissionNetwork& program_mission_network()
{
    static ProgramMissionNetwork network;
    return network;
}

NetworkSession* ProgramMissionNetwork::session() const { return network_manager().session(); }
mission::Mission* ProgramMissionNetwork::target_mission() const { return zyn::mission::mission(); }

}  // namespace zyn::network
