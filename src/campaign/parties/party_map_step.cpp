// One campaign step of a party on the world map. The AI and the path are
// re-evaluated on their own timers (a few times an hour, not every frame);
// the move itself runs every step: turn toward the waypoint, walk by the map
// speed onto the face under the new point when the party may stand there,
// then arrivals, tracks and the map entity.

#include <algorithm>
#include <cmath>

#include "campaign/campaign_draws.h"
#include "campaign/game.h"
#include "campaign/parties/party.h"
#include "campaign/parties/party_behaviour_codes.h"
#include "campaign/parties/party_map_arrival.h"
#include "campaign/parties/party_map_rules.h"
#include "campaign/world_map/map_terrain.h"
#include "campaign/world_map/world_map.h"
#include "core/context/game_context.h"
#include "core/context/script_registers.h"
#include "core/math/math_constants.h"
#include "resources/bodies/manifold.h"
#include "scene/entities/entity.h"
#include "script/hooks/engine_hooks.h"

namespace zyn::campaign {

namespace {

// Campaign hours between AI decisions: 0.25 to 0.40, a tenth of that while
// the party flees in behaviour 11.
constexpr float kDecisionIntervalBase = 0.25f;
constexpr float kDecisionIntervalSpread = 0.15f;
constexpr float kFleeingIntervalScale = 0.1f;
constexpr float kBehaviourIntervalBase = 0.1f;
constexpr float kBehaviourIntervalSpread = 0.1f;
// Moving the path timer this far back makes the next check update the path.
constexpr float kPathTimerPushBack = 0.1f;
constexpr float kPathInterval = 0.05f;

constexpr float kEscortMatchDistance = 1.6f;
// A follower halts this many of its radii short of its leader.
constexpr float kFollowStopRadii = 1.2f;
// The bearing closes this share of the turn per campaign hour (whole turn at most).
constexpr float kTurnRate = 50.0f;
// The facing leans slightly off the heading, as the map icons are drawn.
constexpr float kBearingLean = 0.1f;
constexpr float kDisembarkInterval = 0.05f;

// Tracks fall every 0.5 to 1.9 map units.
constexpr float kTrackThresholdBase = 0.5f;
constexpr float kTrackThresholdSpread = 1.4f;

constexpr int32_t kPlayerControlled = 2;
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;
constexpr uint32_t kBusyTint = 0x88FFFFFFu;
constexpr uint32_t kWhiteRgb = 0x00FFFFFFu;
constexpr float kShownVisibility = 0.01f;
constexpr float kFadePerVisibility = 0.5f;

float wrap_angle(float a)
{
    if (a > core::kTwoPi)
        return std::fmod(a, core::kTwoPi);
    if (a < 0.0f)
        return core::kTwoPi - std::fmod(-a, core::kTwoPi);
    return a;
}

void show_entity(Party& party, bool visible)
{
    if (party.map_entity)
        party.map_entity->visible = visible;
}

void run_timers(Party& party)
{
    if (!is_main_party(party) && party.is_ai_controlled() &&
        party.ai_decision_timer.has_elapsed(party.ai_decision_interval)) {
        party.path_blocked = false;
        party.decide_ai();
        party.ai_decision_timer.reset();
        party.ai_decision_interval = kDecisionIntervalBase + draw_campaign_fraction() * kDecisionIntervalSpread;
        if (party.current_behaviour == kBehaviourFleeOften)
            party.ai_decision_interval *= kFleeingIntervalScale;
        party.behaviour_interval = 0.0f;
    }
    if (party.behaviour_timer.get_elapsed_seconds() > party.behaviour_interval) {
        party.update_behaviour_movement();
        party.path_timer.set_elapsed(party.path_timer.get_elapsed_seconds() + kPathTimerPushBack);
        party.behaviour_timer.reset();
        party.behaviour_interval = kBehaviourIntervalBase + draw_campaign_fraction() * kBehaviourIntervalSpread;
    }
    if (party.path_timer.get_elapsed_seconds() > kPathInterval || is_player_led(party)) {
        party.update_path();
        party.path_timer.reset();
    }
    if (!party.path_valid && party.movement_mode == PartyMovement::follow) {
        if (const Party* followed = find_live_party(party.followed_party))
            party.next_waypoint = {followed->position.x, followed->position.y};
    }
}

float step_speed(const Party& party)
{
    float speed = party.get_current_speed();
    if (is_player_led(party) && party.current_behaviour == kBehaviourEscort) {
        const Party* target = find_live_party(party.current_target);
        if (target &&
            squared_distance_3d(target->position, party.position) < kEscortMatchDistance * kEscortMatchDistance)
            speed = std::min(speed, target->get_current_speed());
    }
    return speed;
}

void turn_toward(Party& party, const core::Vec2& heading, float hours)
{
    party.direction = heading;
    const core::Vec2 leaned = core::Vec2{heading.x - kBearingLean, heading.y}.normalized();
    const float target = wrap_angle(std::atan2(-leaned.x, leaned.y));
    const float bearing = wrap_angle(party.bearing);
    float diff = target - bearing;
    if (diff > core::kPi)
        diff -= core::kTwoPi;
    else if (diff < -core::kPi)
        diff += core::kTwoPi;
    party.bearing = bearing + std::min(hours * kTurnRate, 1.0f) * diff;
}

// A ship's step onto land: the player's ship asks the module (at most once
// per 0.05 hours, with the landing point in position register 0) and stops.
void touch_land(Party& party, const core::Vec2& point)
{
    Game* running = game();
    if (!running || !is_player_led(party) || running->disembark_timer.get_elapsed_seconds() <= kDisembarkInterval)
        return;
    core::script_registers().position_registers[0].origin = core::Vec4{point.x, point.y, 0.0f, 0.0f};
    (void)script::run_engine_script(script::kHookGameOnDisembark, 0, 0);
    running->disembark_timer.reset();
    party.clear_path();
}

void step_onto_map(Party& party, const core::Vec2& point)
{
    const int32_t face = find_map_face_id(point.x, point.y, party.current_face);
    if (face < 0)
        return;
    const int32_t code = map_mesh()->faces[static_cast<size_t>(face)].kind;
    bool allowed = true;
    if (party.is_on_water()) {
        const bool lands = !is_water_terrain(code) && code != kTerrainBridge && code != kTerrainShipLanding;
        if (lands)
            touch_land(party, point);
    } else if (is_water_terrain(code)) {
        allowed = false;
    }
    allowed = allowed && map_faces_connect(face, party.current_face);
    if (!allowed) {
        if (!party.path_blocked)
            party.replan_requested = 1;
        return;
    }
    party.position.x = point.x;
    party.position.y = point.y;
    party.current_face = face;
    party.current_terrain = code;
    party.position.z = map_face_height(face, point.x, point.y);
}

void leave_track(Party& party)
{
    if (party.is_on_water() || party.current_terrain == kTerrainBridge)
        return;
    if (squared_distance_3d(party.position, party.last_track_point) <= party.track_threshold * party.track_threshold)
        return;
    Game* running = game();
    if (!running)
        return;
    const core::Vec3 from = party.last_track_point;
    const core::Vec3 midpoint{(from.x + party.position.x) * 0.5f, (from.y + party.position.y) * 0.5f,
                              (from.z + party.position.z) * 0.5f};
    add_party_track(*running, party.id, midpoint, std::atan2(-(party.position.x - from.x), party.position.y - from.y));
    party.last_track_point = party.position;
    party.track_threshold = kTrackThresholdBase + kTrackThresholdSpread * draw_campaign_fraction();
}

// Places the entity and tints it; false when it ends up hidden.
bool update_entity(Party& party)
{
    scene::Entity& entity = *party.map_entity;
    entity.frame.set_identity();
    entity.frame.rotate_z(party.bearing);
    entity.frame.origin = core::Vec4{party.position.x, party.position.y, party.position.z, 0.0f};
    entity.moved = true;
    if (!is_main_party(party) && party.control_kind != kPlayerControlled) {
        const float visibility = std::clamp(party.visibility, 0.0f, 1.0f);
        entity.set_color(kWhiteRgb | (static_cast<uint32_t>(visibility * 255.0f) << 24));
        entity.visible = party.visibility > kShownVisibility;
        entity.shadow_strength = party.visibility * kFadePerVisibility;
    } else {
        entity.set_color((party.flags & kPartyBusy) != 0 ? kBusyTint : kOpaqueWhite);
    }
    return entity.visible;
}

}  // namespace

void Party::map_step(float hours)
{
    const Game* running = game();
    const bool resting = running && is_main_party(*this) && running->rest_hours > 0.0f && running->rest_option_a != 0;
    if (is_disabled() || attached_to >= 0 || resting) {
        show_entity(*this, false);
        return;
    }
    const bool campaign_client = core::game_context().network_mode == core::NetworkMode::campaign_client;
    if (!campaign_client && !is_static())
        run_timers(*this);
    if (current_behaviour == kBehaviourDone) {
        show_entity(*this, false);
        return;
    }
    show_entity(*this, true);
    update_label();

    const float speed = step_speed(*this);
    const core::Vec2 to_waypoint{next_waypoint.x - position.x, next_waypoint.y - position.y};
    const float dist = to_waypoint.length();
    const core::Vec2 heading = dist > 0.0f ? to_waypoint * (1.0f / dist) : core::Vec2{0.0f, 1.0f};
    float step = speed * hours;
    float stop = dist;
    if (!path_valid && movement_mode == PartyMovement::follow)
        stop = dist - radius * kFollowStopRadii;
    step = std::min(step, std::max(stop, 0.0f));
    bool moving = false;
    if (stop > 0.0f) {
        turn_toward(*this, heading, hours);
        moving = true;
    }
    if (!campaign_client)
        step_onto_map(*this, core::Vec2{position.x, position.y} + direction * step);

    arrive_on_map(*this, hours);
    leave_track(*this);
    if (!map_entity || !update_entity(*this))
        return;
    animate_map_icons(hours, moving);
}

}  // namespace zyn::campaign
