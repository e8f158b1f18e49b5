#pragma once
// zyn_battle --battle: the pitched battle of two AI armies on the Sample's
// battlefield, run at a fixed 1/60 s a frame until the template's trigger
// ends it (one side has no man alive) or the cap of battle time passes; the runner prints each side's
// casualties, the battle time, the wall-clock time of the mission frames
// and a digest of the battle's end state (equal digests, equal battles).

#include <cstdint>

namespace zyn::tools {

constexpr float kDefaultBattleCapSeconds = 600.0f;

class BattlePictures;

// False, with a message on stderr, when the battle could not be set up or
// a picture asked for could not be drawn.
// `army_scale` multiplies each side's army (1: the Sample's 50 a side).
bool run_pitched_battle(uint32_t seed, float cap_seconds, int32_t army_scale = 1, BattlePictures* pictures = nullptr);

}  // namespace zyn::tools
