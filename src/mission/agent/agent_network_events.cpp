/*
 * Each function packs one change to an agent into a MissionEvent and hands it to the mission
 * network at once, so nothing is queued or remembered here. agent_event stamps the kind and the
 * agent's id, and the senders then fill the general fields, whose meaning depends on the kind. The
 * cell offset is the exception: it goes out as a replicated vector under the agent's id.
 */
#include "mission/agent/agent_network_events.h"

#include "mission/agent/agent.h"
#include "mission/network/mission_event_apply.h"
#include "mission/network/mission_network.h"

namespace zyn::mission {

namespace {

MissionEvent agent_event(MissionEventKind kind, const Agent& agent)
{
    MissionEvent event;
    event.kind = kind;
    event.agent = agent.id();
    return event;
}

}  // namespace

void send_agent_fall(const Agent& agent, bool with_action)
{
    MissionEvent event = agent_event(MissionEventKind::agent_fall, agent);
    event.value = with_action ? 1 : 0;
    event.except_player = agent.network_player;
    mission_network().send_event(event);
}

void send_agent_cell_step(const Agent& agent, int32_t axis, bool negative)
{
    MissionEvent event = agent_event(MissionEventKind::agent_cell_step, agent);
    event.value = axis;
    // The direction travels apart from the axis: a step of -1 along axis 1 is value 1 with flags
    // 1.
    event.flags = negative ? 1u : 0u;
    mission_network().send_event(event);
}

void set_agent_cell_offset(const Agent& agent, const core::Vec3& offset)
{
    mission_network().set_replicated_vector(agent.id(), kReplicatedCellOffset, offset);
}

void send_agent_fade(const Agent& agent)
{
    mission_network().send_event(agent_event(MissionEventKind::agent_fade, agent));
}

void send_mount_change(const Agent& rider, int32_t horse_of_rider, const Agent& horse, int32_t rider_of_horse)
{
    MissionEvent mount = agent_event(MissionEventKind::agent_mount, rider);
    mount.other_agent = horse_of_rider;
    // The cells are read from the rider when the call is made, so network_cell must be up to date
    // by then.
    mount.cells = rider.network_cell;
    mission_network().send_event(mount);
    MissionEvent carried = agent_event(MissionEventKind::horse_rider, horse);
    carried.other_agent = rider_of_horse;
    mission_network().send_event(carried);
}

void send_agent_death(const Agent& agent, int32_t killer, int32_t icon, int32_t death_action)
{
    MissionEvent event = agent_event(MissionEventKind::agent_death, agent);
    event.other_agent = killer;
    event.value = icon;
    // Action 0 counts as an action; only a negative number selects the plain form, and counter
    // still carries that number.
    event.flags = death_action >= 0 ? kDeathFormWithAction : kDeathFormPlain;
    event.counter = death_action;
    event.cells = agent.network_cell;
    mission_network().send_event(event);
}

}  // namespace zyn::mission
