// The AI's place in the agent step: an AI-controlled agent that carries no
// rider thinks, then its decisions become its controls. The action
// decision runs on its timer and its attack, defence and fire bits reach
// the agent after a reaction delay; behaviour selection and the movement
// layer are not written yet, so an AI agent keeps the behaviour, targets
// and move target it was given.

#include <cmath>

#include "config/campaign_settings.h"
#include "core/random/random_draws.h"
#include "core/tasks/game_clock.h"
#include "mission/agent/agent.h"
#include "mission/ai/ai_think_scratch.h"
#include "script/records/troop.h"

namespace zyn::mission {

namespace {

constexpr float kPeriodLevelFactor = 0.2f;
constexpr float kPeriodBase = 0.05f;
constexpr float kPeriodPerReduce = 0.02f;
constexpr float kPeriodSpread = 0.03f;
constexpr float kDelayPerReduce = 0.1f;
constexpr float kDelayBase = 0.1f;
constexpr float kDelaySpread = 0.1f;
constexpr float kDelayLevelScale = 40.0f;
constexpr float kDelayLevelOffset = 30.0f;
constexpr int32_t kPeriodLevelOffset = 10;

}  // namespace

AiThinkScratch& ai_think_scratch()
{
    static AiThinkScratch scratch;
    return scratch;
}

void Agent::think()
{
    AiThinkScratch& scratch = ai_think_scratch();
    scratch.extra_input_bits = 0;
    scratch.extra_command_bits = 0;
    ai.command_word = 0;
    if (!is_alive()) {
        ai.input_word = 0;
        return;
    }
    if (ai.decision_timer.get_elapsed_seconds() < ai.decision_period)
        return;
    scratch.previous_decision_word = ai.decision_word;
    ai.command_word = 0;
    ai.input_word = 0;
    ai.decision_word = 0;
    decide_ai_actions();
    ai.decision_timer.reset();
    const script::Troop* record = script::find_troop(troop);
    const float reduce = static_cast<float>(config::settings::battle_ai.iReduceBattleAi);
    const float level = record ? static_cast<float>(record->level + kPeriodLevelOffset) : 1.0f;
    ai.decision_period =
        kPeriodLevelFactor / level + kPeriodBase + kPeriodPerReduce * reduce + kPeriodSpread * core::random_unit_float();
    float delay = kDelayPerReduce * reduce + kDelayBase + kDelaySpread * core::random_unit_float();
    if (record)
        delay *= kDelayLevelScale / (static_cast<float>(record->level) + kDelayLevelOffset);
    const float due = static_cast<float>(core::clock_ticks[core::kMissionClock]) +
                      delay * static_cast<float>(core::kClockTicksPerUnit);
    ai.delayed_actions.push_back(DelayedAction{ai.decision_word, static_cast<int64_t>(due)});
    ai.command_word |= scratch.extra_command_bits;
    ai.input_word |= scratch.extra_input_bits;
}

void Agent::apply_ai_controls()
{
    movement_controls = ai.command_word;
    action_controls = ai.input_word;
    set_direction_z(look.direction, ai.look.direction.z);
    look.set_yaw(std::atan2(-ai.look.direction.x, ai.look.direction.y));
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
}

}  // namespace zyn::mission
