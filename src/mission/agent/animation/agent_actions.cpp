#include <algorithm>

#include "config/battle_settings.h"
#include "core/context/game_context.h"
#include "mission/agent/animation/action_numbers.h"
#include "mission/agent/agent.h"
#include "mission/mission.h"
#include "mission/network/mission_network.h"
#include "resources/animation/skeleton_animator.h"
#include "resources/meshes/meta_mesh.h"
#include "scene/entities/entity.h"
#include "scene/entities/skeleton_entity_animator.h"
#include "script/items/item_kind.h"

namespace zyn::mission {

namespace {

constexpr uint32_t kStageBitsMask = 0xf00;  // the phased-reload stage in an item slot's word
constexpr uint32_t kReloadStage1 = 0x100;
constexpr uint32_t kReloadStage2 = 0x200;
constexpr int32_t kActionReloadCrossbow = 196;
constexpr int32_t kActionReloadStart = 473;
constexpr int32_t kActionReloadEnd = 474;
constexpr uint32_t kAllPasses = 0xffff;
constexpr int32_t kLeftFootBone = 3;
constexpr int32_t kRightFootBone = 6;
constexpr float kNoMatch = 100.0f;
constexpr float kBlendDefault = 1.5f;  // seconds, for a blend byte of 0
constexpr float kBlendStep = 0.1f;     // seconds per step of the blend byte above 1
constexpr float kBlendMargin = 0.01f;

resources::SkeletonAnimator* skeleton_of(const scene::Entity* entity)
{
    if (!entity)
        return nullptr;
    return entity->animator ? entity->animator->skeleton() : nullptr;
}

// The value the network sends for a request: the action, or for a clear
// -(2 x its priority + the history mark).
int32_t echo_value(int32_t request, uint32_t priority, uint32_t flags)
{
    if (request >= 0)
        return request;
    const int32_t mark = (flags & kChannelHistoryMark) != 0 ? 1 : 0;
    return -(2 * static_cast<int32_t>(priority) + mark);
}

}  // namespace

bool Agent::set_action(int32_t channel, int32_t request)
{
    if (channel != kLowerChannel && channel != kUpperChannel)
        return false;
    // A request of 0 or more names an action; -p clears with flags p.
    const int32_t action = request >= 0 ? request : -1;
    const uint32_t extra_flags = request >= 0 ? 0u : static_cast<uint32_t>(-static_cast<int64_t>(request));
    const bool marked = request != -1;
    // An action the table does not have is refused.
    const ActionTable& table = get_actions();
    if (action >= table.count())
        return false;
    // The request's flags and priority.
    const uint32_t flags = extra_flags | (action >= 0 ? table.get(action).channel_flags : 0u);
    const uint32_t priority = flags & kChannelPriorityMask;
    ActionChannel& target = channels[static_cast<size_t>(channel)];
    const bool repeat = action == target.requested && (action == -1 ? 0u : flags) == target.request_flags;
    // A lower priority does not interrupt a busy channel.
    if (priority < (target.priority_word & kChannelPriorityMask) && !target.is_idle())
        return false;
    // The channel takes the request.
    target.requested = action;
    target.request_flags = action >= 0 ? flags : 0u;
    target.priority_word = target.request_flags;

    const core::GameContext& context = core::game_context();
    // A crossbow reload cut short keeps the stage it reached in the item.
    const bool upper_or_masked = channel == kUpperChannel ||
                                 (action >= 0 && (table.get(action).flags & kActionBoneMask3) != 0);
    if (config::settings::battle.bUsePhasedReload && !context.is_client() && attack.attack_phase == kAttackReloading &&
        upper_or_masked && wielded[0] >= 0) {
        script::ItemSlot& weapon = items[static_cast<size_t>(wielded[0])];
        const script::ItemKind* kind = weapon.find_kind();
        const ActionChannel& upper = channels[kUpperChannel];
        if (kind && kind->get_type() == script::kItemTypeCrossbow) {
            uint32_t stage = 0;
            if ((upper.action == kActionReloadEnd && upper.progress > 0.7f) ||
                (upper.action == kActionReloadStart && upper.progress > 0.8f))
                stage = kReloadStage2;
            else if ((upper.action == kActionReloadCrossbow && upper.progress > 0.5f) ||
                     (upper.action == kActionReloadStart && upper.progress > 0.33f))
                stage = kReloadStage1;
            if (stage != 0)
                weapon.word = (weapon.word & ~kStageBitsMask) | stage;
        }
    }
    // The player's own requests are recorded.
    Mission& owner = *mission();
    if (owner.player_agent == id())
        owner.record_player_action(channel, request, (flags & kChannelHistoryMark) != 0 && context.is_client());
    // The playback speed.
    float item_factor = 1.0f;
    // The wielded item's speed factor: the weapon hand's for 0x200000, the
    // off hand's for 0x400000 alone (the weapon's while that hand is free).
    if ((flags & kChannelWeaponSpeed) != 0)
        item_factor = get_weapon_speed_factor(0, false);
    else if ((flags & kChannelOffHandSpeed) != 0)
        item_factor = get_off_hand_speed_factor();
    const float base = factors[is_reload_action(request) ? kFactorReloadSpeed : kFactorActionSpeed];
    target.speed = std::clamp(base * item_factor, kMinChannelSpeed, kMaxChannelSpeed);
    // A dismount faces the way the horse faces.
    if (action == kActionDismount && has_mount()) {
        const Agent& horse = get_mount();
        set_facing_yaw(horse.facing_yaw);
        turn_offsets[0] = horse.turn_offsets[0];
    }
    // The server tells the clients.
    const int32_t field = channel == kLowerChannel ? kReplicatedLowerAction : kReplicatedUpperAction;
    const bool send_marked = marked && (flags & kChannelReplicateUnmarked) == 0;
    if (context.is_server() && !repeat)
        mission_network().set_replicated_int(id(), field, echo_value(request, priority, flags), send_marked);
    // A restart plays the channel's animation from its beginning.
    if ((flags & kChannelRestart) != 0) {
        if (resources::SkeletonAnimator* skeleton = skeleton_of(entity);
            skeleton && channel < skeleton->channel_count()) {
            skeleton->channel(channel).progress = 0.0f;
            skeleton->channel(channel).last_step = 0.0f;
        }
    }
    // A lower-body action that moves the upper bones takes over the upper channel.
    ActionChannel& upper = channels[kUpperChannel];
    if (channel == kLowerChannel && action >= 0 && (table.get(action).flags & kActionBoneMask3) != 0 &&
        upper.action != -1 && priority > (upper.priority_word & kChannelPriorityMask)) {
        const bool had_request = !(upper.requested == -1 && upper.request_flags == 0);
        upper.requested = -1;
        upper.request_flags = 0;
        upper.priority_word = 0;
        if (had_request) {
            if (context.is_server())
                mission_network().set_replicated_int(id(), kReplicatedUpperAction, echo_value(-1, priority, flags),
                                                     send_marked);
            return true;
        }
    }
    // Some upper-body actions hide the wielded weapon while they play.
    if (channel == kUpperChannel && wielded[0] >= 0 && wielded[0] < kWeaponSlotCount) {
        if (resources::MetaMesh* mesh = item_meshes[static_cast<size_t>(wielded[0] * 3)])
            mesh->set_visibility_mask((flags & kChannelHideWieldedItem) != 0 ? 0u : kAllPasses);
    }
    return true;
}

void Agent::set_start_progress(int32_t channel, float progress)
{
    channels[static_cast<size_t>(channel)].start_progress = progress;
}

void Agent::start_sequence(int32_t channel, int32_t sequence)
{
    resources::SkeletonAnimator* skeleton = skeleton_of(entity);
    const ActionChannel& state = channels[static_cast<size_t>(channel)];
    if (!skeleton || channel >= skeleton->channel_count() || state.action < 0)
        return;
    const Action& action = get_actions().get(state.action);
    if (sequence < 0 || sequence >= action.sequence_count)
        return;
    const ActionSequence& played = action.sequence(sequence);
    // The blend and the duration, at the channel's speed.
    const uint32_t blend_byte = played.flags & kSequenceBlendMask;
    float blend = blend_byte == 0 ? kBlendDefault : static_cast<float>(blend_byte - 1) * kBlendStep;
    float duration = played.animation.duration;
    if (state.speed != 1.0f) {
        blend /= state.speed;
        duration /= state.speed;
    }
    // The animator's channel plays the sequence.
    skeleton->reset_channel(channel);
    resources::AnimChannel& animator_channel = skeleton->channel(channel);
    animator_channel.duration = duration;
    animator_channel.fade_in_time = blend + kBlendMargin;
    animator_channel.range = &played.animation;
    animator_channel.anim = played.animation.anim;
    animator_channel.looping = (played.flags & kSequenceLoops) != 0;
    // A walk starts at the phase whose feet best match the pose.
    if (!is_human() || (played.flags & (kSequenceWalkPhase | kSequenceWalkPhase2)) == 0)
        return;
    const int32_t samples = std::max(config::settings::battle.iNumWalkSamplePoints, 1);
    if (skeleton->bone_count() <= kRightFootBone)
        return;
    const core::Vec4 left = skeleton->get_bone_frame(kLeftFootBone).origin;
    const core::Vec4 right = skeleton->get_bone_frame(kRightFootBone).origin;
    float best = kNoMatch;
    float best_phase = 0.0f;
    for (int32_t i = 0; i < samples; ++i) {
        const float phase = static_cast<float>(i) / static_cast<float>(samples);
        const core::Vec4 l = skeleton->sample_bone_frame(played.animation, kLeftFootBone, phase).origin - left;
        const core::Vec4 r = skeleton->sample_bone_frame(played.animation, kRightFootBone, phase).origin - right;
        const float distance = l.dot3(l) + r.dot3(r);
        if (distance < best) {
            best = distance;
            best_phase = phase;
        }
    }
    animator_channel.progress = std::clamp(best_phase, 0.0f, 1.0f);
    animator_channel.last_step = 0.0f;
}

}  // namespace zyn::mission
