// Objects that join a running mission on a decision of the mission itself
// (a spent missile lying where it landed): added under a new id, timed when
// given a lifetime, and announced to the peers by a server.

#include "core/context/game_context.h"
#include "mission/mission.h"
#include "mission/mission_network.h"
#include "mission/mission_object.h"

namespace zyn::mission {

int32_t Mission::spawn_mission_object(int32_t type, int32_t kind, int32_t value, const core::Position& frame,
                                      int32_t agent, float lifetime)
{
    const int32_t id = add_mission_object(type, kind, value, frame, agent, -1);
    if (id < 0)
        return id;
    if (lifetime > 0.0f)
        get_mission_object(id).set_lifetime(lifetime);
    if (core::game_context().is_server()) {
        MissionEvent event;
        event.kind = MissionEventKind::object_spawned;
        event.object = id;
        event.agent = agent;
        mission_network().send_event(event);
    }
    return id;
}

}  // namespace zyn::mission
