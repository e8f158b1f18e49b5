#pragma once
// The words the three layers of one AI think share: the behaviour and
// movement layers may ask for commands and held input (mount, dismount,
// cheer...) that only reach the agent when the decision layer runs in the
// same think, and the decision layer reads what it decided last time.
// Module-wide and main-thread only; valid within one Agent::think.

#include <cstdint>

namespace zyn::mission {

struct AiScratch {
    uint32_t extra_command_bits = 0;  // cleared at the start of every think
    uint32_t extra_input_bits = 0;    // cleared at the start of every think
    uint32_t previous_decision_word = 0;  // set before each action decision
};

[[nodiscard]] AiScratch& ai_scratch();

}  // namespace zyn::mission
