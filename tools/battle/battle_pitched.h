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
bool run_pitched_battle(uint32_t seed, float cap_seconds, BattlePictures* pictures = nullptr);

}  // namespace zyn::tools
