/*
 * Makes the marks that parties and battles leave on the map. Both add functions fill a MapTrack,
 * packing its size and kind into one integer, then have init_track_frame work out its display
 * frame and append it to the Game's list. The frame is computed from the track's own fields, so
 * these must be complete first.
 */
#include <algorithm>
#include <cmath>

#include "campaign/campaign_draws.h"
#include "campaign/game.h"
#include "campaign/map/map_track.h"
#include "campaign/world_map/world_map.h"
#include "core/math/math_constants.h"
#include "core/math/vec4.h"
#include "core/random/crt_random.h"
#include "resources/bodies/body.h"

namespace zyn::campaign {

namespace {

// A track lies just above the ground so that it is not hidden in it.
constexpr float kTrackLift = 0.01f;
// Its frame grows with the size byte: 0.5 at 0, 2.5 from 200 on.
constexpr float kTrackScaleBase = 0.5f;
constexpr float kTrackScalePerSize = 0.01f;
constexpr float kTrackScaleMax = 2.5f;
constexpr int32_t kMaxSizeValue = 255;
constexpr int32_t kNoTemplate = -1;
constexpr int32_t kVariantMask = 15;

// Clamping keeps the size inside its byte: 300 becomes 255 instead of running into the bits above.
uint32_t size_byte(int32_t size) { return static_cast<uint32_t>(std::clamp(size, 0, kMaxSizeValue)); }

// The template byte: none (-1) and any id past 255 read 255; other negative ids 0.
uint32_t template_byte(int32_t template_id)
{
    if (template_id == kNoTemplate || template_id > kMaxSizeValue)
        return static_cast<uint32_t>(kMaxSizeValue);
    return template_id < kNoTemplate ? 0u : static_cast<uint32_t>(template_id);
}

}  // namespace

void init_track_frame(MapTrack& track)
{
    core::Position& frame = track.display_frame;
    frame.set_identity();
    // Off every face the track keeps its given height and upright axes, without being turned to
    // its direction.
    frame.origin = core::Vec4{track.x, track.y, track.z, 0.0f};
    if (const resources::FaceBody* face = find_map_face(track.x, track.y)) {
        frame.origin.z = face->plane_height_at(track.x, track.y) + kTrackLift;
        frame.u = core::Vec4{face->normal.x, face->normal.y, face->normal.z, 0.0f};
        const float c = std::cos(track.direction);
        const float s = std::sin(track.direction);
        frame.s = core::Vec4{c, s, 0.0f, 0.0f};
        frame.f = core::Vec4{-s, c, 0.0f, 0.0f};
        // s and f were set as flat axes turned by the direction, so they are rebuilt once u holds
        // the ground's normal, to follow the slope.
        frame.rebuild_s();
        frame.rebuild_f();
    }
    const float scale = std::min(static_cast<float>(track.packed & kTrackSizeMask) * kTrackScalePerSize +
                                     kTrackScaleBase,
                                 kTrackScaleMax);
    // Scaling comes last, so that the rebuilds work on unscaled axes. A size of 50 gives a scale
    // of 1.
    frame.s = frame.s * scale;
    frame.f = frame.f * scale;
    frame.u = frame.u * scale;
}

void add_party_track(Game& game, int32_t party, const core::Vec3& point, float angle)
{
    int32_t members = 0;
    int32_t wounded = 0;
    int32_t prisoners = 0;
    int32_t heroes = 0;
    // Only members and prisoners count towards the track's size; the call fills the other two
    // counts as well.
    game.count_party_tree_troops(party, members, wounded, prisoners, heroes);
    const Party* source = game.get_party(party);
    // A party that get_party does not find still leaves a track, with template byte 255.
    const int32_t template_id = source ? source->party_template : kNoTemplate;
    MapTrack track;
    track.x = point.x;
    track.y = point.y;
    track.z = point.z;
    track.direction = angle;
    track.age = 0.0f;
    // The low byte holds the size, with the template and a random variant of 0 to 15 shifted in
    // above it.
    track.packed = size_byte(members + prisoners) | (template_byte(template_id) << kTrackTemplateShift) |
                   (static_cast<uint32_t>(core::crt_rand() & kVariantMask) << kTrackVariantShift);
    init_track_frame(track);
    game.map_tracks.push_back(track);
}

void add_battle_track(Game& game, const core::Vec3& point, int32_t size)
{
    MapTrack track;
    track.x = point.x;
    track.y = point.y;
    track.z = point.z;
    track.direction = draw_campaign_fraction() * core::kTwoPi;
    track.age = 0.0f;
    // A battle's track sets the battle flag and carries no template or variant.
    track.packed = size_byte(size) | kTrackBattle;
    init_track_frame(track);
    game.map_tracks.push_back(track);
}

}  // namespace zyn::campaign
