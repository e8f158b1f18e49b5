// Every sound an agent makes goes through Agent::emit_sound: played here
// at a position with the agent's velocity and a pitch, and on a server sent
// to each player near enough to hear it, telling that player whether it is
// its own. Around it: slot sounds at the head, voices, and local sounds.

#include "mission/agent/agent_sounds.h"

#include <algorithm>

#include "config/application_settings.h"
#include "core/context/game_context.h"
#include "core/random/random_draws.h"
#include "mission/agent/agent.h"
#include "mission/agent/agent_pending_steps.h"
#include "mission/mission.h"
#include "mission/network/mission_network.h"
#include "resources/animation/skeleton_animator.h"
#include "resources/characters/face_params.h"
#include "resources/characters/skin.h"
#include "scene/entities/entity.h"
#include "scene/entities/skeleton_entity_animator.h"
#include "script/items/item_kind.h"
#include "sound/sound_system.h"

namespace zyn::mission {

namespace {

constexpr float kPitchDeadZone = 0.001f;
constexpr float kHeadBelowTop = 0.3f;  // the head sound sits this far below the agent's height
constexpr int32_t kHorseHeadBone = 7;
constexpr float kNeighPitchBase = 0.8f;
constexpr float kNeighPitchRange = 0.4f;
constexpr uint32_t kHorseSilentHigh = 0x400000;  // high half of the horse item's flags: no voice, no hooves
constexpr int32_t kNoTroopVoice = 0;
constexpr int32_t kWeaponBone = 19;
constexpr float kSwingPitchBase = 0.8f;
constexpr float kSwingPitchRange = 0.4f;
constexpr float kCryPerHoldPower = 3.5f;  // the chance of a cry per unit of hold power above 1
constexpr float kHighCryChance = 0.3f;
constexpr int32_t kVoiceHighCry = 2;
constexpr int32_t kVoiceLowCry = 3;  // the sample tag of an agent without a troop voice

// The voice hash, as 32-bit arithmetic wraps; the remainder keeps the dividend's sign.
constexpr uint32_t kVoiceIdBias = 29;
constexpr uint32_t kVoiceIdFactor = 5373;
constexpr uint32_t kVoiceTroopFactor = 30447;
constexpr uint32_t kVoicePartyFactor = 148653;
constexpr int32_t kVoiceFirstModulus = 6977;
constexpr int32_t kVoiceSecondFactor = 1311;
constexpr int32_t kVoiceSecondModulus = 871;
constexpr float kVoiceSpread = 0.3f;

core::Vec3 to_vec3(const std::array<float, 3>& v) { return core::Vec3{v[0], v[1], v[2]}; }

// A bone's world position; the entity's (or the agent's) origin without a posed skeleton.
core::Vec3 bone_position(const Agent& agent, int32_t bone)
{
    if (!agent.entity)
        return agent.position.to_vec3();
    auto* skeleton = dynamic_cast<scene::SkeletonEntityAnimator*>(agent.entity->animator.get());
    if (!skeleton || skeleton->animator().bone_count() <= bone)
        return agent.entity->origin();
    return agent.entity->get_frame().transform_to_global(skeleton->animator().get_bone_frame(bone)).origin.to_vec3();
}

// The module sound of an engine slot; -1 outside the table or when the module lacks it.
int32_t slot_sound(const sound::SoundSystem& system, int32_t slot)
{
    return slot >= 0 && slot < sound::kEngineSoundCount ? system.engine_sound_ids[slot] : -1;
}

bool is_heard_everywhere(const sound::SoundSystem& system, int32_t sound)
{
    return sound >= 0 && sound < system.sound_count() && (system.sounds[sound].flags & sound::kSoundRelayToAll) != 0;
}

float hearing_distance_squared(const sound::SoundSystem& system, AgentSoundType type, int32_t sound)
{
    float distance = kDefaultHearingDistance;
    if (type == AgentSoundType::slot && sound >= 0 && sound < sound::kEngineSoundCount)
        distance = system.engine_sound_relay_distances[sound];
    return distance * distance;
}

// Where a player listens: its agent while that lives, else its camera.
core::Vec3 listener_position(const Mission& m, const NetworkPlayers& players, int32_t player, int32_t& agent)
{
    agent = players.peer_agent(player);
    if (agent >= 0 && m.is_live_agent(agent) && m.get_agent(agent).is_alive())
        return m.get_agent(agent).position.to_vec3();
    agent = -1;
    return players.peer_position(player);
}

}  // namespace

float pitch_of_spread(float r)
{
    if (r > kPitchDeadZone)
        return 1.0f + r;
    if (r < -kPitchDeadZone)
        return 1.0f / (1.0f - r);
    return 1.0f;
}

float fixed_voice_pitch(int32_t agent_id, int32_t troop, int32_t party)
{
    const uint32_t sum = (static_cast<uint32_t>(agent_id) + kVoiceIdBias) * kVoiceIdFactor +
                         static_cast<uint32_t>(troop) * kVoiceTroopFactor +
                         static_cast<uint32_t>(party) * kVoicePartyFactor;
    int32_t h = static_cast<int32_t>(sum) % kVoiceFirstModulus;
    h = h * kVoiceSecondFactor % kVoiceSecondModulus;
    const float x = (static_cast<float>(h) / static_cast<float>(kVoiceSecondModulus) - 0.5f) * kVoiceSpread;
    return pitch_of_spread(x);
}

bool is_silent_horse(const Agent& horse)
{
    const script::ItemKind* kind = horse.horse_item.find_kind();
    return kind && (static_cast<uint32_t>(kind->flags >> 32) & kHorseSilentHigh) != 0;
}

int32_t sound_volume_class(bool heard_everywhere, bool own, float distance_squared, float hearing_distance_squared)
{
    if (heard_everywhere)
        return kVolumeEverywhere;
    return own || distance_squared < hearing_distance_squared * 0.25f ? kVolumeNear : kVolumeFar;
}

void Agent::emit_sound(bool send, AgentSoundType type, bool own_switch, int32_t sound, int32_t own_sound,
                       const core::Vec3& at, float pitch)
{
    Mission& m = *mission();
    const bool own = own_switch && m.player_agent == index;
    const int32_t played = own ? own_sound : sound;
    sound::SoundSystem& system = sound::sound_system();
    if (played >= 0) {
        sound::SoundPlayRequest request;
        request.position = at;
        request.velocity = to_vec3(velocity);
        request.frequency_factor = pitch;
        if (own)
            request.flags |= sound::kSampleFlat;  // the player's own sounds are heard in the head
        int32_t tag = 0;
        if (type != AgentSoundType::slot) {
            // A voice channel holds one sound: the new one replaces what plays there.
            sound::SoundChannelIndex& channel = sound_channels[type == AgentSoundType::voice_1 ? 0 : 1];
            if (channel.get() >= 0)
                (void)system.stop_sound_channel(channel.get());
            request.channel_out = &channel;
            tag = kNoTroopVoice;
        }
        system.play_sound(type == AgentSoundType::slot ? slot_sound(system, played) : played, request, tag);
    }
    if (!send || !core::game_context().is_server())
        return;
    // Each listener gets the main sound, or the own-player sound when the
    // agent is its own; the hearing distance is the sound's, not the pair's.
    const NetworkPlayers players = network_players();
    const float reach = hearing_distance_squared(system, type, sound);
    const int32_t module_sound = type == AgentSoundType::slot ? slot_sound(system, sound) : sound;
    const bool everywhere = is_heard_everywhere(system, module_sound);
    for (int32_t player = 1; player < config::settings::network.iNumPlayersLimit; ++player) {
        if (!players.is_peer_in_mission(player))
            continue;
        int32_t listener_agent = -1;
        const core::Vec3 listener = listener_position(m, players, player, listener_agent);
        const float d2 = (listener - at).length_squared();
        if (!everywhere && d2 > reach)
            continue;
        const bool listener_own = listener_agent == index;
        const int32_t sent = listener_own ? own_sound : sound;
        if (sent < 0)
            continue;
        MissionEvent event;
        event.kind = MissionEventKind::agent_sound;
        event.player = player;
        event.agent = index;
        event.sound_type = static_cast<int32_t>(type);
        event.sound = sent;
        event.own = listener_own;
        event.position = at;
        event.pitch = pitch;
        event.volume_class = sound_volume_class(everywhere, listener_own, d2, reach);
        mission_network().send_event(event);
    }
}

core::Vec3 Agent::get_head_sound_position() const
{
    const core::Vec3 base = entity ? entity->origin() : position.to_vec3();
    return base + core::Vec3{0.0f, 0.0f, get_height() - kHeadBelowTop};
}

void Agent::play_sound(bool send, int32_t slot, int32_t own_slot, float spread)
{
    const float r = (core::random_unit_float() * 2.0f - 1.0f) * spread;
    emit_sound(send, AgentSoundType::slot, true, slot, own_slot, get_head_sound_position(), pitch_of_spread(r));
}

float Agent::get_voice_pitch() const
{
    if (!is_human() || skin != 0 || (core::game_context().is_single_player() && mission()->player_agent == index))
        return 1.0f;
    return fixed_voice_pitch(index, troop, party);
}

void Agent::play_voice_sound(bool send, int32_t sound, bool channel_2)
{
    if (sound == -1 || !entity)
        return;
    emit_sound(send, channel_2 ? AgentSoundType::voice_2 : AgentSoundType::voice_1, true, sound, sound,
               entity->origin(), get_voice_pitch());
}

void Agent::play_voice(bool send, int32_t voice)
{
    if (!is_human()) {
        if (is_silent_horse(*this))
            return;
        const core::Vec3 at = bone_position(*this, kHorseHeadBone);
        const float pitch = kNeighPitchBase + kNeighPitchRange * core::random_unit_float();
        emit_sound(send, AgentSoundType::slot, true, kSlotNeigh, kSlotNeigh, at, pitch);
        return;
    }
    const resources::Skin* record = resources::find_skin(skin);
    if (!record || voice < 0 || voice >= resources::kSkinVoiceCount)
        return;
    const int32_t sound = record->voices[static_cast<size_t>(voice)];
    if (sound >= 0)
        play_voice_sound(send, sound, false);
}

void play_swing_sounds(Agent& agent, float hold_power)
{
    const float pitch = kSwingPitchBase + kSwingPitchRange * core::random_unit_float();
    agent.emit_sound(true, AgentSoundType::slot, true, kSlotSwordSwing, kSlotSwordSwing,
                     bone_position(agent, kWeaponBone), pitch);
    if (agent.has_mount() || core::random_unit_float() >= (hold_power - 1.0f) * kCryPerHoldPower)
        return;
    agent.play_voice(true, core::random_unit_float() < kHighCryChance ? kVoiceHighCry : kVoiceLowCry);
}

void Agent::play_local_sound(int32_t slot, const core::Vec3& at, float pitch)
{
    emit_sound(false, AgentSoundType::slot, false, slot, slot, at, pitch);
}

}  // namespace zyn::mission
