// The AI's place in the agent step: an AI-controlled agent that carries no
// rider thinks, then its decisions become its controls. The thinking itself
// (behaviour, movement and targets, combat decisions on their timers) is
// not written yet: until it is, an AI agent keeps the controls it has and
// decides nothing.

#include "mission/agent/agent.h"

namespace zyn::mission {

void Agent::think() {}

void Agent::apply_ai_controls() {}

}  // namespace zyn::mission
