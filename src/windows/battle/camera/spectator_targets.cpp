// Spectating: which agents a spectator may watch, the one nearest the
// camera, and the cycle through them in agent order.

#include "core/context/game_context.h"
#include "mission/agent/agent.h"
#include "mission/mission.h"
#include "windows/battle/camera/battle_camera.h"

namespace zyn::windows {

bool can_be_followed(const mission::Agent& agent)
{
    if (!agent.is_human() || !agent.entity)
        return false;
    // The death timer is read only for a dead agent in multiplayer, because the two tests before
    // it short-circuit.
    return core::game_context().is_single_player() || agent.is_alive() ||
           agent.state_timers[mission::kTimerDeath].get_elapsed_seconds() < kDeathCameraDelay;
}

bool is_spectator_candidate(const mission::Mission& mission, const mission::Agent& agent, const SpectatorRules& rules)
{
    (void)mission;
    if (!can_be_followed(agent))
        return false;
    // Once rules_on is set, the flags alone decide and camera_type is ignored. Without it, types 0
    // and 1 admit every team, and higher types only the local player's.
    if (rules.rules_on) {
        if (rules.own_team && agent.team != rules.local_team)
            return false;
        return !rules.players_only || agent.controller != mission::kControllerAi;
    }
    return rules.camera_type <= 1 || agent.team == rules.local_team;
}

int32_t first_spectator_target(const mission::Mission& mission, const BattleViewState& view,
                               const SpectatorRules& rules)
{
    const core::Vec4& eye = view.camera_frame.origin;
    int32_t best = -1;
    float best_distance = 0.0f;
    const auto& pool = mission.agent_pool;
    for (int32_t id = pool.first_live_index(); id < pool.count_in_use(); pool.next_live_index(id)) {
        const mission::Agent& agent = pool.get(id);
        if (!is_spectator_candidate(mission, agent, rules))
            continue;
        const core::Vec4 d = agent.position - eye;
        const float distance = d.dot3(d);
        // Squared distances order the same as real ones, so no root is needed. The best < 0 test
        // accepts the first candidate whatever its distance, and the strict comparison leaves a
        // tie with the lower index.
        if (best < 0 || distance < best_distance) {
            best = id;
            best_distance = distance;
        }
    }
    return best;
}

int32_t previous_live_index(const mission::Mission& mission, int32_t& index)
{
    const auto& pool = mission.agent_pool;
    const int32_t first = pool.first_live_index();
    --index;
    // The bound is tested before the slot, so nothing below the first live index is queried.
    // Starting from that first index ends at first - 1, which callers must read as the end of the
    // walk.
    while (index >= first && !pool.is_live(index))
        --index;
    return index;
}

int32_t next_spectator_target(const mission::Mission& mission, const BattleViewState& view, const SpectatorRules& rules,
                              int32_t direction)
{
    const auto& pool = mission.agent_pool;
    const int32_t count = pool.count_in_use();
    if (count <= 0)
        return -1;
    const bool forward = direction >= 1;
    const int32_t first = pool.first_live_index();
    // The live test matters for the backward wrap, which starts at count - 1 without a step and
    // may land on an empty slot.
    auto candidate = [&](int32_t id) {
        return id >= 0 && id < count && pool.is_live(id) && is_spectator_candidate(mission, pool.get(id), rules);
    };
    auto step = [&](int32_t& id) {
        if (forward)
            pool.next_live_index(id);
        else
            previous_live_index(mission, id);
    };
    auto in_walk = [&](int32_t id) { return forward ? id < count : id >= first; };
    // The view is const here, so the cycle start stays put and moving it is up to the caller.
    int32_t id = view.spectator_cycle_start;
    step(id);
    for (; in_walk(id); step(id))
        if (candidate(id))
            return id;
    // Round again from the other end.
    id = forward ? first : count - 1;
    // With candidates 2, 5 and 9, going forward from 9 runs off the end and returns 2. This pass
    // covers the start as well, so a lone candidate is found again.
    for (; in_walk(id); step(id))
        if (candidate(id))
            return id;
    return -1;
}

}  // namespace zyn::windows
