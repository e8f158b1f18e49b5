#pragma once
// The words the AI's three layers share during one Agent::think: extra
// command and input bits gathered by the behaviour and movement layers,
// and the decision word of the previous action decision (the decision
// clears the AI's own copy before it decides again). Main thread only;
// valid within one think.

#include <cstdint>

namespace zyn::mission {

struct AiThinkScratch {
    uint32_t extra_command_bits = 0;
    uint32_t extra_input_bits = 0;
    uint32_t previous_decision_word = 0;
};

[[nodiscard]] AiThinkScratch& ai_think_scratch();

}  // namespace zyn::mission
