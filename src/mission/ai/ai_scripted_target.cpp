// The target a script gives an AI agent over the AI's own choice: a target
// agent becomes its combat target (looked at and, an enemy, fought) while
// that agent lives; a target point is looked and aimed at instead of any
// agent. The think step applies it after the movement layer chose and
// before every action decision, so neither layer's own choice outlasts it.

#include "mission/agent/agent.h"
#include "mission/ai/ai_move_flags.h"
#include "mission/mission.h"

namespace zyn::mission {

void Agent::follow_scripted_ai_target()
{
    const AgentScriptValues& scripted = script_values;
    if (scripted.ai_target_kind == kAiTargetAgent) {
        const Mission* m = mission();
        const int32_t target = scripted.target_agent;
        if (m == nullptr || target == id() || !m->is_live_agent(target) || !m->get_agent(target).is_alive())
            return;
        ai.combat_target = target;
        ai.look_flags = (ai.look_flags & ~kLookAtPosition) | kLookAtTarget;
    } else if (scripted.ai_target_kind == kAiTargetPoint) {
        ai.look_target_position = scripted.ai_target_point;
        ai.look_flags = (ai.look_flags & ~kLookAtTarget) | kLookAtPosition;
    }
}

}  // namespace zyn::mission
