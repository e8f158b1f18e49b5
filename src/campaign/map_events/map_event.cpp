#include "campaign/map_events/map_event.h"

#include "campaign/world_map/map_terrain.h"
#include "campaign/world_map/world_map.h"
#include "core/log/log.h"
#include "core/tasks/game_clock.h"
#include "resources/bodies/body.h"
#include "resources/bodies/manifold.h"

namespace zyn::campaign {

namespace {

// A ship floats on water (code 0 in the low bits) and lands on land (2 to
// 6); both take the bridge, whose whole code is 7.
constexpr int32_t kTerrainKindMask = 7;
constexpr int32_t kFirstLandKind = 2;
constexpr int32_t kLastLandKind = 6;

bool ship_floats_on(int32_t terrain) { return (terrain & kTerrainKindMask) == 0 || terrain == kTerrainBridge; }

bool ship_lands_on(int32_t terrain)
{
    const int32_t kind = terrain & kTerrainKindMask;
    return (kind >= kFirstLandKind && kind <= kLastLandKind) || terrain == kTerrainBridge;
}

// The face of the map scene under a point, its id in the map mesh and its
// terrain code; no face (id -1) off the map or without a map scene.
struct FaceUnder {
    const resources::FaceBody* body = nullptr;
    int32_t id = kNoMapFace;
    bool has_terrain = false;
    int32_t terrain = 0;
};

FaceUnder find_face_under(const core::Vec2& point)
{
    FaceUnder under;
    under.body = find_map_face(point.x, point.y);
    if (!under.body)
        return under;
    under.id = static_cast<int32_t>(under.body->owner);
    const resources::Manifold* mesh = map_mesh();
    if (mesh && under.id >= 0 && under.id < mesh->face_count()) {
        under.has_terrain = true;
        under.terrain = mesh->faces[static_cast<size_t>(under.id)].kind;
    }
    return under;
}

}  // namespace

ShipPlacementReports& ship_placement_reports()
{
    static ShipPlacementReports reports;
    return reports;
}

MapEvent::MapEvent()
{
    timer.init(core::kCampaignClock);
    sound_timer.init(core::kApplicationClock);
}

void MapEvent::on_allocate()
{
    kind = kMapEventPlain;
    position = core::Vec2();
    entity = nullptr;
    scale = kMapEventScale;
    visibility = kMapEventHiddenVisibility;
    sound.set(kNoSoundChannel);
    // A slot keeps its last event's record otherwise: a new ship would
    // still name the parties of the battle before it (and hide while the
    // main party was one of them), and a loaded battle would leave that
    // battle's track.
    party_a = -1;
    party_b = -1;
    face = kNoMapFace;
    land_face = kNoMapFace;
    track_size = 0;
}

void MapEvent::init_position()
{
    const FaceUnder under = find_face_under(position);
    face = under.id;
    height = under.body ? under.body->plane_height_at(position.x, position.y) : 0.0f;
    timer.reset();
    interval = kMapEventFirstInterval;
    visibility = kMapEventHiddenVisibility;
    sound.set(kNoSoundChannel);
    if (kind != kMapEventShip)
        return;
    ShipPlacementReports& reports = ship_placement_reports();
    if (!(under.has_terrain && ship_floats_on(under.terrain)) && !reports.position_not_in_water) {
        reports.position_not_in_water = true;
        core::log_warning("Ship position not in water");
    }
    const FaceUnder landing = find_face_under(land_position);
    land_face = landing.id;
    if (!(landing.has_terrain && ship_lands_on(landing.terrain)) && !reports.land_position_not_on_land) {
        reports.land_position_not_on_land = true;
        core::log_warning("Ship land position not on land");
    }
}

}  // namespace zyn::campaign
