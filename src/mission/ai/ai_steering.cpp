// Steering of an AI agent: a sideways bias that decays every decision,
// grows when a probe ahead touches a wall, a prop or another rider's horse,
// and grows while the agent is stuck; the way point turns by it. Being
// stuck (slower than 0.3 m/s while meaning to move) first re-plans the
// path, then for 60 s only steers harder, flipping sides now and then; a
// rider stuck for long on the open field dismounts.

#include <algorithm>
#include <cmath>

#include "mission/agent/agent.h"
#include "mission/ai/ai_decisions.h"
#include "mission/mission.h"
#include "mission/teams/division.h"
#include "resources/bodies/body.h"
#include "resources/bodies/body_contacts.h"
#include "scene/scene.h"

namespace zyn::mission {

namespace {

constexpr float kMountedDecay = 0.85f;
constexpr float kFootDecay = 0.88f;
constexpr float kDecaySpread = 0.1f;

// The capsule runs level, so with radius 0.25 at height 1.3 it covers only 1.05 to 1.55 above the
// agent's position; lower obstacles go unnoticed by the scene probe.
constexpr float kProbeRadius = 0.25f;
constexpr float kProbeHeight = 1.3f;
constexpr float kMountedProbeStart = 0.5f;
constexpr float kFootProbeStart = 0.3f;
constexpr float kMountedProbeMin = 2.0f;
constexpr float kFootProbeMin = 1.0f;
constexpr float kProbeMax = 5.0f;
constexpr float kMinProbeDistance = 0.1f;
// The scene bodies an agent steers around (walls, props; not the ground).
constexpr uint32_t kObstacleMask = 0x1208116;
constexpr float kSmallFaceOnMesh = 4.0f;
constexpr float kSmallFace = 8.0f;
constexpr float kFaceBiasScale = 0.03f;
constexpr float kFaceBiasCentre = 50.0f;
constexpr float kBodyBias = 0.7f;
constexpr float kHorseBias = 0.1f;
constexpr float kHorseRadius = 0.6f;

constexpr float kStuckSpeed = 0.3f;
constexpr float kMeantSpeed = 0.9f;
constexpr float kProgressLoss = 0.03f;
constexpr float kProgressGain = 0.2f;
constexpr float kDismountProgress = -0.95f;
constexpr float kStuckProgress = -0.1f;
constexpr float kStuckBiasBase = 0.3f;
constexpr float kStuckBiasSpread = 0.5f;
constexpr float kFlipChance = 0.01f;
constexpr float kStuckWindow = 60.0f;
constexpr float kFieldMargin = 5.0f;
constexpr int32_t kBehaviourDismount = 3;
constexpr int32_t kRidingOrderMount = 1;
constexpr uint32_t kTemplateNoDismount = 0x1;
constexpr float kMaxBias = 1.0f;
constexpr float kSteerThreshold = 0.03f;

bool is_riding_or_horse(const Agent& agent) { return !agent.is_human() || agent.has_mount(); }

// Closes a random part of the gap to the goal rather than jumping there: from bias 0 towards 0.7,
// a draw of 0.5 gives factor 0.75 and bias 0.525.
void move_bias_towards(float& bias, float goal)
{
    const float factor = 0.5f + 0.5f * ai_rand();
    bias += (goal - bias) * factor;
}

// Which side of the travel direction a point lies: positive to the left.
float side_of(const core::Vec3& direction, float dx, float dy) { return direction.x * dy - direction.y * dx; }

// Lays a capsule along the direction of travel and lets the first body it truly touches set the
// bias. Without a mission or scene the bias stays as it is.
void probe_scene(Agent& agent, const core::Vec3& direction, float start, float end, bool on_mesh_face)
{
    Mission* m = mission();
    if (!m || !m->scene)
        return;
    const core::Vec4 base = agent.position + core::Vec4{0.0f, 0.0f, kProbeHeight, 0.0f};
    const core::Vec4 ahead = direction.to_vec4();
    resources::CapsuleBody probe;
    probe.set_segment(kProbeRadius, base + ahead * start, base + ahead * end);
    scene::BodyList bodies;
    m->scene->collect_objects_in_rect(probe.min, probe.max, kObstacleMask, bodies);
    for (resources::Body* body : bodies) {
        resources::Contact contact;
        // The rectangle query compares boxes only, so a body it returns may still miss the
        // capsule; one contact is enough to pick a side.
        if (resources::collide_bodies(probe, *body, 1, &contact, false) == 0)
            continue;
        // Width plus depth of the body's box: a face 3 by 2 m has extent 5, which is small off the
        // navigation mesh (limit 8) but not on it (limit 4).
        const float extent = (body->max.x - body->min.x) + (body->max.y - body->min.y);
        const float small = on_mesh_face ? kSmallFaceOnMesh : kSmallFace;
        float& bias = agent.ai.steering_bias;
        if (body->type() == resources::BodyType::face && extent < small) {
            const float cx = 0.5f * (body->min.x + body->max.x) - agent.position.x;
            const float cy = 0.5f * (body->min.y + body->max.y) - agent.position.y;
            // The goal depends on the squared horizontal distance to the face's centre: 0.03 * |50
            // - 1| = 1.47 at 1 m, 0.03 * |50 - 25| = 0.75 at 5 m.
            const float size = kFaceBiasScale * std::fabs(kFaceBiasCentre - (cx * cx + cy * cy));
            // Away from the side the face's centre lies on.
            move_bias_towards(bias, side_of(direction, cx, cy) > 0.0f ? -size : size);
        } else {
            // On the mesh a body of extent 8 or more turns the agent left whatever its normal
            // says; otherwise he turns to the side the contact normal points to.
            const bool wide_on_mesh = on_mesh_face && extent >= kSmallFace;
            const bool left = side_of(direction, contact.normal.x, contact.normal.y) > 0.0f;
            move_bias_towards(bias, left || wide_on_mesh ? kBodyBias : -kBodyBias);
        }
        // One touching body per decision: a second one could pull the bias back the other way.
        return;
    }
}

// Riders give way to the horses around them, away from where those face.
void probe_horses(Agent& agent, const core::Vec3& direction, float start, float end)
{
    Mission* m = mission();
    if (!m || !agent.has_mount())
        return;
    const core::Vec4 a = agent.position + direction.to_vec4() * start;
    const core::Vec4 b = agent.position + direction.to_vec4() * end;
    AgentGridQuery query;
    // The circle sits at the probe's middle. For a probe from 0.5 to 5 a horse can matter up to
    // 2.25 + 0.85 = 3.1 from there, so a reach of `end` covers it.
    for (bool more = m->agent_grid.begin_query((a + b) * 0.5f, end, query); more;
         more = m->agent_grid.next_in_query(query)) {
        const Agent* other = query.agent();
        if (!other || other == &agent || other->is_human() || other->id() == agent.mount || !other->is_alive())
            continue;
        // The nearest point of the probe's axis.
        const core::Vec4 ab = b - a;
        // The clamp keeps the nearest point between the probe's ends, and the floor of 1e-6
        // prevents a division by zero on a probe without length.
        const float t = std::clamp((other->position - a).dot3(ab) / std::max(ab.dot3(ab), 1e-6f), 0.0f, 1.0f);
        if (horizontal_distance(a + ab * t, other->position) > kProbeRadius + kHorseRadius)
            continue;
        const bool faces_left = side_of(direction, other->facing.x, other->facing.y) > 0.0f;
        // Unlike the scene probe, this adds up over the horses: three that face left shift the
        // bias by -0.3.
        agent.ai.steering_bias += faces_left ? -kHorseBias : kHorseBias;
    }
}

// The bounds are read as least x, least y, greatest x, greatest y; a point exactly 5 from an edge
// counts as outside.
bool inside_field(const Mission& m, const core::Vec4& p)
{
    return p.x > m.outer_bounds[0] + kFieldMargin && p.x < m.outer_bounds[2] - kFieldMargin &&
           p.y > m.outer_bounds[1] + kFieldMargin && p.y < m.outer_bounds[3] - kFieldMargin;
}

// Needs a scene with a terrain grid and a place inside the field. A rider without a division may
// dismount; one whose division is ordered to mount may not.
bool may_dismount_when_stuck(const Agent& agent)
{
    const Mission* m = mission();
    if (!m || (m->template_flags & kTemplateNoDismount) != 0 || !m->scene || !m->scene->terrain_grid ||
        !inside_field(*m, agent.position))
        return false;
    const Division* division = find_ai_division(agent);
    return !division || division->riding_order != kRidingOrderMount;
}

// Keeps `progress` within -1 to 1 as a score of recent movement, updated once per decision. One
// gain of 0.2 outweighs six losses of 0.03. From 1 it takes about 37 losses in a row to fall below
// -0.1, where the stuck handling starts.
void track_progress(Agent& agent)
{
    AgentAi& ai = agent.ai;
    const float speed = length_3d(smoothed_velocity_of(agent));
    Mission* m = mission();
    const bool live_mount = agent.has_mount() && m && m->is_live_agent(agent.mount);
    float& p = ai.progress;
    if (speed < kStuckSpeed && live_mount) {
        if (ai.desired_speed > kMeantSpeed) {
            p -= kProgressLoss;
            // Reached only while the 60 s window runs: outside it, progress is put back to 1 as
            // soon as it falls below -0.1, long before -0.95.
            if (p < kDismountProgress && may_dismount_when_stuck(agent))
                ai.behaviour = kBehaviourDismount;
        } else {
            p += kProgressGain;
        }
    } else if (speed < kStuckSpeed) {
        // A slow agent without a live mount loses progress only if he is human and his stride
        // flags say he is moving; a man standing still, or a loose horse, gains.
        p += agent.is_human() && (ai.stride_flags & kStrideMoving) != 0 ? -kProgressLoss : kProgressGain;
    } else {
        p += kProgressGain;
    }
    p = std::clamp(p, -1.0f, 1.0f);
    if (p >= kStuckProgress)
        return;
    core::Timer& stuck = agent.state_timers[kTimerAi];
    // Elapsed time is negative until the delay given to reset_delayed has run out, so this branch
    // is the window after a re-plan.
    if (stuck.get_elapsed_seconds() < 0.0f) {
        float& bias = ai.steering_bias;
        // The worse the progress, the harder the push: at -0.5 with a draw of 0.5 it is 0.8 * 1.0
        // = 0.8. It keeps the sign of the bias, and a bias of 0 goes left.
        const float grow = (kStuckBiasBase - p) * (ai_rand() + kStuckBiasSpread);
        bias += bias < 0.0f ? -grow : grow;
        if (ai_rand() < kFlipChance)
            bias = -bias;
        // The bias is used as an angle in radians, so this limits the turn to about 57 degrees
        // either way.
        bias = std::clamp(bias, -kMaxBias, kMaxBias);
    } else {
        // Full progress gives the new path its own run of decisions before the agent can count as
        // stuck again.
        p = 1.0f;
        ai.repath = 1;
        ai.path_valid = 0;
        stuck.reset_delayed(kStuckWindow);
    }
}

}  // namespace

// Call it once per decision, after the way point is set and before it is used: each call decays
// the bias, moves the progress and turns the way point in place.
void steer_ai_agent(Agent& agent, AiDecisionState& state)
{
    AgentAi& ai = agent.ai;
    const bool riding = is_riding_or_horse(agent);
    // Decay comes before the probes, so what they add now acts in full. With a draw of 0.5 a rider
    // keeps 0.9 of the bias, a man on foot 0.93.
    ai.steering_bias *= (riding ? kMountedDecay : kFootDecay) + kDecaySpread * ai_rand();

    core::Vec3 direction{state.way_point.x - agent.position.x, state.way_point.y - agent.position.y, 0.0f};
    const float distance = direction.length();
    // The least distance also guards the division below when the agent stands on his way point.
    if (agent.grounded != 0 && distance > kMinProbeDistance && !state.on_prop) {
        direction = direction * (1.0f / distance);
        const float start = riding ? kMountedProbeStart : kFootProbeStart;
        // A near way point does not shorten the probe below its minimum, which keeps the end
        // beyond the start: at 0.5 m a man on foot still probes to 1 m.
        const float end = std::clamp(distance, riding ? kMountedProbeMin : kFootProbeMin, kProbeMax);
        const bool on_mesh_face = agent.nav_face != nullptr;
        probe_scene(agent, direction, start, end, on_mesh_face);
        probe_horses(agent, direction, start, end);
    }
    // Runs even when the probes were skipped, and after them, because the stuck push strengthens
    // whichever side they chose.
    track_progress(agent);

    const float bias = ai.steering_bias;
    if (std::fabs(bias) > kSteerThreshold) {
        const float dx = state.way_point.x - agent.position.x;
        const float dy = state.way_point.y - agent.position.y;
        const float c = std::cos(bias);
        const float s = std::sin(bias);
        // Turns the way point about the agent, counter-clockwise for a positive bias, keeping its
        // distance and height: an offset of (1, 0) with bias 0.5 becomes about (0.88, 0.48).
        state.way_point.x = agent.position.x + dx * c - dy * s;
        state.way_point.y = agent.position.y + dx * s + dy * c;
    }
}

}  // namespace zyn::mission
