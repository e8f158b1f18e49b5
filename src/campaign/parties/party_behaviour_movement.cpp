// A party's current behaviour turned into movement: where it heads when a
// decision changes what it does, and, every 0.1 to 0.2 campaign hours, the
// next patrol leg, the next flight point, or the party it follows.
//
// Patrol legs and flight points are drawn around the party's heading; a
// point off its ground (water for a land party, land for a ship) or beyond
// a region it cannot reach is drawn again with a wider spread, seven times
// at most, after which the party stands until the next step.

#include <cmath>

#include "campaign/campaign_draws.h"
#include "campaign/game.h"
#include "campaign/parties/party.h"
#include "campaign/parties/party_behaviour_codes.h"
#include "campaign/parties/party_map_rules.h"
#include "campaign/world_map/map_terrain.h"
#include "campaign/world_map/world_map.h"
#include "core/math/math_constants.h"
#include "resources/bodies/manifold.h"

namespace zyn::campaign {

namespace {

constexpr int32_t kLegTries = 7;
constexpr float kFirstSpread = 0.6f;
constexpr float kSpreadPerTry = 0.4f;
// A patrol leg still this far from its end is kept.
constexpr float kLegKeptDistance = 2.0f;
constexpr float kArrivalDistance = 0.01f;
// A flight runs ahead along the heading, away from the pursuer.
constexpr float kFleeHeadingWeight = 0.85f;
constexpr float kDegenerateLengthSquared = 1e-13f;
constexpr float kFleeIntervalWeight = 2.0f;
constexpr float kFleeIntervalExtra = 0.5f;
constexpr float kFleeLengthWeight = 2.0f;

core::Vec2 rotated(const core::Vec2& v, float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return core::Vec2(v.x * c - v.y * s, v.x * s + v.y * c);
}

core::Vec2 map_point(const core::Vec3& position) { return core::Vec2(position.x, position.y); }

float distance_2d(const core::Vec2& a, const core::Vec2& b) { return (a - b).length(); }

// A ship sails on water and on the ground both cross; a land party walks land.
bool suits_party(const Party& party, int32_t face)
{
    const resources::Manifold* mesh = map_mesh();
    if (!mesh || face < 0 || face >= static_cast<int32_t>(mesh->faces.size()))
        return false;
    const int32_t code = mesh->faces[static_cast<size_t>(face)].kind;
    if (party.is_on_water())
        return is_water_terrain(code) || code == kTerrainBridge;
    return is_land_terrain(code);
}

// The face of a candidate point the party may head for, or -1. `hint`
// carries the last face found from try to try.
int32_t find_leg_face(const Party& party, const core::Vec2& candidate, int32_t& hint)
{
    const int32_t face = find_map_face_id(candidate.x, candidate.y, hint);
    if (face < 0)
        return -1;
    hint = face;
    return map_faces_connect(face, party.current_face) && suits_party(party, face) ? face : -1;
}

void update_patrol_leg(Party& party)
{
    party.patrol_timer.reset();
    const Party* anchor_party = party.current_behaviour == kBehaviourPatrolParty ? find_live_party(party.current_target)
                                                                                 : nullptr;
    const core::Vec2 here = map_point(party.position);
    const core::Vec2 anchor = anchor_party ? map_point(anchor_party->position) : party.current_target_point;
    const core::Vec2 to_anchor = anchor - here;
    if (distance_2d(party.destination_point, here) >= kLegKeptDistance && party.patrol_leg_active &&
        party.movement_mode == PartyMovement::to_point) {
        party.move_to_point(party.destination_point);
        return;
    }
    // Each leg runs one to three hours of travel off the heading, drawn
    // back toward the anchor by a fraction of the way.
    int32_t hint = party.current_face;
    bool found = false;
    float spread = kFirstSpread;
    for (int32_t attempt = 0; attempt < kLegTries && !found; ++attempt, spread += kSpreadPerTry) {
        const core::Vec2 heading = rotated(party.direction, (draw_campaign_fraction() - 0.5f) * spread * core::kPi);
        const float pull = draw_campaign_fraction() / party.patrol_divisor;
        const float length = (2.0f * draw_campaign_fraction() + 1.0f) * party.get_current_speed();
        const core::Vec2 candidate = here + heading * length + to_anchor * pull;
        const int32_t face = find_leg_face(party, candidate, hint);
        if (face >= 0) {
            party.move_to_point_on_face(candidate, face);
            found = true;
        }
    }
    if (!found) {
        party.movement_mode = PartyMovement::none;
        party.path_valid = 0;
        party.replan_requested = 0;
    }
    party.patrol_leg_active = true;
}

void update_flight(Party& party)
{
    const Party* pursuer = find_live_party(party.current_target);
    if (!pursuer) {
        party.current_behaviour = kBehaviourHold;
        return;
    }
    const core::Vec2 here = map_point(party.position);
    const core::Vec2 heading(-std::sin(party.bearing), std::cos(party.bearing));
    const core::Vec2 toward = (map_point(pursuer->position) - here).normalized();
    core::Vec2 away = heading * kFleeHeadingWeight - toward;
    if (away.x * away.x + away.y * away.y < kDegenerateLengthSquared)
        away = core::Vec2(1.0f, 0.0f);
    away.normalize();
    int32_t hint = party.current_face;
    float spread = kFirstSpread;
    for (int32_t attempt = 0; attempt < kLegTries; ++attempt, spread += kSpreadPerTry) {
        // The turns add up: each try swings further from the last.
        away = rotated(away, (draw_campaign_fraction() - 0.5f) * spread);
        const float length = party.get_current_speed() *
                             (party.ai_decision_interval * kFleeIntervalWeight + kFleeIntervalExtra) *
                             kFleeLengthWeight;
        const core::Vec2 candidate = here + away * length;
        const int32_t face = find_leg_face(party, candidate, hint);
        if (face >= 0) {
            party.move_to_point_on_face(candidate, face);
            return;
        }
    }
    party.clear_path();
}

}  // namespace

void Party::start_behaviour_movement()
{
    const Game* running = game();
    if (current_behaviour == kBehaviourBoardShip) {
        if (running && running->map_events.is_live(current_target)) {
            const core::Vec2 point = running->map_events.get(current_target).position;
            move_to_point_on_face(point, find_map_face_id(point.x, point.y, -1));
        }
    } else if (current_behaviour == kBehaviourTravelToPoint) {
        move_to_point(current_target_point);
    } else if (current_behaviour == kBehaviourTravelToParty || current_behaviour == kBehaviourEngage) {
        if (const Party* target = find_live_party(current_target)) {
            if (target->is_static())
                move_to_point_on_face(map_point(target->position), target->current_face);
            else
                follow_party(current_target);
        }
    }
    behaviour_interval = 0.0f;
}

void Party::update_behaviour_movement()
{
    switch (current_behaviour) {
    case kBehaviourHold:
    case kBehaviourInBattle:
    case kBehaviourDone:
        clear_path();
        break;
    case kBehaviourTravelToPoint:
        if (distance_2d(map_point(position), current_target_point) < kArrivalDistance)
            current_behaviour = kBehaviourHold;
        break;
    case kBehaviourTravelToParty:
    case kBehaviourEngage:
        if (current_target >= 0) {
            if (const Party* target = find_live_party(current_target)) {
                if (!target->is_static())
                    follow_party(current_target);
            } else {
                current_behaviour = kBehaviourHold;
            }
        }
        break;
    case kBehaviourEscort:
        if (current_target >= 0) {
            if (find_live_party(current_target))
                accompany_party(current_target);
            else
                current_behaviour = kBehaviourHold;
        }
        break;
    case kBehaviourPatrolPoint:
    case kBehaviourPatrolParty:
        update_patrol_leg(*this);
        return;
    case kBehaviourFlee:
    case kBehaviourFleeOften:
        update_flight(*this);
        break;
    default:
        break;
    }
    patrol_leg_active = false;
}

}  // namespace zyn::campaign
