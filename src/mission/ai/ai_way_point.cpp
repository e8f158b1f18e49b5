// The way point of an AI agent's decision: the planned path is checked
// (the followed agent has gone elsewhere, the agent left its face, the
// next point lies out of reach above it) and followed, or the agent walks
// straight at its move target: an agent it follows (led by its velocity,
// passed on the side when approaching) or a position.

#include <algorithm>
#include <cmath>

#include "mission/agent/agent.h"
#include "mission/ai/ai_decisions.h"
#include "mission/mission.h"
#include "resources/bodies/body.h"
#include "scene/navigation/nav_face.h"
#include "scene/scene.h"

namespace zyn::mission {

namespace {

// Turns an agent's movement intent into one point to walk to, stored in state.way_point together
// with the on_prop flag. choose_ai_way_point first lets check_path judge a valid path, then takes
// the point from the path or straight from the move target, and plans a new path last. The steps
// talk through agent.ai: request_repath raises repath and clears path_valid, which sends the same
// call to the direct point until planning succeeds. Both ways of getting a point can change
// agent.ai, so their order matters.
constexpr float kFollowMovedFactor = 0.1f;
constexpr float kFollowMovedBase = 3.0f;
constexpr float kMinArrival = 1.0f;
constexpr float kPointOutOfReach = 1.5f;
constexpr float kLeadSeconds = 0.8f;
constexpr float kCouchedPassOffset = 0.25f;
constexpr float kPassOffset = 0.4f;
// Upper-body actions of an attack to the left: the agent passes on the left.
constexpr int32_t kLeftPassActions[] = {275, 276, 285, 286};

// Only records the wish. path_valid is cleared at once because choose_ai_way_point reads it right
// after check_path, and the planning itself waits until a fallback point exists.
void request_repath(AgentAi& ai)
{
    ai.repath = 1;
    ai.path_valid = 0;
}

// Null when the move flag is off, there is no mission, or the id fails is_live_agent, so callers
// treat null as "not following". is_alive is not asked here.
Agent* followed_agent(Agent& agent)
{
    Mission* m = mission();
    if ((agent.ai.move_flags & kMoveToAgent) == 0 || !m || !m->is_live_agent(agent.ai.followed_agent))
        return nullptr;
    return &m->get_agent(agent.ai.followed_agent);
}

bool stands_on_prop(const Agent& agent)
{
    const resources::FaceBody* ground = agent.ground_face;
    const Mission* m = mission();
    if (!ground || !m || !m->scene)
        return false;
    const std::vector<std::unique_ptr<resources::Body>>& terrain = m->scene->static_bodies;
    const intptr_t owner = ground->owner;
    // owner is used as an index only after the range test, and the body found there must be the
    // very same object as the ground. Any other owner value counts as a prop.
    const bool terrain_face = owner >= 0 && owner < static_cast<intptr_t>(terrain.size()) &&
                              terrain[static_cast<size_t>(owner)].get() == ground;
    return !terrain_face;
}

void check_path(Agent& agent)
{
    AgentAi& ai = agent.ai;
    if (Agent* followed = followed_agent(agent)) {
        const float moved = distance_3d(followed->position, ai.move_target_position);
        const float away = distance_3d(agent.position, followed->position);
        // The tolerated drift grows with distance: for a followed agent 20 away it is 0.1 * 20 + 3
        // = 5. Moving further within the same navigation face does not trigger a new plan.
        if (moved > kFollowMovedFactor * away + kFollowMovedBase && followed->nav_face != ai.move_target_face) {
            ai.move_target_position = followed->position;
            ai.move_target_face = followed->nav_face;
            request_repath(ai);
            return;
        }
    }
    // An agent outside its recorded face keeps the path if that face is the path's first one, and
    // starts again from point 0. On a later face the path is given up.
    if (agent.nav_face && !agent.nav_face->contains_point(agent.position.to_vec3())) {
        if (agent.nav_face == ai.path_faces[0]) {
            ai.path_index = 0;
        } else {
            request_repath(ai);
            return;
        }
    }
    if (ai.path_index < 0 || ai.path_index >= ai.path_length)
        return;
    const core::Vec4& point = ai.path_points[static_cast<size_t>(ai.path_index)].point;
    const float m = horizontal_distance(agent.position, point);
    // Catches a point that is close in plan but too high. With an arrival distance of 0.5 the
    // limit becomes 1, so at m = 0.6 the point must lie more than 2.1 above the agent. Points
    // below never trigger this.
    if (m < std::max(ai.arrival_distance, kMinArrival) && point.z > agent.position.z + m + kPointOutOfReach)
        request_repath(ai);
}

bool passes_on_left(const Agent& agent)
{
    const int32_t action = agent.channels[kUpperChannel].action;
    return std::find(std::begin(kLeftPassActions), std::end(kLeftPassActions), action) != std::end(kLeftPassActions);
}

// Tries the followed agent, then a fixed position, then falls back on the agent's own position,
// which leaves nowhere to go. A followed agent moving at 5 per second is aimed at 4 units ahead of
// it.
core::Vec4 direct_way_point(Agent& agent)
{
    AgentAi& ai = agent.ai;
    if (Agent* followed = followed_agent(agent)) {
        core::Vec4 point = followed->position + followed->get_world_velocity().to_vec4() * kLeadSeconds;
        if ((ai.move_flags & kMoveApproaching) != 0) {
            const float offset = agent.is_couching_lance() ? kCouchedPassOffset : kPassOffset;
            const float side = passes_on_left(agent) ? -offset : offset;
            // The facing's right: (y, -x).
            point.x += agent.facing.y * side;
            // Facing (0, 1) with side 0.4 shifts the point by +0.4 in x and leaves y alone; a
            // negative side mirrors it.
            point.y -= agent.facing.x * side;
            // The target's real position is stored, not the led and shifted point, so check_path
            // later measures drift from where the target stood.
            ai.move_target_position = followed->position;
            ai.move_target_face = followed->nav_face;
        }
        return point;
    }
    if ((ai.move_flags & kMoveToPosition) != 0)
        return ai.move_target_position;
    return agent.position;
}

core::Vec4 path_way_point(Agent& agent, bool on_prop)
{
    AgentAi& ai = agent.ai;
    // Runs before the tests below because validity and index have to be read after the advance. A
    // path with no point left falls through to the direct way.
    agent.advance_path(on_prop);
    if (ai.path_valid != 0 && ai.path_index >= 0 && ai.path_index < ai.path_length)
        return ai.path_points[static_cast<size_t>(ai.path_index)].point;
    return direct_way_point(agent);
}

}  // namespace

void choose_ai_way_point(Agent& agent, AiDecisionState& state)
{
    AgentAi& ai = agent.ai;
    if (ai.path_valid != 0)
        check_path(agent);
    state.on_prop = stands_on_prop(agent);
    state.way_point = ai.path_valid != 0 ? path_way_point(agent, state.on_prop) : direct_way_point(agent);
    // Comes after the direct point, which may have just refreshed move_target_face. While both
    // faces are equal no plan is made and the request stays pending.
    if (ai.repath != 0 && agent.nav_face != ai.move_target_face) {
        ai.path_valid = agent.plan_path() ? 1 : 0;
        // Cleared even when planning fails, so a failed plan is not repeated until something asks
        // again; the direct point chosen above then stands.
        ai.repath = 0;
        if (ai.path_valid != 0)
            state.way_point = path_way_point(agent, state.on_prop);
    }
}

}  // namespace zyn::mission
