#pragma once
// The numbers an agent's sounds are made of: the engine sound slots the
// agent plays by number, the pitch of a random spread, the fixed voice pitch
// of an agent, and how loud a server tells a listener a sound is.

#include <cstdint>

namespace zyn::mission {

class Agent;

// What Agent::emit_sound plays: an engine sound slot, or a module sound on
// the agent's first or second voice channel. The network event differs by it.
enum class AgentSoundType : int32_t {
    slot = 0,
    voice_1 = 1,
    voice_2 = 2,
};

// Engine sound slots of the agent's own sounds.
constexpr int32_t kSlotStepHuman = 15;
constexpr int32_t kSlotStepHumanIndoors = 16;
constexpr int32_t kSlotStepWater = 17;
constexpr int32_t kSlotSwordSwing = 14;
constexpr int32_t kSlotReloadCrossbow = 43;
constexpr int32_t kSlotReloadCrossbowContinue = 44;
constexpr int32_t kSlotPullBow = 45;
constexpr int32_t kSlotPullArrow = 46;
constexpr int32_t kSlotBodyFall = 90;
constexpr int32_t kSlotNeigh = 97;
constexpr int32_t kSlotHorseWalk = 103;
constexpr int32_t kSlotHorseTrot = 104;
constexpr int32_t kSlotHorseCanter = 105;
constexpr int32_t kSlotHorseGallop = 106;

// Step-sound overrides (Agent::footstep_values), in order.
enum StepSoundOverride : int32_t {
    kStepOverrideWater = 0,
    kStepOverrideA = 1,
    kStepOverrideB = 2,
    kStepOverrideC = 3,
    kStepOverrideD = 4,
};
constexpr int32_t kStepSoundDefault = -2;  // the slot plays
constexpr int32_t kStepSoundSilent = -1;

// Sounds not in the slot table are heard this far, metres.
constexpr float kDefaultHearingDistance = 30.0f;

// The pitch factor of a spread draw r: 1 + r above, 1 / (1 - r) below, so a
// spread lowers and raises the pitch by the same ratio; 1 near 0.
[[nodiscard]] float pitch_of_spread(float r);
// The voice pitch a human keeps all battle, from its id, troop and the party
// it came from: within [1 / 1.15, 1.15) when the hash sum is not negative.
[[nodiscard]] float fixed_voice_pitch(int32_t agent_id, int32_t troop, int32_t party);

// A horse whose horse item makes no voice and no hoof sounds.
[[nodiscard]] bool is_silent_horse(const Agent& horse);

// The swing of a released melee attack at the weapon bone and, on foot, a
// cry that grows likelier with the hold power (1 to 1.3).
void play_swing_sounds(Agent& agent, float hold_power);
// The charge cry of a player who held a full attack long enough.
constexpr int32_t kVoiceChargeCry = 4;

// How loud a server tells a listener a sound is: 0 heard everywhere, 2 its
// own sound or within half the hearing distance, else 4.
enum AgentSoundVolume : int32_t {
    kVolumeEverywhere = 0,
    kVolumeNear = 2,
    kVolumeFar = 4,
};
[[nodiscard]] int32_t sound_volume_class(bool heard_everywhere, bool own, float distance_squared,
                                         float hearing_distance_squared);

}  // namespace zyn::mission
