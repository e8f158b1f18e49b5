// The fight test of an AI agent's decision and the shared combat queries:
// whether the agent fights its combat target (melee or missile decisions
// follow), whether its line of fire is clear of friends and inside a
// rider's firing arc, whether its weapon is accurate enough for the
// distance, and whether a heavy action keeps it busy.

#include <algorithm>
#include <array>
#include <cmath>

#include "config/battle_settings.h"
#include "mission/agent/agent.h"
#include "mission/agent/combat/combat_controls.h"
#include "mission/agent/wielded_items.h"
#include "mission/ai/ai_decisions.h"
#include "mission/mission.h"

namespace zyn::mission {

namespace {

constexpr int32_t kNoFightMoveMode = 4;
constexpr int32_t kPriorityAction = 80;
constexpr uint32_t kActionFlagPriorityLower = 0x400;
constexpr int32_t kNoWeaponAccuracy = 100;
constexpr int32_t kZeroAccuracy = 99;
constexpr uint32_t kArcClassShift = 12;
constexpr uint32_t kArcClassMask = 0xf;
// The lift's share in the aim's vertical part.
constexpr float kLiftShare = 0.1f;

bool is_missile_type(int32_t type)
{
    return type == script::kItemTypeBow || type == script::kItemTypeCrossbow || type == script::kItemTypeThrown ||
           type == script::kItemTypePistol || type == script::kItemTypeMusket;
}

// How fast a friend moves across the line of fire: running along it, or
// beside it, never brings him into the shot.
float speed_across(const core::Vec4& velocity, const core::Vec3& aim)
{
    const float along = velocity.x * aim.x + velocity.y * aim.y + velocity.z * aim.z;
    const core::Vec3 across{velocity.x - along * aim.x, velocity.y - along * aim.y, velocity.z - along * aim.z};
    return across.length();
}

}  // namespace

Agent* find_ai_fight_target(Agent& agent)
{
    Mission* m = mission();
    const AgentAi& ai = agent.ai;
    if (!m || m->in_conversation || !agent.is_human() || ai.fight == 0 || (ai.look_flags & kLookAtTarget) == 0 ||
        ai.scripted_move_mode == kNoFightMoveMode || !m->is_live_agent(ai.combat_target))
        return nullptr;
    Agent& target = m->get_agent(ai.combat_target);
    if (!target.is_alive() || !agent.is_enemy_of(target))
        return nullptr;
    return &target;
}

void decide_ai_combat(Agent& agent, const AiDecisionState& state)
{
    AgentAi& ai = agent.ai;
    Agent* target = state.fighting ? find_ai_fight_target(agent) : nullptr;
    if (!target) {
        if ((state.previous_decision & kInputAnyAttack) != 0 && (state.previous_decision & kInputAnyDefend) == 0)
            ai.decision_word |= kInputDefendHold;
        ai.combat_state = kCombatFree;
        return;
    }
    const script::ItemKind* weapon = wielded_kind(agent, 0);
    if (weapon && is_missile_type(weapon->get_type()))
        decide_ai_ranged(agent, *target, state);
    else
        decide_ai_melee(agent, *target, state);
}

bool Agent::is_in_priority_action() const
{
    const ActionChannel& upper = channels[kUpperChannel];
    if (upper.action >= 0 && upper.priority() >= kPriorityAction)
        return true;
    const ActionChannel& lower = channels[kLowerChannel];
    if (lower.action < 0 || lower.priority() < kPriorityAction)
        return false;
    const ActionTable& table = get_actions();
    return lower.action < table.count() && (table.get(lower.action).flags & kActionFlagPriorityLower) != 0;
}

int32_t Agent::check_ranged_accuracy(float distance, int32_t slot)
{
    const script::ItemSlot* item = slot >= 0 && slot < kAgentItemSlotCount ? &items[static_cast<size_t>(slot)]
                                                                           : nullptr;
    int32_t accuracy = kNoWeaponAccuracy;
    if (item && item->find_kind()) {
        accuracy = item->get_accuracy();
        if (accuracy == 0)
            accuracy = kZeroAccuracy;
    }
    if (is_accuracy_too_poor(accuracy, distance))
        ai.combat_state = kCombatSeeking;
    return accuracy;
}

namespace {

constexpr float kBlockedSum = 0.9f;

// A rider shoots only within the arc its attack allows.
bool outside_firing_arc(const Agent& agent)
{
    if (!agent.has_mount())
        return false;
    const int32_t action = agent.melee.current_attack.ready;
    const ActionTable& table = agent.get_actions();
    if (action < 0 || action >= table.count())
        return false;
    const int32_t arc_class = static_cast<int32_t>((table.get(action).flags >> kArcClassShift) & kArcClassMask);
    const FiringArc arc = firing_arc(arc_class);
    const core::Vec4& facing = agent.facing;
    const core::Vec4& heading = agent.ai.heading;
    const float angle = std::atan2(facing.x * heading.y - facing.y * heading.x,
                                   facing.x * heading.x + facing.y * heading.y);
    return angle < arc.minimum || angle >= arc.maximum;
}

}  // namespace

int32_t Agent::check_line_of_fire(int32_t target_id)
{
    FireBlockers unkept;
    return check_line_of_fire_keeping(*this, target_id, unkept);
}

namespace {

// A shot's line: the unit aim (lifted for the missile's arc), the missile's
// lift and the distance to the target.
struct ShotLine {
    core::Vec3 aim;
    BallisticLift lift;
    float distance = 0.0f;
};

// False where no friend can weigh against the shot (the sum is 0).
bool shot_line(const Agent& agent, const Agent& target, const BallisticLift& lift, ShotLine& line)
{
    const float distance = distance_3d(agent.position, target.position);
    if (lift.speed <= 0.0f || distance <= 0.0f)
        return false;
    const core::Vec4 to_target = (target.position - agent.position) * (1.0f / distance);
    const float rise = lift.at(target.position.z - agent.position.z, distance);
    line.aim = core::Vec3{to_target.x, to_target.y, kLiftShare * (rise + to_target.z)};
    line.aim.normalize();
    line.lift = lift;
    line.distance = distance;
    return true;
}

// agent.is_friend_of(other) for another human: where the agent is a human
// whose own relations no override changes, his team's relation to the
// other's tells it, read without the calls.
bool is_friend_of_human(const Agent& agent, const Agent& other, const Mission& m)
{
    if (agent.is_human() && agent.relations_changed == 0)
        return m.get_team_relation(agent.team, other.team) == kRelationFriendly;
    return agent.is_friend_of(other);
}

// Whether agent `id` is an alive human friend near the line of fire of a
// shot at the target, and then his weight against it. Inline in its walks:
// a choice of target weighs millions of friends a battle, and the call
// cost as much as passing a man over.
[[gnu::always_inline]] inline bool weigh_against_shot(const Agent& agent, const Agent& target, const Mission& m,
                                                      int32_t id, const Agent& other, const ShotLine& line,
                                                      float& weight)
{
    // Most of the field stands well off the line: passed over before the
    // relation and the exact weight are looked at.
    const core::Vec4 offset = other.position - agent.position;
    const core::Vec4 velocity{other.smoothed_velocity[0], other.smoothed_velocity[1], other.smoothed_velocity[2], 0.0f};
    if (!may_weigh_against_shot(line.aim, offset, velocity))
        return false;
    if (id == agent.id() || id == target.id() || !other.is_alive() || !other.is_human() ||
        !is_friend_of_human(agent, other, m))
        return false;
    const float other_distance = length_3d(offset);
    if (other_distance <= 0.0f)
        return false;
    const core::Vec4 w = offset * (1.0f / other_distance);
    core::Vec3 lifted{w.x, w.y, kLiftShare * (line.lift.at(offset.z, other_distance) + w.z)};
    lifted.normalize();
    weight = friend_in_line_weight(lifted.dot(line.aim), speed_across(velocity, line.aim), other_distance,
                                   line.distance);
    return true;
}

// Puts the friend first among the blockers kept (moved there when he is
// kept already; the last one kept dropped when they are full): the next
// shots weigh first those who counted last.
[[gnu::always_inline]] inline void keep_first(FireBlockers& blockers, int32_t id)
{
    // Mostly the one who counted last counts again.
    if (blockers.count > 0 && blockers.ids[0] == id)
        return;
    auto* const first = blockers.ids.data();
    auto* const end = first + blockers.count;
    auto* at = std::find(first, end, id);
    if (at == end) {
        if (blockers.count < FireBlockers::kCapacity)
            ++blockers.count;
        else
            --at;
    }
    std::copy_backward(first, at, at + 1);
    *first = id;
}

// The heaviest friends a walk counted, gathered while it goes.
struct BlockerRecord {
    static constexpr int32_t kCapacity = 8;
    std::array<int32_t, kCapacity> ids{};
    std::array<float, kCapacity> weights{};
    int32_t count = 0;

    void offer(int32_t id, float weight)
    {
        if (!(weight > 0.0f))
            return;
        if (count < kCapacity) {
            ids[static_cast<size_t>(count)] = id;
            weights[static_cast<size_t>(count++)] = weight;
            return;
        }
        const auto lightest = std::min_element(weights.begin(), weights.end());
        if (weight > *lightest) {
            *lightest = weight;
            ids[static_cast<size_t>(lightest - weights.begin())] = id;
        }
    }

    void keep_in(FireBlockers& blockers) const
    {
        for (int32_t i = 0; i < count; ++i)
            keep_first(blockers, ids[static_cast<size_t>(i)]);
    }
};

// Adds a friend's weight; true once the sum passes `enough` (the walk stops).
bool add_weight(float& sum, int32_t id, float weight, float enough, BlockerRecord* record)
{
    sum += weight;
    if (record)
        record->offer(id, weight);
    return sum > enough;
}

// While the agents step, the walk in id order goes over their spots: a
// spot that is no alive human, of a team that is not friendly when the
// team alone tells the relation, or off the line by its position and
// velocity (each as the agent's own) holds no man who weighs, so his
// record is not read. The others are weighed on their records, in the
// same order, so the sum and where it stops are those of the plain walk.
float friends_in_line_by_spots(const Agent& agent, const Agent& target, const Mission& m, const ShotLine& line,
                               float enough, BlockerRecord* record)
{
    const AgentSpots& spots = m.agent_spots;
    const bool by_team = agent.is_human() && agent.relations_changed == 0;
    const int32_t end = m.agent_pool.count_in_use();
    const int32_t spotted = std::min(end, spots.size());
    float sum = 0.0f;
    for (int32_t id = 0; id < spotted; ++id) {
        const AgentSpot& spot = spots.at(id);
        if (spot.alive_human == 0 || (by_team && m.get_team_relation(agent.team, spot.team) != kRelationFriendly))
            continue;
        if (!may_weigh_against_shot(line.aim, spot.position - agent.position, spots.velocity_at(id)) ||
            !m.is_live_agent(id))
            continue;
        float weight = 0.0f;
        if (!weigh_against_shot(agent, target, m, id, m.get_agent(id), line, weight))
            continue;
        if (add_weight(sum, id, weight, enough, record))
            return sum;
    }
    // Agents past the spots have none: their records are read.
    for (int32_t id = spotted; id < end; ++id) {
        float weight = 0.0f;
        if (!m.is_live_agent(id) || !weigh_against_shot(agent, target, m, id, m.get_agent(id), line, weight))
            continue;
        if (add_weight(sum, id, weight, enough, record))
            break;
    }
    return sum;
}

float friends_in_line(const Agent& agent, const Agent& target, const Mission& m, const ShotLine& line, float enough,
                      BlockerRecord* record)
{
    if (m.agent_spots.tracking())
        return friends_in_line_by_spots(agent, target, m, line, enough, record);
    float sum = 0.0f;
    for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use();
         m.agent_pool.next_live_index(id)) {
        float weight = 0.0f;
        if (!weigh_against_shot(agent, target, m, id, m.get_agent(id), line, weight))
            continue;
        if (add_weight(sum, id, weight, enough, record))
            break;
    }
    return sum;
}

// Whether the friends who blocked the earlier shots block this one too.
// The plain walk adds its weights in id order; they are never below 0 and
// a rounded sum never falls when one is added, so at any friend its sum is
// at least his weight, and at the later of two friends at least their
// rounded sum. A weight counts only above 0.7 and is at most 1: two
// friends of weight pass the limit, and one alone where his weight does,
// wherever the walk meets them. So the friends kept from all the shots
// blocked so far are weighed together, each once, in any order, and the
// answer where they block is the plain walk's.
static_assert(shot_rules::kCountedWeight + shot_rules::kCountedWeight > kBlockedSum,
              "two friends who count block a shot");

bool remembered_friends_block(const Agent& agent, const Agent& target, const Mission& m, const ShotLine& line,
                              FireBlockers& blockers)
{
    bool one_counted = false;
    for (int32_t i = 0; i < blockers.count; ++i) {
        const int32_t id = blockers.ids[static_cast<size_t>(i)];
        float weight = 0.0f;
        if (!m.is_live_agent(id) || !weigh_against_shot(agent, target, m, id, m.get_agent(id), line, weight) ||
            !(weight > 0.0f))
            continue;
        keep_first(blockers, id);
        if (one_counted || weight > kBlockedSum)
            return true;
        one_counted = true;
    }
    return false;
}

// Whether the plain walk's sum passes the limit, found on the friendly
// teams' lists, team after team: by the rule above it does exactly where
// two friends count or one above the limit does, met in any order. Where
// the team alone tells the agent's relation and the spots' team lists are
// complete, those lists hold every friend the plain walk weighs, and the
// enemies and the fallen, who are most of the field in a melee, are never
// met. The heaviest friends met are kept in `record`. False where the
// lists cannot tell (the walk is then the plain one).
bool friends_block_by_team_lists(const Agent& agent, const Agent& target, const Mission& m, const ShotLine& line,
                                 BlockerRecord& record, bool& blocked)
{
    const AgentSpots& spots = m.agent_spots;
    // The men of teams outside 0..7 (of team -1's relations) are in no list.
    if (!spots.tracking() || !spots.teams_complete() || !agent.is_human() || agent.relations_changed != 0 ||
        m.get_team_relation(agent.team, -1) == kRelationFriendly)
        return false;
    const int32_t end = m.agent_pool.count_in_use();
    const int32_t spotted = std::min(end, spots.size());
    bool one_counted = false;
    // True once the friends met block the shot.
    const auto counts = [&](int32_t id) {
        float weight = 0.0f;
        if (!weigh_against_shot(agent, target, m, id, m.get_agent(id), line, weight) || !(weight > 0.0f))
            return false;
        record.offer(id, weight);
        if (one_counted || weight > kBlockedSum)
            return true;
        one_counted = true;
        return false;
    };
    blocked = true;
    for (int32_t team = 0; team < kRelationTeamCount; ++team) {
        if (m.get_team_relation(agent.team, team) != kRelationFriendly)
            continue;
        for (const int32_t id : spots.team_ids(team)) {
            if (id >= spotted)
                break;
            const AgentSpot& spot = spots.at(id);
            if (spot.alive_human == 0 || m.get_team_relation(agent.team, spot.team) != kRelationFriendly)
                continue;
            if (!may_weigh_against_shot(line.aim, spot.position - agent.position, spots.velocity_at(id)) ||
                !m.is_live_agent(id))
                continue;
            if (counts(id))
                return true;
        }
    }
    // Agents past the spots have none: their records are read.
    for (int32_t id = spotted; id < end; ++id) {
        if (m.is_live_agent(id) && counts(id))
            return true;
    }
    blocked = false;
    return true;
}

// The plain walk's answer whether the friends block the shot, from the
// team lists where they tell it.
bool friends_block_walk(const Agent& agent, const Agent& target, const Mission& m, const ShotLine& line,
                        BlockerRecord& record)
{
    bool blocked = false;
    if (friends_block_by_team_lists(agent, target, m, line, record, blocked))
        return blocked;
    return friends_in_line(agent, target, m, line, kBlockedSum, &record) > kBlockedSum;
}

// The friends' part of check_line_of_fire: the plain walk's sum against
// the limit (never a sum that is no number: a weight that is no number
// counts as 0), its heaviest friends kept when it blocks. Those friends
// are at most two (a weight counts only above 0.7 and the walk stops past
// 0.9), so their own sum in id order passes the limit as the walk's did.
bool friends_block_line_of_fire(const Agent& agent, const Agent& target, FireBlockers& blockers)
{
    const Mission* m = mission();
    ShotLine line;
    if (!m || !shot_line(agent, target, ballistic_lift_for(agent.get_missile_speed()), line))
        return false;
    BlockerRecord record;
    if (!friends_block_walk(agent, target, *m, line, record))
        return false;
    record.keep_in(blockers);
    return true;
}

}  // namespace

int32_t check_line_of_fire_keeping(Agent& agent, int32_t target_id, FireBlockers& blockers)
{
    Mission* m = mission();
    if (!m || !m->is_live_agent(target_id))
        return kFireNotInSight;
    if (outside_firing_arc(agent))
        return kFireWrongAngle;
    if (!agent.has_line_of_sight(target_id, nullptr))
        return kFireNotInSight;
    return friends_block_line_of_fire(agent, m->get_agent(target_id), blockers) ? kFireNearAllies : kFireInSight;
}

bool Agent::is_line_of_fire_clear(int32_t target_id)
{
    FireBlockers none;
    return is_line_of_fire_clear_for(*this, shooter_state(*this), target_id, none);
}

ShooterState shooter_state(const Agent& agent)
{
    return {ballistic_lift_for(agent.get_missile_speed()), outside_firing_arc(agent)};
}

// The same answer as check_line_of_fire(target) == kFireInSight. Behind a
// battle line nearly every enemy an archer weighs is in sight and screened by
// his own men, so the friends' sum, the cheaper of the two tests (neither
// changes what the other finds), is asked first and spares the ray through
// the scene. The sight check's note in the enemy list is then not renewed;
// nothing decides by it.
bool is_line_of_fire_clear_for(Agent& agent, const ShooterState& shooter, int32_t target_id, FireBlockers& blockers)
{
    Mission* m = mission();
    if (!m || !m->is_live_agent(target_id) || shooter.outside_arc)
        return false;
    return !friends_block_shot(agent, m->get_agent(target_id), shooter.lift, blockers) &&
           agent.has_line_of_sight(target_id, nullptr);
}

bool friends_block_shot(const Agent& agent, const Agent& target, float speed, FireBlockers& blockers)
{
    return friends_block_shot(agent, target, ballistic_lift_for(speed), blockers);
}

bool friends_block_shot(const Agent& agent, const Agent& target, const BallisticLift& lift, FireBlockers& blockers)
{
    const Mission* m = mission();
    ShotLine line;
    if (!m || !shot_line(agent, target, lift, line))
        return false;
    if (remembered_friends_block(agent, target, *m, line, blockers))
        return true;
    BlockerRecord record;
    if (!friends_block_walk(agent, target, *m, line, record))
        return false;
    record.keep_in(blockers);
    return true;
}

float friends_in_line_of_fire(const Agent& agent, const Agent& target, float enough)
{
    return friends_in_line_of_fire_at(agent, target, agent.get_missile_speed(), enough);
}

float friends_in_line_of_fire_at(const Agent& agent, const Agent& target, float speed, float enough)
{
    const Mission* m = mission();
    ShotLine line;
    if (!m || !shot_line(agent, target, ballistic_lift_for(speed), line))
        return 0.0f;
    return friends_in_line(agent, target, *m, line, enough, nullptr);
}

}  // namespace zyn::mission
