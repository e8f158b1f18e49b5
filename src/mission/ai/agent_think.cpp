// The AI's place in the agent step. Three layers run on their own timers:
// behaviour selection every few seconds, movement and targets about once a
// second, action decisions about ten times a second. The attack, defence
// and fire bits of a decision reach the agent only after a reaction delay
// that shrinks with the troop's level; movement input and commands take
// effect at once.

#include <cmath>

#include "config/campaign_settings.h"
#include "core/random/crt_random.h"
#include "core/random/random_draws.h"
#include "core/tasks/game_clock.h"
#include "mission/agent/agent.h"
#include "mission/agent/combat/combat_controls.h"
#include "mission/ai/ai_think_scratch.h"
#include "script/records/troop.h"

namespace zyn::mission {

namespace {

constexpr float kSelectionPeriodBase = 5.0f;  // seconds; selection draws its own
constexpr float kSelectionPeriodSpread = 2.0f;
constexpr float kMovementPeriodBase = 0.5f;
constexpr float kMovementPeriodSpread = 1.0f;

// Decision period 0.2 / L + 0.05 + 0.02 a + 0.03 rand, L the level + 10.
constexpr float kDecisionLevelShare = 0.2f;
constexpr float kDecisionPeriodBase = 0.05f;
constexpr float kDecisionPerReduction = 0.02f;
constexpr float kDecisionSpread = 0.03f;
constexpr int32_t kDecisionLevelOffset = 10;

// Reaction delay (0.1 a + 0.1 + 0.1 rand) x 40 / (level + 30).
constexpr float kDelayPerReduction = 0.1f;
constexpr float kDelayBase = 0.1f;
constexpr float kDelaySpread = 0.1f;
constexpr float kDelayLevelScale = 40.0f;
constexpr float kDelayLevelOffset = 30.0f;

constexpr float kTicksPerSecond = 100000.0f;

constexpr int32_t kDefendRaising = 1;
constexpr int32_t kDefendHolding = 2;

// Every bit a scripted attack or defence owns.
constexpr uint32_t kScriptedCombatBits = 0x3fe00;

}  // namespace

AiThinkScratch& ai_think_scratch()
{
    static AiThinkScratch scratch;
    return scratch;
}

void Agent::think()
{
    AiThinkScratch& scratch = ai_think_scratch();
    // The controls start clear; a dead agent thinks no further.
    scratch.extra_input_bits = 0;
    scratch.extra_command_bits = 0;
    ai.command_word = 0;
    if (!is_alive()) {
        ai.input_word = 0;
        return;
    }
    // Selection normally replaces this period with its behaviour's own.
    if (ai.behaviour_timer.get_elapsed_seconds() > ai.behaviour_period) {
        ai.behaviour_timer.reset();
        ai.behaviour_period = kSelectionPeriodBase + kSelectionPeriodSpread * core::random_unit_float();
        (void)score_ai_behaviors();
    }
    // The movement choice, every movement period.
    if (ai.movement_timer.get_elapsed_seconds() > ai.movement_period) {
        ai.movement_seed = core::crt_rand();
        update_ai_movement();
        follow_scripted_ai_target();
        ai.movement_timer.reset();
        ai.movement_period = kMovementPeriodBase + kMovementPeriodSpread * core::random_unit_float();
    }
    // Extra bits gathered above are dropped when no decision follows.
    if (ai.decision_timer.get_elapsed_seconds() < ai.decision_period)
        return;
    update_ai_alarm();
    scratch.previous_decision_word = ai.decision_word;
    ai.command_word = 0;
    ai.input_word = 0;
    ai.decision_word = 0;
    follow_scripted_ai_target();
    decide_ai_actions();
    ai.decision_timer.reset();

    const script::Troop* own_troop = script::find_troop(troop);
    const float reduction = static_cast<float>(config::settings::battle_ai.iReduceBattleAi);
    const float level_factor = own_troop ? static_cast<float>(own_troop->level + kDecisionLevelOffset) : 1.0f;
    ai.decision_period = kDecisionLevelShare / level_factor + kDecisionPeriodBase + kDecisionPerReduction * reduction +
                         kDecisionSpread * core::random_unit_float();
    float delay = kDelayPerReduction * reduction + kDelayBase + kDelaySpread * core::random_unit_float();
    if (own_troop)
        delay *= kDelayLevelScale / (static_cast<float>(own_troop->level) + kDelayLevelOffset);
    const float due = static_cast<float>(core::clock_ticks[core::kMissionClock]) + delay * kTicksPerSecond;
    ai.delayed_actions.push_back(DelayedAction{ai.decision_word, static_cast<int64_t>(due)});

    ai.command_word |= scratch.extra_command_bits;
    ai.input_word |= scratch.extra_input_bits;
}

void Agent::apply_ai_controls()
{
    // The AI's words become the agent's controls.
    movement_controls = ai.command_word;
    action_controls = ai.input_word;
    // The agent turns to the AI's look; the turn goes into the offset
    // that the step lets decay.
    set_direction_z(look.direction, ai.look.direction.z);
    const float target_yaw = std::atan2(-ai.look.direction.x, ai.look.direction.y);
    turn_offsets[1] += wrap_yaw(look.yaw - target_yaw);
    look.set_yaw(target_yaw);

    // The decisions that fell due, in order; until the next one does,
    // the bits of the last one applied stay pressed.
    const int64_t now = static_cast<int64_t>(core::clock_ticks[core::kMissionClock]);
    bool applied = false;
    while (!ai.delayed_actions.empty() && ai.delayed_actions.front().due_tick <= now) {
        action_controls |= ai.delayed_actions.front().input_bits;
        ai.last_applied = AgentControls{look, movement_controls, action_controls};
        ai.delayed_actions.pop_front();
        applied = true;
    }
    if (!applied)
        action_controls |= ai.last_applied.input_word;

    // Scripted attack and defence.
    if (ai.scripted_attack_direction >= 0) {
        action_controls &= ~kScriptedCombatBits;
        if (attack.attack_phase == kAttackReleasing)
            ai.scripted_attack_direction = kNoScriptedDirection;
        else if (attack.attack_phase != kAttackReadying || ai.scripted_attack_hold != 0)
            action_controls |= attack_direction_to_bit(ai.scripted_attack_direction);
        // Readying without the hold flag: the bit left off releases the attack.
    } else if (ai.scripted_defence_direction >= 0) {
        action_controls &= ~kScriptedCombatBits;
        const uint32_t bit = defend_direction_to_bit(ai.scripted_defence_direction);
        if (attack.defend_phase == kDefendRaising || attack.defend_phase == kDefendHolding) {
            if (scripted_defend_timer.get_elapsed_seconds() < ai.scripted_defence_duration)
                action_controls |= bit;
            else
                ai.scripted_defence_direction = kNoScriptedDirection;
        } else {
            action_controls |= bit;
            scripted_defend_timer.reset();
        }
    }
    if (ai.scripted_attack_direction == kReleaseScriptedDirection) {
        action_controls &= ~kInputAnyAttack;
        ai.scripted_attack_direction = kNoScriptedDirection;
    }
    if (ai.scripted_defence_direction == kReleaseScriptedDirection) {
        action_controls &= ~kInputAnyDefend;
        ai.scripted_defence_direction = kNoScriptedDirection;
    }
}

}  // namespace zyn::mission
