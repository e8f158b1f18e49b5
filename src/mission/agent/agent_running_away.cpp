// Running away: an agent given a point runs there; one given none runs to
// the edge of the scene it is nearest, unless enemies close by stand
// between, and leaves the battle there. Stopping sends it back to melee.

#include <cmath>

#include "mission/agent/agent.h"
#include "mission/mission.h"
#include "scene/scene.h"

namespace zyn::mission {

namespace {

constexpr int32_t kBehaviourMelee = 4;
constexpr int32_t kBehaviourRunAway = 15;
constexpr int32_t kMoveFlagRunning = 0x20;
constexpr int32_t kLookAtPosition = 1;
constexpr float kRunAwaySpeedFactor = 1.333f;
constexpr float kEdgeScorePerMetre = 0.04f;
constexpr float kEnemyNearDistance = 40.0f;   // metres; closer enemies steer the choice of edge
constexpr float kRiderDistanceFactor = 0.5f;  // an enemy rider counts as half as far
constexpr float kOwnRidingFactor = 2.0f;      // a rider counts enemies twice as far

// The point of the scene's edge the agent runs to: the edge whose score is
// highest (nearest, and on the x edges fewer enemies on that side), the
// low-y edge first on ties, then high-y, then low-x.
core::Vec3 choose_edge_point(const Mission& m, const Agent& agent)
{
    const float x = agent.position.x;
    const float y = agent.position.y;
    const float min_x = m.outer_bounds[0];
    const float min_y = m.outer_bounds[1];
    const float max_x = m.outer_bounds[2];
    const float max_y = m.outer_bounds[3];
    float enemies_low_x = 0.0f;
    float enemies_high_x = 0.0f;
    for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use();
         m.agent_pool.next_live_index(id)) {
        const Agent& other = m.get_agent(id);
        if (&other == &agent || !other.is_human() || !other.is_alive() || m.get_relation(agent, other) != -1)
            continue;
        const core::Vec3 offset = (other.position - agent.position).to_vec3();
        float d = offset.length();
        if (other.has_mount())
            d *= kRiderDistanceFactor;
        if (agent.has_mount())
            d *= kOwnRidingFactor;
        if (d > kEnemyNearDistance)
            continue;
        // An enemy on the low-x side makes that edge the worse way out.
        if (offset.x < 0.0f)
            enemies_low_x -= 1.0f;
        else
            enemies_high_x -= 1.0f;
    }
    const auto low_y = static_cast<int32_t>((max_y - y) * kEdgeScorePerMetre);
    const auto high_y = static_cast<int32_t>((y - min_y) * kEdgeScorePerMetre);
    const auto low_x = static_cast<int32_t>((max_x - x) * kEdgeScorePerMetre + enemies_low_x);
    const auto high_x = static_cast<int32_t>((x - min_x) * kEdgeScorePerMetre + enemies_high_x);
    core::Vec3 target{x, y, 0.0f};
    if (low_y >= high_y && low_y >= low_x && low_y >= high_x)
        target.y = min_y;
    else if (high_y >= low_x && high_y >= high_x)
        target.y = max_y;
    else if (low_x >= high_x)
        target.x = min_x;
    else
        target.x = max_x;
    if (m.scene)
        target.z = m.scene->ground_height_below(target);
    return target;
}

}  // namespace

void Agent::start_running_away(const core::Vec3& point)
{
    const Mission& m = *mission();
    core::Vec3 target = point;
    if (point.x == 0.0f && point.y == 0.0f && point.z == 0.0f) {
        if (m.player_agent == id() || ai.behaviour == kBehaviourRunAway)
            return;
        target = choose_edge_point(m, *this);
    }
    ai.behaviour = kBehaviourRunAway;
    leaving = 1;
    const core::Vec4 at{target.x, target.y, target.z, 0.0f};
    ai.look_target_position = at;
    move_to_position(0.0f, at);
    ai.move_flags |= kMoveFlagRunning;
    ai.look_flags = kLookAtPosition;
    local_speed[0] *= kRunAwaySpeedFactor;
    local_speed[1] *= kRunAwaySpeedFactor;
}

void Agent::stop_running_away()
{
    ai.behaviour = kBehaviourMelee;
    clear_move_target();
}

}  // namespace zyn::mission
