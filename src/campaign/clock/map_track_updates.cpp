// The tracks on the map: they age with campaign time, the main party spots
// them within a range its tracking skill widens (less at night), and they
// fade out after a time the same skill lengthens. Drawn tracks shift from
// red (fresh) over yellow to blue (old) for a party that tracks well.

#include <algorithm>
#include <cmath>

#include "campaign/clock/map_colour.h"
#include "campaign/game.h"
#include "campaign/world_map/world_map.h"
#include "config/campaign_settings.h"
#include "core/math/color.h"
#include "resources/meshes/mesh.h"
#include "resources/resource_manager.h"
#include "scene/entities/entity.h"

namespace zyn::campaign {

namespace {

constexpr int32_t kTrackingSkill = 16;
constexpr float kRangePerLevel = 0.125f;
constexpr float kNightRangeFactor = 0.3f;
constexpr uint32_t kTrackVariantMask = 0xF;
constexpr float kLongLivedVariant = 16.0f;  // variants 0..15 live 16/32 to 31/32 of the span
constexpr float kVariantSteps = 32.0f;
constexpr float kSpanBaseHours = 8.0f;  // a track's span: (tracking level + 8) hours at most

constexpr uint32_t kUntrainedTrackColour = 0xFFA8A8A8;
constexpr float kColourAgeSteps = 3.0f;  // fresh to yellow, then to blue
constexpr core::Vec3 kFreshColour{1.2f, 0.0f, 0.0f};
constexpr core::Vec3 kMiddleColour{0.9f, 0.8f, 0.0f};
constexpr core::Vec3 kOldColour{0.0f, 0.6f, 0.8f};
constexpr const char* kTrackMesh = "track";
constexpr const char* kBattleTrackMesh = "battle_track";
constexpr float kNeverCulled = 1000000.0f;  // the track entity's box, so the scene never culls it

int32_t main_party_tracking(Game& game)
{
    const Party* main = game.get_main_party();
    return main ? main->get_skill_level(kTrackingSkill) : 0;
}

float track_span_hours(const MapTrack& track, int32_t tracking)
{
    const auto variant = static_cast<float>((track.packed >> kTrackVariantShift) & kTrackVariantMask);
    const float share = (static_cast<float>(static_cast<uint32_t>(variant) | 16u)) / kVariantSteps;
    return share * (static_cast<float>(tracking) + kSpanBaseHours);
}

core::Vec3 blend(const core::Vec3& from, const core::Vec3& to, float t) { return from + (to - from) * t; }

uint32_t track_colour(const MapTrack& track, int32_t tracking)
{
    if (tracking <= 1)
        return kUntrainedTrackColour;
    const float a = std::min(track.age / (static_cast<float>(tracking) + kSpanBaseHours), 1.0f) * kColourAgeSteps;
    const core::Vec3 rgb = a < 1.0f ? blend(kFreshColour, kMiddleColour, a)
                                    : blend(kMiddleColour, kOldColour, std::min(a - 1.0f, 1.0f));
    return pack_map_colour(rgb.x, rgb.y, rgb.z);
}

}  // namespace

void Game::update_map_tracks(float hours)
{
    const int32_t tracking = main_party_tracking(*this);
    float range = (static_cast<float>(tracking) * kRangePerLevel + 1.0f) *
                  config::settings::campaign.fTrackSpottingMultiplier;
    if (!is_daytime(*this))
        range *= kNightRangeFactor;
    const Party* main = get_main_party();

    for (size_t i = 0; i < map_tracks.size();) {
        MapTrack& track = map_tracks[i];
        track.age += hours;
        if ((track.packed & kTrackSeenByPlayer) == 0 && tracking != 0 && main) {
            const core::Vec3 offset = core::Vec3(track.x, track.y, track.z) - main->position;
            if (offset.length() < range)
                track.packed |= kTrackSeenByPlayer;
        }
        if (track.age > track_span_hours(track, tracking)) {
            // The order of the tracks does not matter: the last fills the gap.
            track = map_tracks.back();
            map_tracks.pop_back();
            continue;
        }
        ++i;
    }
}

void Game::draw_map_tracks()
{
    if (!track_meshes)
        return;
    resources::Mesh& layer = *track_meshes;
    layer.clear_geometry();
    resources::ResourceManager& resources = resources::resource_manager();
    const resources::Mesh* track_mesh = resources.get_mesh(core::EngineString(kTrackMesh));
    const resources::Mesh* battle_track_mesh = resources.get_mesh(core::EngineString(kBattleTrackMesh));
    const int32_t tracking = main_party_tracking(*this);
    for (const MapTrack& track : map_tracks) {
        if ((track.packed & kTrackSeenByPlayer) == 0 && !reveal_map)
            continue;
        const resources::Mesh* source = (track.packed & kTrackBattle) != 0 ? battle_track_mesh : track_mesh;
        // Tracks past one mesh's vertex range are left out.
        if (source)
            (void)layer.append_mesh(*source, track.display_frame, -1, track_colour(track, tracking), false);
    }
    layer.mark_vertices_dirty();
    if (track_entity) {
        track_entity->bounds.center = core::Vec4{0.0f, 0.0f, 0.0f, 0.0f};
        track_entity->set_cube_bounds(kNeverCulled);
    }
}

}  // namespace zyn::campaign
