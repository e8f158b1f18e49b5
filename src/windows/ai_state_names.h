#pragma once
// The words the mission debug window shows for an agent's AI state: its
// behaviour, combat state, ranged-target state and the flags of its look
// and move targets.

#include <cstdint>

#include "core/text/engine_string.h"

namespace zyn::windows {

// "melee" for behaviour 4; "invalid" for a number the AI does not use.
[[nodiscard]] core::EngineString ai_behavior_name(int32_t behavior);
// State 7 is "seeking" for a ranged weapon, else "blocking".
[[nodiscard]] core::EngineString ai_combat_state_name(int32_t state, bool ranged);
[[nodiscard]] core::EngineString ai_ranged_target_state_name(int32_t state);
// "aiming at position", "looking at agent", ...
[[nodiscard]] core::EngineString ai_look_flags_text(int32_t flags);
// "running to position, approaching, charging", "walking to nowhere", ...
[[nodiscard]] core::EngineString ai_move_flags_text(int32_t flags);

}  // namespace zyn::windows
