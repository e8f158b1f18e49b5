// The sounds of an agent's feet and of the sound events placed on its
// action sequences: steps and hooves by ground and gait, splashes in water,
// the bow's pull, the crossbow's reload and the body's fall.

#include <algorithm>
#include <array>

#include "core/random/random_draws.h"
#include "mission/agent/animation/action.h"
#include "mission/agent/animation/action_channel.h"
#include "mission/agent/agent.h"
#include "mission/agent/agent_pending_steps.h"
#include "mission/agent/agent_sounds.h"
#include "mission/mission.h"
#include "scene/sites/site.h"
#include "scene/sites/site_table.h"
#include "script/items/item_kind.h"
#include "sound/sound_system.h"

namespace zyn::mission {

namespace {

constexpr float kStepLift = 0.1f;  // steps and splashes sound this far above the feet
// The draw below adds 0 to 0.4, so a step's pitch lies between 0.8 and 1.2 and repeated steps
// don't sound alike.
constexpr float kStepPitchBase = 0.8f;
constexpr float kStepPitchRange = 0.4f;
constexpr float kSplashPitchBase = 0.95f;
constexpr float kSplashSlowSpeed = 1.2f;  // metres per second below which a splash sounds higher
constexpr float kSplashSpeedPitch = 0.3f;
constexpr float kSplashMaxRaise = 0.5f;
constexpr float kSplashPitchRange = 0.1f;
constexpr float kEventPitchBase = 0.9f;
constexpr float kEventPitchRange = 0.2f;
constexpr float kFallPitchBase = 0.8f;
constexpr float kFallPitchRange = 0.4f;
constexpr uint32_t kSiteIndoors = 0x1;
constexpr uint32_t kGaitBits = 0x7;

constexpr int32_t kPullBowAction = 178;
// All four actions sound at event 0, but only 184 and 185 also have the continuing sound at event
// 1.
constexpr std::array<int32_t, 4> kReloadStartActions{184, 185, 199, 473};
constexpr std::array<int32_t, 2> kReloadContinueActions{184, 185};
constexpr std::array<int32_t, 13> kFallActions{428, 429, 430, 431, 432, 433, 434, 435, 436, 437, 438, 440, 568};
constexpr int32_t kLastFallAction = 569;

template <size_t N>
bool is_one_of(const std::array<int32_t, N>& actions, int32_t action)
{
    return std::find(actions.begin(), actions.end(), action) != actions.end();
}

// The numbers are listed one by one because they are not a closed range: 439 lies among them and
// is not a fall.
bool is_fall_action(int32_t action) { return action == kLastFallAction || is_one_of(kFallActions, action); }

float event_pitch() { return kEventPitchBase + kEventPitchRange * core::random_unit_float(); }

// A crossbow's reload sound, here only, on the agent's third sound channel
// so that a cancelled reload can stop it.
void play_reload_sound(Agent& agent, int32_t slot)
{
    // Goes straight to the sound system instead of through emit_sound, so no player is sent it.
    // The slot indexes the engine table unchecked here, so it must be a valid slot number; both
    // callers pass constants.
    sound::SoundSystem& system = sound::sound_system();
    sound::SoundPlayRequest request;
    request.position = agent.position.to_vec3();
    request.velocity = core::Vec3{agent.velocity[0], agent.velocity[1], agent.velocity[2]};
    request.frequency_factor = event_pitch();
    request.channel_out = &agent.sound_channels[Agent::kReloadSoundChannel];
    system.play_sound(system.engine_sound_ids[slot], request, 0);
}

// The step's slot and override for a human or horse; slot -1: no step.
struct StepChoice {
    int32_t slot = -1;
    int32_t override_index = kStepOverrideA;
};

// `kind` is the event number of the footstep sequence. A human steps on 0 and 1. A horse has
// events 0 to 3, and the faster the gait the fewer of them sound: two per cycle at walk and trot,
// one at canter and gallop. The override index goes with the slot, so the same index stands for
// another step on a human than on a horse.
StepChoice choose_step(const Agent& agent, int32_t kind, bool in_water, bool indoors)
{
    StepChoice step;
    if (agent.is_human()) {
        if (kind > 1)
            return step;
        if (in_water)
            return {kSlotStepWater, kStepOverrideWater};
        return indoors ? StepChoice{kSlotStepHumanIndoors, kStepOverrideA} : StepChoice{kSlotStepHuman, kStepOverrideB};
    }
    if (is_silent_horse(agent))
        return step;
    if (in_water)
        return kind == 2 || kind == 3 ? StepChoice{kSlotStepWater, kStepOverrideWater} : step;
    const bool front = kind == 0 || kind == 2;
    // Only the low three bits hold the gait; 1, 6 and 7 fall to the default and stay silent.
    switch (agent.movement_flags & kGaitBits) {
    case 0:
    case 2:
        return front ? StepChoice{kSlotHorseWalk, kStepOverrideA} : step;
    case 3:
        return front ? StepChoice{kSlotHorseTrot, kStepOverrideB} : step;
    case 4:
        return kind == 0 ? StepChoice{kSlotHorseCanter, kStepOverrideC} : step;
    case 5:
        return kind == 0 ? StepChoice{kSlotHorseGallop, kStepOverrideD} : step;
    default:
        return step;
    }
}

}  // namespace

void Agent::play_step_sound(int32_t kind)
{
    const Mission& m = *mission();
    if (m.step_sounds_muted)
        return;
    const scene::Site* site = scene::find_site(m.site);
    const bool in_water = m.water_level >= position.z;
    const StepChoice step = choose_step(*this, kind, in_water, site && (site->flags & kSiteIndoors) != 0);
    if (step.slot < 0)
        return;
    // -1 silences the step, -2 leaves the chosen slot, and 0 or above is a module sound that
    // replaces it.
    const int32_t overriding = footstep_values[static_cast<size_t>(step.override_index)];
    if (overriding == kStepSoundSilent)
        return;
    const core::Vec3 at = position.to_vec3() + core::Vec3{0.0f, 0.0f, kStepLift};
    const float pitch = kStepPitchBase + kStepPitchRange * core::random_unit_float();
    // A module sound needs a voice type, since emit_sound would look a slot type up in the engine
    // table. On the second voice channel it also cuts off whatever plays there, such as the
    // previous step. Both calls pass false for the own-player switch, so the player's own steps
    // keep their place in the world.
    if (overriding >= 0)
        emit_sound(false, AgentSoundType::voice_2, false, overriding, overriding, at, pitch);
    else
        emit_sound(false, AgentSoundType::slot, false, step.slot, step.slot, at, pitch);
}

void Agent::play_splash(float speed)
{
    // At 0.2 the raise is (1.2 - 0.2) * 0.3 = 0.3, giving a pitch from 1.25 to 1.35; from 1.2
    // upwards the lower clamp leaves no raise.
    const float raise = std::clamp((kSplashSlowSpeed - speed) * kSplashSpeedPitch, 0.0f, kSplashMaxRaise);
    const float pitch = kSplashPitchBase + raise + kSplashPitchRange * core::random_unit_float();
    play_local_sound(kSlotStepWater, position.to_vec3() + core::Vec3{0.0f, 0.0f, kStepLift}, pitch);
}

void fire_sequence_event(Agent& agent, int32_t channel, int32_t action, int32_t event, uint32_t sequence_flags)
{
    const core::Vec3 at = agent.position.to_vec3();
    // Events of the upper channel end here, so that channel never makes steps or falls, whatever
    // its sequence flags say.
    if (channel == kUpperChannel) {
        if (event == 0 && action == kPullBowAction) {
            agent.play_local_sound(kSlotPullArrow, at, event_pitch());
        } else if (event == 0 && is_one_of(kReloadStartActions, action)) {
            play_reload_sound(agent, kSlotReloadCrossbow);
        } else if (event == 1 && action == kPullBowAction) {
            agent.play_local_sound(kSlotPullBow, at, event_pitch());
        } else if (event == 1 && is_one_of(kReloadContinueActions, action)) {
            play_reload_sound(agent, kSlotReloadCrossbowContinue);
        }
        return;
    }
    // The fall and footstep flags are tested separately, so one event can sound both.
    if ((sequence_flags & kSequenceSounds) != 0 && event == 0 && is_fall_action(action))
        agent.play_local_sound(kSlotBodyFall, at, kFallPitchBase + kFallPitchRange * core::random_unit_float());
    if ((sequence_flags & kSequenceFootsteps) == 0)
        return;
    const Mission& m = *mission();
    // At exactly the water level the step path is taken, and play_step_sound then picks the water
    // slot because its own test includes equality. Below it the depth is what play_splash
    // receives, so shallow water splashes higher. A human splashes on each event, a horse only on
    // event 3.
    if (agent.position.z >= m.water_level)
        agent.play_step_sound(event);
    else if (agent.is_human() || event == 3)
        agent.play_splash(m.water_level - agent.position.z);
}

}  // namespace zyn::mission
