/*
 * Sets up and restores the state of an agent's AI and searches its list of nearest enemies. The
 * constructor builds every timer from the mission timer, and reset puts starting values back in
 * place so the record can serve another agent. The enemy list is a view made of references, so
 * clearing the temporary from enemy_list() changes AgentAi's own entries and count.
 */
#include "mission/ai/agent_ai.h"

#include "mission/mission_timer.h"

namespace zyn::mission {

// Old agent ids stay in the entries, but find stops at count and so cannot return them.
void EnemyList::clear()
{
    for (EnemyListEntry& entry : entries) {
        entry.direction_computed = 0;
        entry.spare = 0;
    }
    count = 0;
}

int32_t EnemyList::find(int32_t agent) const
{
    for (int32_t i = 0; i < count; ++i)
        if (entries[static_cast<size_t>(i)].agent == agent)
            return i;
    return -1;
}

AgentAi::AgentAi()
    : weapon_switch_timer(mission_timer())
    , behaviour_timer(mission_timer())
    , movement_timer(mission_timer())
    , decision_timer(mission_timer())
    , walking_timer(mission_timer())
    , aim_timer(mission_timer())
    , melee_timer(mission_timer())
    , crouch_timer(mission_timer())
{
    enemy_list().clear();
}

void AgentAi::reset()
{
    move_target_position = core::Vec4{-3.0f, 0.0f, 0.0f, 0.0f};
    move_target_velocity = core::Vec4{};
    move_target_face = nullptr;
    repath = 0;
    arrival_distance = 1.0f;
    heading = core::Vec4{0.0f, 1.0f, 0.0f, 0.0f};
    weapon_switch_timer.reset();
    behaviour_timer.reset();
    // The first selection comes just over 0.1 s after a reset; think then sets a longer period.
    behaviour_period = 0.1f;
    ranged_failed = 0;
    ai_flags = 0;
    behaviour = 0;
    ranged_blocked = 0;
    melee_phase = 0;
    // Matches neither melee phase, 0 or 1.
    last_melee_phase = -100000;
    movement_period = 1.0f;
    movement_timer.reset();
    decision_timer.reset();
    decision_period = 0.1f;
    walking_timer.reset();
    retreat_urge = 0.0f;
    followed_agent = -1;
    combat_target = -1;
    path_valid = 0;
    path_index = 0;
    path_length = 0;
    move_flags = 0;
    look_flags = 0;
    look_target_position = core::Vec4{};
    desired_speed = 0.0f;
    steering_bias = 0.0f;
    way_point_offset = {};
    aim_timer.reset();
    melee_timer.reset();
    stride_flags = 0;
    turning = 0;
    combat_state = 0;
    ranged_target_state = 0;
    look = LookDirection{};  // yaw 0, looking along +y, no turning
    command_word = 0;
    input_word = 0;
    decision_word = 0;
    delayed_actions.clear();
    // Emptying the queue is not enough: apply_ai_controls keeps adding this input word until a new
    // action falls due.
    last_applied = AgentControls{};
    enemy_list().clear();
    progress = 1.0f;
    scripted_destination.set_identity();
    scripted_move_mode = 0;
    no_fall_back = 0;
    last_attacker = -1;
    speed_limit = 15.0f;
    retreat_urge_scale = 1.0f;
    greet = 1;
    crouch_allowed = 1;
    crouch_timer.reset();
    weapon_rechoice = 1;
    fight = 1;
    // At -1 apply_ai_controls skips both the scripted attack and its release.
    scripted_attack_direction = kNoScriptedDirection;
    scripted_attack_hold = 0;
    scripted_defence_direction = kNoScriptedDirection;
    scripted_defence_duration = 0.0f;
}

}  // namespace zyn::mission
