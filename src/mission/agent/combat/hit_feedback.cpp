/*
 * Sends the side effects of a hit to those who should notice it: a sound or network event for the
 * shooter, a push event for a remote victim, and the rearing of a horse. The two network functions
 * do nothing unless this game is the server. Rearing is split in two: does_horse_rear_at only
 * decides, and rear_horse then acts without testing again.
 */
#include "mission/agent/combat/hit_feedback.h"

#include <cmath>

#include "config/battle_settings.h"
#include "core/context/game_context.h"
#include "mission/agent/agent.h"
#include "mission/agent/animation/action_channel.h"
#include "mission/agent/combat/hit.h"
#include "mission/mission.h"
#include "mission/network/mission_network.h"
#include "script/items/item_kind.h"
#include "sound/engine_sounds.h"
#include "sound/sound_system.h"

namespace zyn::mission {

namespace {

constexpr int32_t kDamagePierce = 1;
constexpr int32_t kVoiceHorseRear = 0;
constexpr int32_t kActionHorseRear = 559;
constexpr int32_t kRearPriorityLimit = 74;   // a stronger lower-body action is not broken off
constexpr float kLeastFrontDistance = 0.5f;  // metres before the horse the man must stand

}  // namespace

void play_hit_confirmation_sound()
{
    sound::SoundSystem& system = sound::sound_system();
    const int32_t id = system.engine_sound_ids[sound::kSndMpArrowHitTarget];
    // A negative id means there is no sound to play, so the confirmation stays silent.
    if (id < 0)
        return;
    sound::SoundPlayRequest request;
    request.flags = sound::kSampleFlat;
    system.play_sound(id, request, 0);
}

void confirm_hit_to_shooter(Mission& m, const Hit& hit, int32_t attacker, float d)
{
    // The damage is tested after rounding, so 0.4 confirms nothing while 0.5 counts as 1.
    if (!core::game_context().is_server() || (hit.flags & kHitFlagMissile) == 0 || attacker < 0 ||
        !(std::lround(d) > 0))
        return;
    // The server's own player needs no event; the sound plays here directly.
    if (attacker == m.player_agent) {
        play_hit_confirmation_sound();
        return;
    }
    const Agent& shooter = m.get_agent(attacker);
    if (shooter.network_player < 0 || shooter.controller != kControllerRemotePlayer)
        return;
    MissionEvent event;
    event.kind = MissionEventKind::hit_confirmed;
    event.player = shooter.network_player;
    mission_network().send_event(event);
}

void tell_player_of_push(const Agent& victim, const core::Vec3& push)
{
    if (!core::game_context().is_server() || victim.controller != kControllerRemotePlayer || victim.network_player < 0)
        return;
    MissionEvent event;
    event.kind = MissionEventKind::agent_knockback;
    event.player = victim.network_player;
    event.agent = victim.id();
    event.direction = push;
    mission_network().send_event(event);
}

bool does_horse_rear_at(const Agent& horse, const Hit& hit, const Agent* attacker)
{
    const config::settings::BattleSettings& battle = config::settings::battle;
    const script::ItemKind* weapon = hit.weapon.find_kind();
    // The limits for length and speed must be exceeded, while damage equal to its minimum is
    // enough.
    if (!battle.bHorsesRearWithAttack || !weapon || weapon->get_type() != script::kItemTypePolearm ||
        !(weapon->get_length_m() > battle.fLancePikeEffectMinLength) ||
        !(hit.damage >= battle.fLancePikeEffectMinDamage) || hit.damage_type != kDamagePierce || hit.uses_thrust == 0 ||
        !(horse.local_speed[1] > battle.fLancePikeEffectSpeed))
        return false;
    if (!attacker || attacker->has_mount())
        return false;
    // The man stands in the horse's way: the horse runs at him.
    const float ahead = horse.facing.dot3(horse.position - attacker->position);
    // The vector runs from man to horse, so a man in front gives a negative value: 3 metres
    // straight ahead is -3 and passes, 0.4 metres is -0.4 and does not.
    return ahead < -kLeastFrontDistance && horse.channels[kLowerChannel].priority() < kRearPriorityLimit;
}

void rear_horse(Agent& horse)
{
    horse.play_voice(true, kVoiceHorseRear);
    (void)horse.set_action(kLowerChannel, kActionHorseRear);
}

}  // namespace zyn::mission
