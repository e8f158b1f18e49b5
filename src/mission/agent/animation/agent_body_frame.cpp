// What finishes an agent's appearance each frame after its pose: the
// leaving and dying checks, the body frame that places its entity (upright
// and banked while alive, tilted onto the ground while it dies), and the
// mark over its head. While a ragdoll drives the body, its pose is read
// back instead (ragdoll/agent_ragdoll_pose.cpp).

#include <algorithm>
#include <cmath>

#include "config/battle_settings.h"
#include "core/context/game_context.h"
#include "core/tasks/game_clock.h"
#include "mission/agent/agent.h"
#include "mission/agent/animation/agent_marker.h"
#include "mission/agent/agent_network_events.h"
#include "mission/agent/agent_pending_steps.h"
#include "mission/agent/motion/agent_proxy.h"
#include "mission/network/network_players.h"
#include "mission/teams/division.h"
#include "mission/mission.h"
#include "resources/bodies/body.h"
#include "resources/meshes/mesh.h"
#include "scene/entities/entity.h"

namespace zyn::mission {

namespace {

// Each frame an agent passes through two steps that share its death_state, leaving and entity. The
// leaving step may cut a horse from its rider, start a fade or drop the character proxy, and
// starting a fade turns a dying agent into a corpse. The body step builds an unscaled frame from
// yaw, ground tilt and offsets, copies it with scaled axes into render_frame and hands that to the
// entity. The body capsule, the entity's flags and the mark follow, since the mark's transparency
// is measured from the entity's placed origin.
constexpr float kDetachRiderAfter = 3.0f;  // seconds a horse carries its dead rider
constexpr uint32_t kDeadProxyLayer = 10;
constexpr float kMinimumUpZ = 0.65f;
constexpr int32_t kEntityDrawnAlone = 0x1;
constexpr int32_t kEntityStandsAlone = 0x2;
constexpr int32_t kBannerModeNever = 0;
constexpr int32_t kBannerModeOwnDivision = 1;
constexpr int32_t kBannerModeOwnTeam = 2;
constexpr int32_t kTopTeam = 7;
constexpr int32_t kNetworkDefenders = 2;
constexpr uint32_t kWhite = 0x00ffffffu;
constexpr int32_t kAlphaShift = 24;
constexpr float kRiderMarkHeight = 2.9f;
constexpr float kRiderMarkScaleDrop = 1.5f;
constexpr float kMarkHeight = 2.05f;
constexpr float kMarkScaleDrop = 0.06f;

// The local network player's team; -1 when the game has none.
int32_t local_network_team()
{
    return network_players().local_player() >= 0 ? network_players().local_player_team() : -1;
}

// Tells whether a mark setting covers this agent. Modes other than 0, 1 and 2 cover every agent.
// update_marker asks twice, once for the banner and once for its outline, so the two can cover
// different groups. A mission must exist, as the pointer is used unchecked.
bool mark_mode_holds(const Agent& agent, int32_t mode)
{
    const Mission& owner = *mission();
    const int32_t player = owner.player_agent;
    if (mode == kBannerModeNever)
        return false;
    if (core::game_context().is_multiplayer()) {
        // Multiplayer matches the agent's command group with the network player behind the local
        // agent, and leaves out agents that have a network player of their own. The live test
        // stands before get_agent, so a player index of -1 never reaches the lookup.
        if (mode == kBannerModeOwnDivision)
            return agent.network_player < 0 && owner.is_live_agent(player) &&
                   agent.get_command_group_index() == owner.get_agent(player).network_player &&
                   owner.is_live_agent(agent.get_division_record().commander);
        // Teams above 7 count as 7 here, so an agent of team 9 is marked for a local player of
        // team 7.
        if (mode == kBannerModeOwnTeam)
            return network_players().local_player() >= 0 &&
                   std::min(agent.team, kTopTeam) == network_players().local_player_team();
        return true;
    }
    if (mode == kBannerModeOwnDivision)
        return agent.is_ai() && owner.is_live_agent(agent.get_division_record().commander) &&
               agent.get_division_record().commander == player;
    if (mode == kBannerModeOwnTeam)
        return owner.is_live_agent(player) && owner.are_agents_friends(player, agent.id());
    return true;
}

// Picks the colour from how the viewer's team regards the agent's team. The viewer is the local
// network player, or in single player the live player agent; without a viewer or a team the
// friendly colour is used.
uint32_t outline_colour(const Agent& agent)
{
    const Mission& owner = *mission();
    const config::settings::BattleSettings& battle = config::settings::battle;
    int32_t viewer = -1;
    if (core::game_context().is_multiplayer())
        viewer = local_network_team();
    else if (owner.is_live_agent(owner.player_agent))
        viewer = owner.get_agent(owner.player_agent).team;
    const int32_t team = agent.team;
    if (viewer < 0 || team < 0)
        return battle.uBannerOutlineColorFriendly;
    // A multiplayer viewer on team 2 gets fixed colours and the relation table is not asked: team
    // 0 is friendly, team 1 an enemy, the rest neutral.
    if (core::game_context().is_multiplayer() && viewer == kNetworkDefenders) {
        if (team == 0)
            return battle.uBannerOutlineColorFriendly;
        return team == 1 ? battle.uBannerOutlineColorEnemy : battle.uBannerOutlineColorNeutral;
    }
    const int32_t relation = owner.get_team_relation(viewer, team);
    if (relation < 0)
        return battle.uBannerOutlineColorEnemy;
    return relation == 0 ? battle.uBannerOutlineColorNeutral : battle.uBannerOutlineColorFriendly;
}

}  // namespace

// Gives the far alpha beyond the upper limit, the near alpha up to the lower one, and a straight
// blend between. Both limits are compared with the squared distance as they stand, so no root is
// taken.
int32_t banner_alpha(float distance_squared)
{
    const config::settings::BattleSettings& battle = config::settings::battle;
    const float low = battle.fDynamicBannerTransparencyMinDistance;
    const float high = battle.fDynamicBannerTransparencyMaxDistance;
    if (distance_squared > high)
        return battle.iDynamicBannerTransparencyMaxAlpha;
    if (distance_squared <= low)
        return battle.iDynamicBannerTransparencyMinAlpha;
    // The divisor is positive here, because with high at or below low one of the two returns above
    // has already been taken. With limits 100 and 500 and alphas 50 and 250, a squared distance of
    // 200 gives a share of 0.25 and an alpha of 100.
    const float share = (distance_squared - low) / (high - low);
    return battle.iDynamicBannerTransparencyMinAlpha +
           static_cast<int32_t>(share * static_cast<float>(battle.iDynamicBannerTransparencyMaxAlpha -
                                                           battle.iDynamicBannerTransparencyMinAlpha));
}

void Agent::update_leaving()
{
    const core::GameContext& context = core::game_context();
    // A horse lets its dead rider go after a while.
    if (leaving == 1 && kind == kAgentHorse && has_rider() &&
        state_timers[kTimerDeath].get_elapsed_seconds() > kDetachRiderAfter) {
        // The message needs the rider, so it goes out before the link is cut. A client leaves its
        // own link alone here.
        if (context.is_server())
            send_mount_change(get_rider(), -1, *this, -1);
        if (!context.is_client()) {
            // The rider's side is cleared first, because get_rider() depends on the horse's rider
            // index. Setting leaving to 2 keeps this block from running again.
            get_rider().mount = -1;
            rider = -1;
            leaving = 2;
        }
    }
    if (death_state != kDeathDying)
        return;
    // A dying body's proxy meets nothing that moves it.
    if (proxy && proxy->character) {
        proxy->character->set_collision_layer(kDeadProxyLayer);
        proxy->character->set_velocity({});
    }
    // Leaving the battle: fade out, and take the mount or the rider along.
    if (leaving != 0) {
        // This sets death_state to corpse, so the next call returns at the dying test and the fade
        // starts only once from here.
        start_fade_out();
        status = kAgentLeft;
        Agent* other = nullptr;
        // A horse takes its rider along only if the rider is not leaving already, while a human
        // takes its mount whatever the mount's state.
        if (kind == kAgentHorse && has_rider() && get_rider().leaving == 0)
            other = &get_rider();
        else if (kind == kAgentHuman && has_mount())
            other = &get_mount();
        if (other) {
            other->start_fade_out();
            other->status = kAgentLeft;
        }
        if (Mission* m = mission()) {
            m->agent_spots.copy(m->agent_pool, *this);
            if (other)
                m->agent_spots.copy(m->agent_pool, *other);
        }
        return;
    }
    // The corpse after a while, the ragdoll, its push and its purge.
    update_ragdoll_life();
    // A corpse needs no character proxy.
    if (proxy && death_state == kDeathCorpse)
        destroy_character_proxy();
}

// Makes the agent a corpse even when it has no entity to fade, and restarts the death timer, the
// same one that decides when a horse lets go of its rider.
void Agent::start_fade_out()
{
    if (entity)
        fade_out_agent_entity(*this);
    death_state = kDeathCorpse;
    state_timers[kTimerDeath].reset();
    if (core::game_context().is_server())
        send_agent_fade(*this);
}

void Agent::update_body_frame()
{
    if (!entity)
        return;
    Mission& owner = *mission();
    // A ragdoll places the body and the bones.
    if (ragdoll.active)
        read_ragdoll_pose();
    // The body frame.
    if (ragdoll.active == 0 && corpse == 0) {
        // A yaw of 0 faces along +y, and a growing yaw turns towards -x.
        const float yaw = facing_yaw + turn_offsets[0];
        frame.f = core::Vec4{-std::sin(yaw), std::cos(yaw), 0.0f, 0.0f};
        frame.u = core::Vec4{0.0f, 0.0f, 1.0f, 0.0f};
        if (!is_alive()) {
            // The tilt builds up over several frames, so the body sinks onto the slope instead of
            // snapping to it. Without a ground face the normal points straight up and the body
            // stays level.
            ground_tilt = std::clamp(ground_tilt + core::clock_delta[core::kMissionClock], 0.0f, 1.0f);
            const core::Vec3 normal = ground_face ? ground_face->normal.to_vec3() : core::Vec3{0.0f, 0.0f, 1.0f};
            const float t = ground_tilt;
            core::Vec3 up{t * normal.x, t * normal.y, t * normal.z + (1.0f - t)};
            // The limit keeps a body from lying flat against a steep face, and applies before
            // normalising. For a normal of (0.8, 0, 0.6) at full tilt, z is raised to 0.65 and
            // ends near 0.63 at unit length.
            up.z = std::max(up.z, kMinimumUpZ);
            up = up.normalized();
            frame.u = core::Vec4{up.x, up.y, up.z, 0.0f};
            frame.rebuild_s();
            frame.rebuild_f();
        }
        frame.orthonormalize();
        // The lean is applied after the axes are squared up, so it turns a clean upright or tilted
        // frame.
        frame.rotate_y(action_state_values[0]);
        frame.origin = core::Vec4{position.x + visual_offset.x + push_offset[0],
                                  position.y + visual_offset.y + push_offset[1],
                                  position.z + visual_offset.z + push_offset[2], 1.0f};
        // frame keeps unit axes for further reckoning; only this copy carries the agent's scale.
        render_frame = frame;
        render_frame.s = frame.s * scale;
        render_frame.f = frame.f * scale;
        render_frame.u = frame.u * scale;
        entity->set_frame(render_frame, entity->get_scale());
    }
    // The body capsule that places the entity in the scene's grid, where
    // other agents meet it. The entity places it with its frame, whose axes
    // carry the agent's scale; the capsule's ends hold the scale already.
    if (entity->collision_body && entity->collision_body->type() == resources::BodyType::capsule) {
        auto& capsule = static_cast<resources::CapsuleBody&>(*entity->collision_body);
        get_body_capsule(capsule);
        // At scale 2 an end at height 1.6 is stored as 0.8, which the entity's doubled axes bring
        // back to 1.6. A scale of 0 would divide by zero, so the ends are then left alone.
        if (scale > 0.0f) {
            capsule.local_end1 = capsule.local_end1 * (1.0f / scale);
            capsule.local_end2 = capsule.local_end2 * (1.0f / scale);
        }
        entity->body_moved = true;
    }
    // The entity's flags and its link to a rider.
    if (has_mount()) {
        // The rider's update writes the link into the horse's entity. The horse's own update
        // clears it only once it has no rider, so the two do not undo each other.
        entity->flags &= ~(kEntityDrawnAlone | kEntityStandsAlone);
        if (scene::Entity* horse = get_mount().entity)
            horse->linked_entity_id = entity->id;
    } else if (death_state == kDeathDying) {
        entity->flags &= ~(kEntityDrawnAlone | kEntityStandsAlone);
    } else {
        entity->flags = (entity->flags & ~kEntityDrawnAlone) | kEntityStandsAlone;
        if (!has_rider())
            entity->linked_entity_id = -1;
    }
    // The mark over the head.
    if (marker) {
        marker->shown = config::settings::battle.iBannerMode != 0 && visual_flag != 0 && owner.player_agent != id() &&
                        is_alive();
        if (marker->shown)
            update_marker();
    }
}

void Agent::update_marker()
{
    if (!marker || marker->mesh_count() == 0)
        return;
    const config::settings::BattleSettings& battle = config::settings::battle;
    const bool banner = mark_mode_holds(*this, battle.iBannerMode);
    const bool outline = banner && mark_mode_holds(*this, battle.iBannerOutlineMode);
    marker->banner_visible = banner;
    marker->outline_visible = outline;
    if (!banner)
        return;
    // The colour goes in before the alpha set further down, so that the alpha from the settings is
    // the one that stays.
    if (outline && marker->outline)
        marker->outline->set_color(outline_colour(*this));
    int32_t alpha = battle.iFixedBannerTransparencyAlpha;
    int32_t outline_alpha = battle.iFixedBannerTransparencyOutlineAlpha;
    if (battle.bDynamicBannerTransparency && entity) {
        const core::Vec4& camera = mission()->camera_frame.origin;
        const float dx = camera.x - entity->frame.origin.x;
        const float dy = camera.y - entity->frame.origin.y;
        alpha = banner_alpha(dx * dx + dy * dy);
        outline_alpha = alpha;
    }
    // The alpha fills the top byte above white: 128 gives 0x80ffffff.
    if (marker->banner)
        marker->banner->set_color((static_cast<uint32_t>(alpha) << kAlphaShift) + kWhite);
    if (marker->outline)
        marker->outline->set_alpha(static_cast<uint32_t>(outline_alpha));
    // A rider's mark rises with the horse's scale and drops with the rider's own: a horse at 1.1
    // and a rider at 1.2 give 3.19 - 0.3 = 2.89.
    marker->height = has_mount() ? get_mount().scale * kRiderMarkHeight - (scale - 1.0f) * kRiderMarkScaleDrop
                                 : kMarkHeight - (scale - 1.0f) * kMarkScaleDrop;
}

}  // namespace zyn::mission
