// Move targets: the movement layer names where an agent goes (a point or
// another agent); setting a target only decides whether the path already
// planned still serves. Planning itself waits for the action layer
// (ai_paths.cpp).

#include <cmath>

#include "core/random/random_draws.h"
#include "mission/agent/agent.h"
#include "mission/ai/ai_move_flags.h"
#include "mission/mission.h"
#include "mission/teams/division.h"
#include "scene/navigation/ai_mesh.h"
#include "scene/scene.h"

namespace zyn::mission {

namespace {

// A path is kept while its end (or the followed agent's last planned
// place) lies this share of the agent's distance to the new target away.
constexpr float kKeepPathShare = 0.12f;
constexpr int32_t kScatterTries = 32;
constexpr float kScatterShrink = 0.9f;
constexpr float kSameTargetSquared = 1e-6f;
constexpr float kFaceHeightReach = 1.5f;
constexpr int32_t kRegionTries = 8;
constexpr float kRegionPullBase = 0.7f;
constexpr float kRegionPullSpread = 0.1f;

// Where the followed agent stood when any agent last planned a path to it:
// one position shared by every agent.
core::Vec4 g_followed_position;

}  // namespace

core::Vec4& followed_agent_planned_position() { return g_followed_position; }

namespace {

float target_distance(const core::Vec4& a, const core::Vec4& b) { return (a - b).to_vec3().length(); }

// Whether the old path still serves a new target at `target` on face
// `goal` (the same face as the agent's: no path at all); sets the path
// and repath flags accordingly.
void decide_replan(Agent& agent, const core::Vec4& target, const scene::NavFace* goal, bool agent_target)
{
    AgentAi& ai = agent.ai;
    if (goal == agent.nav_face) {
        ai.path_valid = 0;  // walk straight; the repath flag stays as it is
        return;
    }
    if (ai.path_valid == 0) {
        ai.repath = 1;
        return;
    }
    const int32_t n = ai.path_length;
    const float b = n == 0 ? 1.0f : target_distance(ai.path_points[static_cast<size_t>(n - 1)].point, target);
    const float c = n == 0 ? 0.0f : target_distance(agent.position, target);
    const bool near_end = b < kKeepPathShare * c;
    const bool followed_stayed = agent_target && target_distance(target, g_followed_position) < kKeepPathShare * c;
    if (near_end || followed_stayed || goal == ai.move_target_face) {
        ai.repath = 0;
        return;
    }
    ai.repath = 1;
    ai.path_valid = 0;
}

}  // namespace

void Agent::move_to_agent(int32_t agent_id)
{
    Agent& target = mission()->get_agent(agent_id);
    decide_replan(*this, target.position, target.nav_face, true);
    ai.followed_agent = agent_id;
    ai.move_target_position = target.position;
    ai.move_target_velocity = core::Vec4{target.smoothed_velocity[0], target.smoothed_velocity[1],
                                         target.smoothed_velocity[2], 0.0f};
    ai.no_path = 0;
    ai.move_target_face = target.nav_face;
    ai.move_flags = kMoveToAgent;
}

void Agent::set_move_target(const core::Vec4& point, const scene::NavFace* face)
{
    decide_replan(*this, point, face, false);
    ai.followed_agent = -1;
    ai.move_target_position = point;
    ai.move_target_velocity = core::Vec4{};
    ai.no_path = 0;
    ai.move_target_face = face;
    ai.move_flags = kMoveToPosition;
}

void Agent::move_to_position(float scatter, const core::Vec4& point)
{
    const Mission& owner = *mission();
    const std::array<float, 4>& bounds = owner.outer_bounds;  // min x, min y, max x, max y
    core::Vec4 candidate = point;
    for (int32_t i = 0; i < kScatterTries; ++i) {
        candidate = point;
        candidate.x += scatter * 2.0f * (core::random_unit_float() - 0.5f);
        candidate.y += scatter * 2.0f * (core::random_unit_float() - 0.5f);
        if (bounds[0] <= candidate.x && candidate.x < bounds[2] && bounds[1] <= candidate.y && candidate.y < bounds[3])
            break;
        scatter *= kScatterShrink;
    }
    if ((candidate - ai.move_target_position).to_vec3().length_squared() < kSameTargetSquared) {
        ai.move_flags = kMoveToPosition;
        return;
    }
    const core::Vec3 at = candidate.to_vec3();
    const scene::NavFace* face = ai.move_target_face;
    if (face != nullptr && face->contains_point_2d(at) && std::fabs(at.z - face->plane_height(at)) < kFaceHeightReach) {
        set_move_target(candidate, face);
        return;
    }
    scene::Scene* scene = owner.scene.get();
    scene::NavFace* found = nullptr;
    if (scene != nullptr && nav_face != nullptr)
        found = scene->search_nav_faces(at, const_cast<scene::NavFace*>(nav_face));
    if (found == nullptr && scene != nullptr)
        found = scene->find_nav_face(at);
    set_move_target(candidate, found);
}

void Agent::move_to_position_in_region(float scatter, const core::Vec4& point, const scene::NavFace* region,
                                       int32_t mode)
{
    Mission& owner = *mission();
    core::Vec4 goal = point;
    for (int32_t i = 0; i < kRegionTries; ++i) {
        move_to_position(scatter, goal);
        if (region == nullptr || ai.move_target_face == nullptr ||
            owner.ai_mesh.face_in_region(*region, *ai.move_target_face, mode))
            return;
        const core::Vec4 centre{region->centre.x, region->centre.y, region->centre.z, 0.0f};
        goal = centre + (goal - centre) * (kRegionPullBase + kRegionPullSpread * core::random_unit_float());
    }
}

void Agent::move_to_formation(float scatter, const core::Vec4& point)
{
    const Division& division = get_division_record();
    move_to_position_in_region(scatter, point, division.target_nav_face, kFormationRegionDepth);
    // Divisions stand at their target: nothing for the agent to lead.
    ai.move_target_velocity = core::Vec4{};
}

void Agent::clear_move_target()
{
    ai.move_flags = 0;
    ai.no_path = 0;
    ai.path_length = 0;
    ai.path_valid = 0;
    ai.repath = 0;
}

}  // namespace zyn::mission
