#pragma once
// A horse's part of the action state: its reins become a turn rate, a
// speed between backing up and a gallop, and one of six gaits with its
// lower-body action; and the horse's jump.

#include <cstdint>

namespace zyn::mission {

class Agent;

constexpr int32_t kHorseGaitCount = 6;
constexpr int32_t kHorseRearAction = 559;

struct HorseGait {
    float lower;      // the gait falls below this forward speed
    float upper;      // and rises above this one
    int32_t action;   // lower-body action (standing: 553, turning 562 or 563)
    float reference;  // speed of the action's cycle, x the agent's scale
};
extern const HorseGait kHorseGaits[kHorseGaitCount];

// The gait after one frame at forward speed `speed`: at most one step from `gait`.
[[nodiscard]] int32_t next_horse_gait(int32_t gait, float speed);

// The action state of a horse under control: the rider's skill, the turn, the
// gait from the input, the speed cap, the gait's action and the neck.
void update_horse_motion(Agent& horse, float dt, bool replaying);
// A jump asked of a horse: only fast enough and when its item allows it.
void try_horse_jump(Agent& horse, bool replaying);
// Servers tell every peer but the jumper's own player (a horse's: its
// rider's, or its own riderless) that the agent jumped.
void send_jump_event(const Agent& agent);

}  // namespace zyn::mission
