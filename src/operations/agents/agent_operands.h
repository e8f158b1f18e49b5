#pragma once
// Operands that name agents, as every agent operation of both sets reads
// them: the agent check against the running mission's pool, the ranges the
// operations test silently, and the server's word to its clients when a
// script changes an agent factor that clients keep too.

#include <cstdint>

#include "operations/mission/mission_operands.h"

namespace zyn::mission {
class Agent;
class Mission;
struct Hit;
}  // namespace zyn::mission
namespace zyn::script {
struct OperationCall;
}

namespace zyn::operations {

// The live agent that operand i names; null after "Invalid Agent ID: %d"
// (no mission, an id outside the pool, a free slot).
[[nodiscard]] mission::Agent* get_agent_operand(const script::OperationCall& call, int32_t operand);

// lo <= v < end, silently.
[[nodiscard]] constexpr bool is_within(int64_t v, int64_t lo, int64_t end) { return v >= lo && v < end; }

// Percent operands of the factor operations: 0..1000 tested on the low
// 32 bits, the factor taken from the whole 64-bit value.
constexpr int32_t kMaxFactorPercent = 1000;
[[nodiscard]] bool is_factor_percent(const script::OperationCall& call, int32_t operand);
[[nodiscard]] float percent_to_factor(int64_t percent);
// A factor x 100, rounded, as scripts read it.
[[nodiscard]] int64_t factor_to_percent(float factor);

// The hit a script has agent a deal agent b: the damage operand (above 0,
// at most 1000) or else the most any weapon in a's hands deals, times a's
// melee damage factor; an item kind above 0 is the weapon it names.
[[nodiscard]] mission::Hit make_scripted_hit(mission::Agent& a, const mission::Agent& b, int32_t damage,
                                             int32_t item_kind);

// On a server: every client hears that the agent's factor (0 accuracy,
// 1 speed, 2 reload, 3 prop-use time) has the value. Nothing elsewhere.
void broadcast_agent_factor(int32_t agent, int32_t factor, float value);

}  // namespace zyn::operations
