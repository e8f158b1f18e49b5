// Agent state from the server on clients: the mount and network cells, the
// place within the cell, the heading, the look pitch and the channels'
// requests as the server sends them; and on the server, a remote player's
// controls as its client sends them. Position and heading changes go into
// the visual offset and the heading offset, which the agent step lets
// spring back, so nothing jumps on screen; the client's own prediction of
// its player's agent is left alone.
//
// What the server sends is outside input: a mount that is not a live horse,
// a cell past any scene, an action the table does not hold or a channel
// other than the two are logged and change nothing.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/context/game_context.h"
#include "core/context/script_registers.h"
#include "core/log/log.h"
#include "core/tasks/game_clock.h"
#include "mission/agent/agent.h"
#include "mission/agent/animation/action_numbers.h"
#include "mission/agent/motion/agent_proxy.h"
#include "mission/mission.h"
#include "mission/network/network_players.h"
#include "resources/animation/skeleton_anim.h"
#include "resources/animation/skeleton_animator.h"
#include "resources/meshes/meta_mesh.h"
#include "scene/entities/entity.h"
#include "scene/entities/agent_visual_entity.h"
#include "script/items/item_slot.h"

namespace zyn::mission {

namespace {

constexpr float kNetworkCellSize = 20.0f;
// Cells farther out than this lie past any scene (20 km from the origin).
constexpr int32_t kMaxNetworkCell = 1000;
constexpr int32_t kMountedTrigger = -55;
constexpr int32_t kDismountedTrigger = -56;
constexpr int32_t kMountingAction = 140;
constexpr int32_t kDismountingAction = 141;
constexpr int32_t kMountChangeUpperClear = -33;
constexpr int32_t kLanceReadyAction = 128;
constexpr uint32_t kClearHistoryMark = 0x20000000;
constexpr uint64_t kEchoWindowTicks = 50000;  // 0.5 s of the mission clock
constexpr uint32_t kAllPasses = 0xffff;
constexpr int32_t kMeshesPerWeaponSlot = 3;

// Action classes of accepts_action_class.
constexpr int32_t kClassOnFoot = 0;
constexpr int32_t kClassAny = 1;
constexpr int32_t kClassHorse = 2;

bool is_finite(const core::Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Whether the player's agent already played this request itself: an entry
// of its action ring from the last half second with this channel, this
// request and the client's mark. Entries older than the window never
// count, so an echo that comes late is applied.
bool is_own_recent_request(const Mission& m, int32_t channel, int32_t request)
{
    const PlayerRing<PlayerActionRecord>& ring = m.player_action_ring;
    const uint64_t since = m.previous_clock > kEchoWindowTicks ? m.previous_clock - kEchoWindowTicks : 0;
    for (int32_t i = ring.count - 1; i >= 0; --i) {
        const PlayerActionRecord& entry = ring.entry(i);
        if (entry.stamp < since)
            break;
        if (entry.channel == channel && entry.request == request && entry.mark != 0)
            return true;
    }
    return false;
}

}  // namespace

bool Agent::accepts_action_class(int32_t action_class) const
{
    switch (action_class) {
    case kClassOnFoot:
        return !(is_human() && has_mount());
    case kClassAny:
        return true;
    case kClassHorse:
        return kind == kAgentHorse;
    default:
        return false;
    }
}

void Agent::apply_network_mount(int32_t mount_id, int32_t cell_x, int32_t cell_y, int32_t cell_z)
{
    Mission& owner = *mission();
    if (mount_id != -1 &&
        (mount_id == id() || !owner.is_live_agent(mount_id) || owner.get_agent(mount_id).kind != kAgentHorse)) {
        core::log_message("Synchronization error: agent %d mounts %d, which is no live horse", id(), mount_id);
        return;
    }
    const int32_t cells[3] = {cell_x, cell_y, cell_z};
    for (int32_t cell : cells) {
        if (std::abs(cell) > kMaxNetworkCell) {
            core::log_message("Synchronization error: agent %d in network cell %d, %d, %d", id(), cell_x, cell_y,
                              cell_z);
            return;
        }
    }
    if (mount_id != mount) {
        if (owner.is_live_agent(mount))
            owner.get_agent(mount).action_controls = 0;
        if (is_human()) {
            const int32_t old_mount = mount;
            if (old_mount != -1 && mount_id == -1) {
                core::script_registers().set_trigger_param(0, id());
                core::script_registers().set_trigger_param(1, old_mount);
                owner.run_template_triggers(kDismountedTrigger);
            } else if (old_mount == -1 && mount_id != -1) {
                core::script_registers().set_trigger_param(0, id());
                core::script_registers().set_trigger_param(1, mount_id);
                owner.run_template_triggers(kMountedTrigger);
            }
            mount = mount_id;
            if (owner.player_agent == id() ||
                (network_player >= 0 && network_player == network_players().local_player()))
                owner.empty_player_rings();
            attack.attack_phase = kAttackIdle;
            attack.defend_phase = 0;
            if (is_alive()) {
                (void)set_action(kUpperChannel, kMountChangeUpperClear);
                (void)set_action(kLowerChannel, mount_id == -1 ? kDismountingAction : kMountingAction);
                riding_values.horse_turn = 0.0f;
                marker_dirty = 1;
            }
        }
    }
    network_cell = {cell_x, cell_y, cell_z};
}

void Agent::apply_network_position(const core::Vec3& offset)
{
    Mission& owner = *mission();
    const bool own_body = owner.player_agent >= 0 &&
                          (owner.player_agent == id() || (kind == kAgentHorse && rider == owner.player_agent));
    if (own_body && owner.client_correction)
        return;
    if (!is_finite(offset))
        return;
    const core::Vec4 p{kNetworkCellSize * static_cast<float>(network_cell[0]) + offset.x,
                       kNetworkCellSize * static_cast<float>(network_cell[1]) + offset.y,
                       kNetworkCellSize * static_cast<float>(network_cell[2]) + offset.z, 0.0f};
    visual_offset.x += position.x - p.x;
    visual_offset.y += position.y - p.y;
    visual_offset.z += position.z - p.z;
    position = p;
    if (proxy && proxy->character)
        proxy->character->set_position({p.x, p.y, p.z});
    if (kind == kAgentHorse && has_rider()) {
        Agent& carried = owner.get_agent(rider);
        carried.position = p;
        carried.visual_offset = core::Vec4{};
        carried.visual_offset_decay = 0.0f;
    }
}

void Agent::apply_network_heading(float yaw)
{
    if (!std::isfinite(yaw))
        return;
    const float old_heading = facing_yaw;
    set_facing_yaw(yaw);
    turn_offsets[0] += wrap_yaw(old_heading - facing_yaw);
}

void Agent::apply_remote_controls(uint32_t input_word, const core::Vec3& look_vector, float yaw)
{
    action_controls = input_word;
    const bool finite = std::isfinite(look_vector.x) && std::isfinite(look_vector.y) && std::isfinite(look_vector.z) &&
                        std::isfinite(yaw);
    if (!finite || (look_vector.x == 0.0f && look_vector.y == 0.0f))
        return;
    set_direction_z(look.direction, look_vector.z);
    const float turned = wrap_yaw(yaw);
    turn_offsets[1] += wrap_yaw(look.yaw - turned);
    look.set_yaw(turned);
}

void Agent::apply_network_look_z(float z)
{
    if (!std::isfinite(z))
        return;
    turn_offsets[2] += look.direction.z - z;
    set_look_pitch(z);
}

void Agent::apply_network_action(int32_t channel, int32_t request)
{
    if (channel != kLowerChannel && channel != kUpperChannel) {
        core::log_message("Synchronization error: agent %d action on channel %d", id(), channel);
        return;
    }
    if (!entity)
        return;
    // The action and its flags.
    const ActionTable& table = get_actions();
    int32_t action = -1;
    uint32_t flags = 0;
    if (request >= 0) {
        if (request >= table.count()) {
            core::log_message("Synchronization error: agent %d action %d past the %d actions", id(), request,
                              table.count());
            return;
        }
        action = request;
        const Action& chosen = table.get(action);
        flags = chosen.channel_flags;
        const resources::SkeletonAnimator* skeleton = scene::agent_visual_animator(*entity);
        if (chosen.sequence_count > 0 && chosen.sequences && skeleton) {
            const resources::SkeletonAnim* anim = chosen.sequence(0).animation.anim;
            if (anim && static_cast<int32_t>(anim->tracks.size()) != skeleton->bone_count())
                return;
        }
    } else {
        const int64_t n = -static_cast<int64_t>(request);
        flags = static_cast<uint32_t>(n >> 1) | ((n & 1) != 0 ? kClearHistoryMark : 0u);
    }
    // The player's own requests come back from the server: the client played them already.
    Mission& owner = *mission();
    const core::GameContext& context = core::game_context();
    const int32_t recorded = request >= 0 ? request : -static_cast<int32_t>(flags);
    if (context.is_client() && owner.player_agent == id() && is_own_recent_request(owner, channel, recorded))
        return;
    // The request takes the channel unless it already plays that action.
    ActionChannel& target = channels[static_cast<size_t>(channel)];
    if (target.action == action)
        return;
    target.requested = action;
    target.priority_word = flags;
    if (owner.player_agent == id() && action == kLanceReadyAction && lance_readiness > 0.0f)
        lance_readiness = 0.0f;
    // The playback speed.
    const bool reload = is_reload_action(request);
    float item_factor = 1.0f;
    if ((flags & kChannelWeaponSpeed) != 0) {
        item_factor = get_weapon_speed_factor(0, reload);
    } else if ((flags & kChannelOffHandSpeed) != 0) {
        item_factor = get_off_hand_speed_factor();
    }
    const float base = factors[reload ? kFactorReloadSpeed : kFactorActionSpeed];
    target.speed = std::clamp(base * item_factor, kMinChannelSpeed, kMaxChannelSpeed);
    // A restart plays the channel's animation from its beginning.
    if ((flags & kChannelRestart) != 0) {
        if (resources::SkeletonAnimator* skeleton = scene::agent_visual_animator(*entity);
            skeleton && channel < skeleton->channel_count()) {
            skeleton->channel(channel).progress = 0.0f;
            skeleton->channel(channel).last_step = 0.0f;
        }
    }
    // Some upper-body actions hide the wielded weapon while they play.
    if (channel == kUpperChannel && wielded[0] >= 0 && wielded[0] < kWeaponSlotCount) {
        if (resources::MetaMesh* mesh = item_meshes[static_cast<size_t>(wielded[0] * kMeshesPerWeaponSlot)])
            mesh->set_visibility_mask((flags & kChannelHideWieldedItem) != 0 ? 0u : kAllPasses);
    }
}

}  // namespace zyn::mission
