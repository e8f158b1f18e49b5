#pragma once
// The scores of one behaviour selection: per behaviour a score, the agent
// it is about and the position it is about, filled by the rules for horses,
// for calm humans and for alarmed ones (ai_behavior_scores.cpp), then
// chosen from (ai_behaviors.cpp).

#include <array>
#include <cstdint>

#include "core/math/vec4.h"
#include "mission/ai/agent_ai.h"

namespace zyn::mission {

class Agent;

// AgentAi::scripted_move_mode values that send the agent to its scripted destination.
constexpr int32_t kScriptedMoveGo = 1;
constexpr int32_t kScriptedMoveGoNoFight = 4;

[[nodiscard]] constexpr bool is_scripted_move(int32_t mode)
{
    return mode == kScriptedMoveGo || mode == kScriptedMoveGoNoFight;
}

// Division movement orders the selection reads.
constexpr int32_t kOrderHold = 1;
constexpr int32_t kOrderFollow = 2;
constexpr int32_t kOrderStand = 3;

struct BehaviorScores {
    std::array<float, kBehaviorCount> score{};
    std::array<int32_t, kBehaviorCount> target{};
    std::array<core::Vec4, kBehaviorCount> position{};

    BehaviorScores() { target.fill(-1); }
    [[nodiscard]] float& operator[](int32_t b) { return score[static_cast<size_t>(b)]; }
    [[nodiscard]] float operator[](int32_t b) const { return score[static_cast<size_t>(b)]; }
};

// A horse: go where a script sends it, bolt when frightened, else hold.
void score_horse_behaviors(Agent& agent, BehaviorScores& scores);
// A human that knows of no enemy: a scripted destination, else patrol.
void score_calm_behaviors(Agent& agent, BehaviorScores& scores);
// A human that knows of enemies; `attacker` is the agent that last hurt
// it (-1 none).
void score_alarmed_behaviors(Agent& agent, int32_t attacker, BehaviorScores& scores);

}  // namespace zyn::mission
