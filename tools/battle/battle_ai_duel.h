#pragma once
// zyn_battle --ai-duel: one swordsman of each army, with the Sample's sword
// and shield, left to the AI 20 m apart on the battlefield. Once per second
// of battle the runner prints each one's behaviour, combat state and alarm
// bit, health and the distance between them, until one falls or the frames
// run out.

#include <cstdint>

namespace zyn::tools {

constexpr int32_t kDefaultAiDuelFrames = 60 * 60;  // a minute of battle

// False, with a message on stderr, when the duel could not be set up.
bool run_ai_duel(int32_t frames);

}  // namespace zyn::tools
