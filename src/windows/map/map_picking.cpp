// The pick ray against the world map: the terrain faces it crosses (the
// nearest crossing to the eye wins), the selectable entities whose bodies
// it touches (a party is preferred to what lies just behind it, the main
// party a little less), and the tracks near it.

#include "windows/map/map_picking.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>

#include "campaign/game.h"
#include "campaign/map/map_track.h"
#include "campaign/parties/party.h"
#include "campaign/world_map/map_scene_build.h"
#include "campaign/world_map/world_map.h"
#include "resources/bodies/body.h"
#include "resources/bodies/body_contacts.h"
#include "resources/bodies/manifold.h"
#include "scene/entities/entity.h"
#include "scene/scene.h"

namespace zyn::windows {

namespace {

// Bodies the terrain test passes over: what is not the ground.
constexpr uint32_t kMapPickSkippedBodies = 0x1200110;
// Either flag is enough to pass a party over: it then neither joins the list under the cursor nor
// can win the pick.
constexpr uint64_t kMapPickIgnoredParties = campaign::kPartyDisabled | campaign::kPartyNoLabel;
// The bonus and the penalty below change a squared distance, not a distance. The main party gets
// both, which leaves it a net lead of 0.05.
constexpr float kMapPickPartyBonus = 0.4f;
constexpr float kMapPickMainPartyPenalty = 0.35f;
// Because the slack is added to a squared distance, it shrinks with range: with the terrain 2
// units away it allows sqrt(5) - 2, about 0.24 more, and at 20 units only about 0.025.
constexpr float kMapPickBehindTerrain = 1.0f;  // squared distance past the terrain point still picked
constexpr float kMapTrackRadiusPerDistance = 0.01f;
constexpr float kMapTrackBaseRadius = 0.03f;

core::Vec4 point4(const core::Vec3& p) { return core::Vec4{p.x, p.y, p.z, 0.0f}; }

// Moves an end of the segment that lies beyond the height onto it.
void clip_end_to_height(core::Vec3& moved, const core::Vec3& other, float height, bool above)
{
    const bool beyond = above ? moved.z > height : moved.z < height;
    // Two ends at equal height would make the division below divide by zero, so such a segment
    // stays as it is.
    if (!beyond || moved.z == other.z)
        return;
    // The share of the way to the other end: from z 10 towards z -10 with the height at 5, t is -5
    // / -20 = 0.25, and the moved end lands on z 5.
    const float t = (height - moved.z) / (other.z - moved.z);
    moved = moved + (other - moved) * t;
}

// Sets point, face and terrain together from the nearest crossing. When nothing is crossed, face
// stays -1, which pick_entities and pick_track read as no distance limit.
void pick_terrain(const scene::Scene& map, MapPick& pick)
{
    const resources::Manifold* mesh = campaign::map_mesh();
    // Too large for the stack of a frame: the list holds up to 8,192 bodies.
    const auto found = std::make_unique<scene::BodyList>();
    scene::BodyList& bodies = *found;
    map.collect_objects_along_segment(pick.start, pick.end, kMapPickSkippedBodies, bodies);
    const core::Vec3 ray = pick.end - pick.start;
    const float length_sq = ray.length_squared();
    float best = FLT_MAX;
    for (resources::Body* body : bodies) {
        if (body->type() != resources::BodyType::face)
            continue;
        const auto& face = static_cast<const resources::FaceBody&>(*body);
        core::Vec3 hit;
        if (!face.intersect_segment(pick.start, pick.end, hit))
            continue;
        // The ray is not normalised, so the projection is compared with its squared length: on a
        // ray 10 long, a hit 4 along gives 40, which lies within 0 to 100.
        const float along = (hit - pick.start).dot(ray);
        if (along < 0.0f || along > length_sq || !face.contains_xy(hit.x, hit.y))
            continue;
        const float d = (hit - pick.start).length_squared();
        if (d >= best)
            continue;
        best = d;
        pick.point = hit;
        pick.face = static_cast<int32_t>(face.owner);
        // The body's owner serves as an index into the map mesh's faces, so it is checked first;
        // without a mesh or a matching face the terrain code is -1.
        pick.terrain = mesh && mesh->is_face(pick.face) ? mesh->faces[static_cast<size_t>(pick.face)].kind : -1;
    }
}

bool ignored_party(const campaign::Party& party) { return (party.flags & kMapPickIgnoredParties) != 0; }

// Keeps the entity with the lowest score, the squared distance from the ray's start to its origin
// with the party adjustments, and gathers the parties touched on the way.
void pick_entities(const campaign::Game& game, const scene::Scene& map, const resources::CapsuleBody& ray,
                   MapPick& pick)
{
    const float bound = pick.face >= 0 ? (pick.point - pick.start).length_squared() + kMapPickBehindTerrain : FLT_MAX;
    float best = bound;
    const auto entities = std::make_unique<scene::Entity*[]>(scene::kMaxQueryResults);
    int32_t count = 0;
    map.list_entities(entities.get(), count);
    // The array holds kMaxQueryResults pointers, so a larger count must not drive the loop past
    // its end.
    count = std::min(count, scene::kMaxQueryResults);
    for (int32_t i = 0; i < count; ++i) {
        const scene::Entity& entity = *entities[static_cast<size_t>(i)];
        if (!entity.visible || !entity.collision_body)
            continue;
        if (entity.kind != campaign::kMapPartyEntityKind && entity.kind != campaign::kMapEventEntityKind)
            continue;
        if (resources::collide_bodies(ray, *entity.collision_body, 0, nullptr, false) == 0)
            continue;
        float score = (entity.origin() - pick.start).length_squared();
        if (entity.kind == campaign::kMapPartyEntityKind) {
            const campaign::Party* party = game.party_exists(entity.owner_index) ? game.get_party(entity.owner_index)
                                                                                 : nullptr;
            if (!party || ignored_party(*party))
                continue;
            // Parties are listed before the scores are compared, so the list also holds those that
            // lose the pick. The main party is left out of the list but can still be picked.
            if (party->id != game.main_party && static_cast<int32_t>(pick.parties.size()) < kMapMaxPickedParties)
                pick.parties.push_back(party->id);
            // At a squared distance of 25.3 a party scores 24.9 and beats a map event at 25.0,
            // while the main party scores 25.25 and loses to it. The bonus also widens the terrain
            // limit for parties by the same amount.
            score -= kMapPickPartyBonus;
            if (party->id == game.main_party)
                score += kMapPickMainPartyPenalty;
        } else if (!game.map_events.is_live(entity.owner_index)) {
            continue;
        }
        if (score < best) {
            best = score;
            pick.entity_kind = entity.kind;
            pick.entity_id = entity.owner_index;
        }
    }
}

void pick_track(const campaign::Game& game, const resources::CapsuleBody& ray, MapPick& pick)
{
    float best = pick.face >= 0 ? (pick.point - pick.start).length_squared() + kMapPickBehindTerrain : FLT_MAX;
    for (size_t i = 0; i < game.map_tracks.size(); ++i) {
        const campaign::MapTrack& track = game.map_tracks[i];
        // A track the player has not seen is a candidate only while reveal_map is on.
        if ((track.packed & campaign::kTrackSeenByPlayer) == 0 && game.reveal_map == 0)
            continue;
        const core::Vec3 at(track.x, track.y, track.z);
        const float d = (at - pick.start).length_squared();
        if (d >= best)
            continue;
        // The sphere grows with distance so that far tracks stay easy to hit: its radius is 0.13
        // at 10 units and 1.03 at 100.
        const resources::SphereBody mark(std::sqrt(d) * kMapTrackRadiusPerDistance + kMapTrackBaseRadius, point4(at));
        if (resources::collide_bodies(ray, mark, 0, nullptr, false) == 0)
            continue;
        best = d;
        pick.track = static_cast<int32_t>(i);
    }
}

}  // namespace

MapPick pick_map(const campaign::Game& game, const core::Vec3& start, const core::Vec3& end)
{
    MapPick pick;
    pick.start = start;
    pick.end = end;
    const scene::Scene* map = campaign::map_scene();
    if (!map)
        return pick;
    if (const resources::Manifold* mesh = campaign::map_mesh()) {
        clip_end_to_height(pick.start, end, mesh->max.z, pick.start.z > pick.end.z);
        clip_end_to_height(pick.end, pick.start, mesh->min.z, pick.start.z > pick.end.z);
    }
    // The terrain must come first, since the entity and track searches take their distance limit
    // from its face and point.
    pick_terrain(*map, pick);
    const resources::CapsuleBody ray(0.0f, point4(pick.start), point4(pick.end));
    pick_entities(game, *map, ray, pick);
    if (pick.entity_kind == 0)
        pick_track(game, ray, pick);
    return pick;
}

}  // namespace zyn::windows
