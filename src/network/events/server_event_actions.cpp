/*
 * Applies two server events straight to the mission: a push added to the player's own agent, and a
 * particle burst at a given frame. Both check their numbers before changing anything, and refuse
 * logs the warning and yields the false that goes back to the caller. is_server_event_action and
 * apply_server_event_action switch over the same two types, so a new action needs a case in both.
 */
#include "network/events/server_event_actions.h"

#include <cmath>

#include "core/log/log.h"
#include "mission/agent/agent.h"
#include "mission/mission.h"
#include "mission/objects/prop_event_apply.h"
#include "network/events/event_catalogue.h"
#include "script/records/particle_system_kind.h"

namespace zyn::network {
namespace {

constexpr float kKnockBackSeconds = 0.6f;  // no other push of the agent before then

bool is_finite(const core::Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool refuse(const char* event, const char* what, int32_t value)
{
    core::log_warning("Synchronization error: %s names %s %d, which this mission does not have", event, what, value);
    return false;
}

// The server pushed the player's own agent (a hit it took).
bool apply_knockback(mission::Mission& m, const EventValues& event)
{
    const core::Vec3& push = event.vector_at(0);
    // Checked even when there is no live agent to push. A NaN let through would stay in
    // frame_impulse, since adding to NaN gives NaN.
    if (!is_finite(push))
        return refuse("a knockback", "a push of", 0);
    if (!m.is_live_agent(m.player_agent))
        return true;  // the player has no agent to push
    mission::Agent& agent = m.get_agent(m.player_agent);
    agent.frame_impulse[0] += push.x;
    agent.frame_impulse[1] += push.y;
    agent.frame_impulse[2] += push.z;
    agent.grounded = 0;
    agent.knock_back_timer.reset_delayed(kKnockBackSeconds);
    return true;
}

// A script's particle burst; its strength is the number of particles.
bool apply_particle_burst(mission::Mission& m, const EventValues& event)
{
    const int32_t kind = event.int_at(0);
    if (kind < 0 || kind >= script::particle_system_kind_count())
        return refuse("a particle burst", "particle system", kind);
    // Tested before lround, whose result for a NaN or an infinity is unspecified. Finite strengths
    // round to the nearest whole number, halves away from zero: 2.5 gives 3 particles.
    if (!mission::is_finite_frame(event.frames[0]) || !std::isfinite(event.float_at(1)))
        return refuse("a particle burst", "a frame of kind", kind);
    (void)m.spawn_particle_burst(kind, event.frames[0], static_cast<int32_t>(std::lround(event.float_at(1))));
    return true;
}

}  // namespace

bool is_server_event_action(int32_t type)
{
    switch (static_cast<ServerEvent>(type)) {
    case ServerEvent::player_knockback:
    case ServerEvent::particle_burst:
        return true;
    default:
        return false;
    }
}

bool apply_server_event_action(mission::Mission& m, const EventValues& event)
{
    switch (static_cast<ServerEvent>(event.type)) {
    case ServerEvent::player_knockback:
        return apply_knockback(m, event);
    case ServerEvent::particle_burst:
        return apply_particle_burst(m, event);
    default:
        return false;
    }
}

}  // namespace zyn::network
