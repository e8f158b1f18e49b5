// A party's way over the world map's faces: where it heads by its movement
// mode, the route the map's search plans to a face of another region, the
// waypoint it walks toward along that route (skipping ahead to points it can
// reach in a straight line), and the setters scripts and the AI give orders
// with. Parties led by a player search farther and shortcut more than AI
// parties, which replan often and must stay cheap.

#include <algorithm>
#include <array>

#include "campaign/campaign_draws.h"
#include "campaign/game.h"
#include "campaign/parties/party.h"
#include "campaign/parties/party_map_rules.h"
#include "campaign/world_map/world_map.h"
#include "config/campaign_settings.h"
#include "core/log/log.h"
#include "resources/bodies/manifold.h"
#include "scene/entities/entity.h"

namespace zyn::campaign {

namespace {

// How far along its route a party looks ahead: route points skipped right
// after planning, and the straight-line test's face budget for each.
struct Lookahead {
    int32_t shortcut_points;
    int32_t shortcut_steps;
    float reach_squared;  // the next route point counts only within this distance
    int32_t reach_steps;
};
constexpr Lookahead kPlayerLookahead{100, 150, 150.0f * 150.0f, 200};
constexpr Lookahead kAiLookahead{10, 10, 30.0f * 30.0f, 10};

// An accompanying party replans after its companion moved this far (squared).
constexpr float kAccompanyMoveSquared = 10.0f;
constexpr float kAccompanyRetargetChance = 0.35f;
// A follower replans when its leader is farther than 3 units (squared).
constexpr float kFollowReplanSquared = 9.0f;

// Terrain filters of the search; 255 is the byte form of "no kind" and
// passes as -1.
constexpr int32_t kFilterNone = 255;
constexpr int32_t kFilterWater = 0;
constexpr int32_t kFilterBridge = 7;
constexpr int32_t kFilterRiver = 8;

int32_t filter_value(int32_t value) { return value == kFilterNone ? -1 : value; }

resources::ManifoldKindFilter make_filter(int32_t a, int32_t b, int32_t c, int32_t not_a, int32_t not_b)
{
    resources::ManifoldKindFilter filter;
    filter.allowed = {filter_value(a), filter_value(b), filter_value(c)};
    filter.forbidden = {filter_value(not_a), filter_value(not_b)};
    return filter;
}

resources::ManifoldKindFilter path_filter(const Party& party)
{
    if (!config::settings::campaign_ai.bUseStrictPathfindingForShips)
        return make_filter(-1, kFilterNone, kFilterNone, -1, kFilterNone);
    if (party.is_on_water())
        return make_filter(kFilterWater, kFilterBridge, kFilterRiver, -1, kFilterNone);
    return make_filter(-1, kFilterNone, kFilterNone, kFilterWater, kFilterRiver);
}

const Lookahead& lookahead_of(const Party& party) { return is_player_led(party) ? kPlayerLookahead : kAiLookahead; }

core::Vec3 point_of(const std::array<float, 4>& p) { return {p[0], p[1], p[2]}; }

core::Vec3 flat(const core::Vec2& p) { return {p.x, p.y, 0.0f}; }

bool straight_line_clear(const Party& party, int32_t face, const core::Vec3& point, int32_t steps)
{
    resources::Manifold* mesh = map_mesh();
    return mesh && mesh->is_straight_path_clear(party.current_face, party.position, face, point, steps);
}

}  // namespace

void Party::place_on_map()
{
    const int32_t face = find_map_face_id(position.x, position.y, current_face);
    if (face < 0) {
        core::fatal_error("Unable to position party %s at (%2.2f, %2.2f).", name.c_str(),
                          static_cast<double>(position.x), static_cast<double>(position.y));
    }
    position.z = map_face_height(face, position.x, position.y);
    current_face = face;
    current_terrain = map_mesh()->faces[static_cast<size_t>(face)].kind;
    const core::Vec2 here{position.x, position.y};
    next_waypoint = here;
    final_destination = here;
    destination_point = here;
    last_track_point = position;
    path_destination_face = -1;
    patrol_leg_active = false;
    if (map_entity) {
        map_entity->frame.origin = core::Vec4{position.x, position.y, position.z, 0.0f};
        map_entity->set_detail_factor(0.0f);
    }
}

void Party::update_path()
{
    if (path_valid) {
        if (movement_mode == PartyMovement::follow) {
            const Party* followed = find_live_party(followed_party);
            if (!followed) {
                movement_mode = PartyMovement::none;
            } else if (followed->current_face != path_destination_face) {
                path_valid = 0;
                replan_requested = 1;
            }
        }
        if (path_valid) {
            advance_path();
            if (path_valid)
                return;
        }
    }

    const Party* followed = find_live_party(followed_party);
    int32_t target_face = current_face;
    switch (movement_mode) {
    case PartyMovement::none:
        next_waypoint = {position.x, position.y};
        break;
    case PartyMovement::to_point:
        next_waypoint = destination_point;
        target_face = destination_face;
        break;
    case PartyMovement::follow:
        if (!followed) {
            movement_mode = PartyMovement::none;
            break;
        }
        next_waypoint = {followed->position.x, followed->position.y};
        destination_point = next_waypoint;
        target_face = followed->current_face;
        break;
    case PartyMovement::accompany: {
        const bool retarget = draw_campaign_fraction() < kAccompanyRetargetChance;
        if (retarget && followed) {
            const float d2 = squared_distance_2d(followed->position, position);
            if (d2 > follow_offset.x && d2 > follow_offset.y) {
                next_waypoint = core::Vec2{followed->position.x, followed->position.y} + follow_offset;
                destination_point = next_waypoint;
            }
        }
        if (followed)
            target_face = followed->current_face;
        break;
    }
    }

    if (!replan_requested || target_face < 0 || target_face == current_face)
        return;
    if (!plan_path(target_face, next_waypoint)) {
        path_blocked = true;
        replan_requested = 0;
        return;
    }
    path_blocked = false;
    path_destination_face = target_face;
    const Lookahead& look = lookahead_of(*this);
    for (int32_t skipped = 0; skipped < look.shortcut_points && path_index + 1 < path_length; ++skipped) {
        const auto next = static_cast<size_t>(path_index + 1);
        if (!straight_line_clear(*this, path_faces[next], point_of(path_points[next]), look.shortcut_steps))
            break;
        ++path_index;
    }
    path_valid = 1;
    advance_path();
}

bool Party::plan_path(int32_t face, const core::Vec2& point)
{
    resources::Manifold* mesh = map_mesh();
    if (!mesh)
        return false;
    // A route is 20 KB: one buffer for every party's searches.
    static resources::ManifoldRoute route;
    const bool found = mesh->find_path(current_face, face, route, path_filter(*this), is_player_led(*this));
    path_length = std::min(route.length, kMaxPathFaces);
    for (int32_t i = 0; i < path_length; ++i) {
        const auto at = static_cast<size_t>(i);
        path_faces[at] = route.faces[at];
        path_points[at] = {route.points[at].x, route.points[at].y, route.points[at].z, 0.0f};
    }
    path_search_result = found ? 1 : 0;
    final_destination = point;
    path_index = 0;
    return found;
}

void Party::advance_path()
{
    if (!path_valid)
        return;
    // On the route's last face the destination lies ahead in the open: the
    // route has done its work, and walking on to that face's centre would
    // stop the party short of where it was sent.
    if (path_length <= 0 || current_face == path_faces[static_cast<size_t>(path_length - 1)]) {
        path_valid = 0;
        replan_requested = 0;
        return;
    }
    const Lookahead& look = lookahead_of(*this);
    const bool last = path_index + 1 >= path_length;
    const core::Vec3 next = last ? flat(final_destination) : point_of(path_points[static_cast<size_t>(path_index + 1)]);
    const int32_t next_face = last ? path_destination_face : path_faces[static_cast<size_t>(path_index + 1)];
    // A party standing on its waypoint goes on along the route even where
    // the straight-line test refuses the next leg (the search and the test
    // may judge a side apart, as at a bridge): waiting there would never end.
    if (squared_distance_2d(next, position) < look.reach_squared &&
        (is_at_waypoint() || straight_line_clear(*this, next_face, next, look.reach_steps)))
        ++path_index;
    if (path_index < path_length) {
        const std::array<float, 4>& point = path_points[static_cast<size_t>(path_index)];
        next_waypoint = {point[0], point[1]};
    } else {
        path_valid = 0;
        replan_requested = 0;
    }
}

void Party::clear_path()
{
    movement_mode = PartyMovement::none;
    path_valid = 0;
    replan_requested = 0;
}

void Party::move_to_point(const core::Vec2& point)
{
    move_to_point_on_face(point, find_map_face_id(point.x, point.y, current_face));
}

void Party::move_to_point_on_face(const core::Vec2& point, int32_t face)
{
    movement_mode = PartyMovement::to_point;
    destination_point = point;
    destination_face = face;
    if (path_destination_face != face) {
        path_valid = 0;
        replan_requested = 1;
    }
}

void Party::follow_party(int32_t other_id)
{
    const Party* other = find_live_party(other_id);
    if (!other || !map_faces_connect(other->current_face, current_face))
        return;
    followed_party = other_id;
    movement_mode = PartyMovement::follow;
    if (other->current_face != path_destination_face)
        path_valid = 0;
    if (squared_distance_3d(other->position, position) > kFollowReplanSquared)
        replan_requested = 1;
}

void Party::accompany_party(int32_t other_id)
{
    movement_mode = PartyMovement::accompany;
    followed_party = other_id;
    const Party* other = find_live_party(other_id);
    if (!other)
        return;
    if (squared_distance_2d(other->position, flat(accompany_reference_point)) > kAccompanyMoveSquared) {
        path_valid = 0;
        if (squared_distance_3d(other->position, position) > kAccompanyMoveSquared)
            replan_requested = 1;
        accompany_reference_point = {other->position.x, other->position.y};
    }
}

bool Party::is_at_waypoint() const
{
    const float dx = next_waypoint.x - position.x;
    const float dy = next_waypoint.y - position.y;
    return dx * dx + dy * dy == 0.0f;
}

}  // namespace zyn::campaign
