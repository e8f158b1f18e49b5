// Paths over the navigation mesh: planned lazily when the action layer
// needs one, copied from another agent's path when a crowd walks far (so
// that a hundred agents do not search a hundred times), and spread across
// each mesh edge by the agent's place in its formation so that a crowd
// does not walk in single file.

#include <algorithm>
#include <cmath>

#include "config/campaign_settings.h"
#include "mission/agent/agent.h"
#include "mission/ai/ai_move_flags.h"
#include "mission/mission.h"
#include "scene/navigation/ai_mesh.h"
#include "scene/scene.h"

namespace zyn::mission {

namespace {

// Paths shorter than this are always searched.
constexpr float kMinReuseDistance = 20.0f;
constexpr float kFarTargetDistance = 50.0f;
// Path statistics: far with a reused path, far without, near with, near without.
constexpr int32_t kStatFarReused = 0;
constexpr int32_t kStatFarSearched = 1;
constexpr int32_t kStatNearReused = 2;
constexpr int32_t kStatNearSearched = 3;
// Edge fractions run from 0.2 to 0.8 by the formation side.
constexpr float kEdgeFractionBase = 0.2f;
constexpr float kEdgeFractionSpan = 0.6f;
constexpr float kEdgeFractionStep = 0.09f;
constexpr float kEdgeFractionSideShift = 100.0f;
// How far a path point may lie to be taken: 16 m on a prop, else 50 m,
// counting each metre of height ten times.
constexpr float kReachOnProp = 16.0f;
constexpr float kReach = 50.0f;
constexpr float kReachHeightWeight = 10.0f;

float flat_distance(const core::Vec4& a, const core::Vec4& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

float point_distance(const core::Vec4& a, const core::Vec4& b) { return (a - b).to_vec3().length(); }

struct ReusedPath {
    const Agent* owner = nullptr;
    int32_t first = 0;
};

// The other agent's path whose point this agent can walk to straight and
// that best leads to the same target, or none.
ReusedPath find_reusable_path(const Agent& agent, const Mission& m, float e)
{
    const AgentAi& ai = agent.ai;
    const float t = 0.1f * e + 2.5f;
    const float u = 0.3f * t + 7.5f;
    const float own_to_target = flat_distance(agent.position, ai.move_target_position);
    ReusedPath best;
    float best_value = 0.0f;
    for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use();
         m.agent_pool.next_live_index(id)) {
        const Agent& w = m.get_agent(id);
        if (&w == &agent || w.has_mount() != agent.has_mount() || w.ai.path_valid == 0 || w.ai.path_length <= 0)
            continue;
        const float a = point_distance(w.ai.path_points[static_cast<size_t>(w.ai.path_length - 1)].point,
                                       ai.move_target_position);
        if (a >= t)
            continue;
        const float behind = std::max(0.0f, flat_distance(w.position, ai.move_target_position) - own_to_target);
        for (int32_t j = 0; j <= w.ai.path_length - 3; ++j) {
            const core::Vec4& p = w.ai.path_points[static_cast<size_t>(j)].point;
            const float h = point_distance(p, agent.position) + behind + 2.0f * std::fabs(agent.position.z - p.z);
            if (h >= u)
                continue;
            const float value = t - a + 2.0f * (u - h);
            if (value <= best_value)
                continue;
            const scene::NavFace* face = w.ai.path_faces[static_cast<size_t>(j)];
            if (agent.nav_face == nullptr || face == nullptr ||
                !m.ai_mesh.is_straight_path_clear(*agent.nav_face, agent.position.to_vec3(), *face, p.to_vec3()))
                continue;
            best_value = value;
            best.owner = &w;
            best.first = j;
        }
    }
    return best;
}

core::Vec4 point_on_edge(const scene::NavEdge& edge, float f)
{
    const core::Vec3 a = edge.a->position;
    const core::Vec3 p = a + (edge.b->position - a) * f;
    return core::Vec4{p.x, p.y, p.z, 0.0f};
}

}  // namespace

// The share of each mesh edge at which the agent crosses it: 0.2..0.8, set
// by its formation side so that neighbours in a line take different lines.
float ai_edge_fraction(float formation_side)
{
    const float v = kEdgeFractionStep * std::fabs(formation_side + kEdgeFractionSideShift);
    return kEdgeFractionBase + kEdgeFractionSpan * (v - std::floor(v));
}

bool Agent::plan_path()
{
    Mission& m = *mission();
    if (m.is_live_agent(ai.followed_agent))
        followed_agent_planned_position() = m.get_agent(ai.followed_agent).position;
    const float e = point_distance(position, ai.move_target_position);
    ReusedPath reused;
    if (e > kMinReuseDistance && m.agent_pool.live_count() > config::settings::battle_ai.iMinNumAgentsForNavMeshReuse)
        reused = find_reusable_path(*this, m, e);
    const bool far = e > kFarTargetDistance;
    const int32_t stat = far ? (reused.owner ? kStatFarReused : kStatFarSearched)
                             : (reused.owner ? kStatNearReused : kStatNearSearched);
    ++m.path_search_stats[static_cast<size_t>(stat)];

    const float f = ai_edge_fraction(ai.formation_offset[0]);
    if (reused.owner != nullptr) {
        const AgentAi& other = reused.owner->ai;
        int32_t n = 0;
        for (int32_t k = reused.first; k < other.path_length; ++k, ++n) {
            const AiPathPoint& from = other.path_points[static_cast<size_t>(k)];
            ai.path_faces[static_cast<size_t>(n)] = other.path_faces[static_cast<size_t>(k)];
            ai.path_points[static_cast<size_t>(n)].edge = from.edge;
            // The last point (the destination's centre) crosses no edge and stays where it is.
            ai.path_points[static_cast<size_t>(n)].point = from.edge ? point_on_edge(*from.edge, f) : from.point;
        }
        ai.path_index = 0;
        ai.path_length = n;
    } else {
        ai.path_length = 0;
        if (nav_face != nullptr && ai.move_target_face != nullptr) {
            static scene::NavPath found;  // 1024 faces and points: too large for the stack; main thread only
            const int32_t cost_class = (has_mount() || kind == kAgentHorse) ? 1 : 0;
            m.ai_mesh.find_path(const_cast<scene::NavFace&>(*nav_face),
                                const_cast<scene::NavFace&>(*ai.move_target_face), found, cost_class, f);
            for (int32_t k = 0; k < found.face_count; ++k) {
                const scene::NavPathPoint& point = found.points[static_cast<size_t>(k)];
                ai.path_faces[static_cast<size_t>(k)] = found.faces[static_cast<size_t>(k)];
                ai.path_points[static_cast<size_t>(k)] = AiPathPoint{core::Vec4{point.position.x, point.position.y,
                                                                                point.position.z, 0.0f},
                                                                     point.edge};
            }
            ai.path_length = found.face_count;
        }
        ai.path_index = 0;
        ai.no_path = ai.path_length <= 0 ? 1 : 0;
        ai.planned_face = ai.move_target_face;
    }
    return ai.path_length > 0;
}

void Agent::advance_path(bool on_prop)
{
    if (ai.path_valid == 0 || (ai.move_flags & (kMoveToPosition | kMoveToAgent)) == 0)
        return;
    const scene::NavFace* face = nav_face;
    if (ai.path_length > 0 && face == ai.path_faces[static_cast<size_t>(ai.path_length - 1)]) {
        ai.path_valid = 0;
        ai.repath = 0;
        return;
    }
    const Mission& m = *mission();
    if (face != nullptr && face->contains_point(position.to_vec3())) {
        const int32_t next = ai.path_index + 1;
        core::Vec4 goal;
        const scene::NavFace* goal_face = nullptr;
        if (next < ai.path_length) {
            goal = ai.path_points[static_cast<size_t>(next)].point;
            goal_face = ai.path_faces[static_cast<size_t>(next)];
        } else {
            goal = ai.move_target_position;
            goal_face = ai.move_target_face;
        }
        const float reach = on_prop ? kReachOnProp : kReach;
        const float how_far = point_distance(position, goal) + kReachHeightWeight * std::fabs(goal.z - position.z);
        bool adjacent = goal_face == face;
        for (int32_t i = 0; i < face->count && !adjacent; ++i)
            adjacent = face->neighbours[static_cast<size_t>(i)] == goal_face;
        if (goal_face != nullptr && (how_far < reach || adjacent) &&
            m.ai_mesh.is_straight_path_clear(*face, position.to_vec3(), *goal_face, goal.to_vec3()))
            ai.path_index = next;
    }
    if (ai.path_index >= ai.path_length) {
        ai.path_index = 0;
        ai.path_valid = 0;
        ai.repath = 0;
    }
}

}  // namespace zyn::mission
