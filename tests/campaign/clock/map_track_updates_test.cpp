// The map's tracks in the campaign step: ageing, spotting by the main
// party's tracking skill, expiry, the colours they are drawn in and how
// often the step redraws them.

#include <gtest/gtest.h>

#include <memory>

#include "campaign/clock/campaign_clock_fixture.h"
#include "resources/meshes/mesh.h"
#include "resources/resource_manager.h"
#include "scene/entities/entity.h"
#include "script/records/troop.h"

namespace zyn::campaign {

namespace {

// Puts tracks straight into the campaign's list, then ages, spots or draws them and reads back
// their packed bits or the triangles in the layer mesh. The redraw tests use no tracks at all:
// they plant a marker triangle before a frame and see whether the step cleared it. The other tests
// call the update or the drawing directly, so that hours, skill and age are under their control.
// The fixture lends the campaign its layer mesh and the program its resource manager, and takes
// both back in TearDown.
constexpr int32_t kTrackingSkill = 16;
constexpr float kMapTrackUpdatesFrame = 1.0f / 60.0f;

// Gives the drawing code its two source meshes and a layer to draw into. The meshes differ in
// triangle count, so counting faces tells what was drawn: 1 for a plain track, 2 for a battle's, 3
// for both.
class MapTrackStepTest : public CampaignClockTest {
protected:
    void SetUp() override
    {
        CampaignClockTest::SetUp();
        resources::replace_resource_manager(&m_resources);
        // A track is one triangle, a battle's track two.
        for (const char* name : {"track", "battle_track"}) {
            auto mesh = std::make_unique<resources::Mesh>();
            mesh->name = core::EngineString(name);
            mesh->resource_owned = true;
            add_marker_triangle(*mesh, 0.0f);
            if (mesh->name == core::EngineString("battle_track"))
                add_marker_triangle(*mesh, 1.0f);
            // The unique_ptr gives up the mesh here; from now on the manager's list holds the bare
            // pointer.
            m_resources.meshes.push_back(mesh.release());
        }
        campaign().track_meshes = &m_layer;
    }
    void TearDown() override
    {
        // The layer and the manager are members of this fixture, so the campaign and the global
        // seam must let go of them before the fixture is destroyed.
        campaign().track_meshes = nullptr;
        resources::replace_resource_manager(nullptr);
        CampaignClockTest::TearDown();
    }

    static void set_tracking(int32_t level) { script::get_troop(kPlayerHero).set_skill_level(kTrackingSkill, level); }
    // Packs the variant above the flag bits and returns the stored track for further changes. The
    // reference points into the vector, so it holds no longer than until the next track is added.
    static MapTrack& add_track(float x, float y, uint32_t variant, uint32_t bits = 0)
    {
        MapTrack track;
        track.x = x;
        track.y = y;
        track.packed = (variant << kTrackVariantShift) | bits;
        campaign().map_tracks.push_back(track);
        return campaign().map_tracks.back();
    }
    static void add_marker_triangle(resources::Mesh& mesh, float x)
    {
        const float uv[2] = {0.0f, 0.0f};
        mesh.add_triangle(core::Vec3(x, 0.0f, 0.0f), core::Vec3(x + 1.0f, 0.0f, 0.0f), core::Vec3(x, 1.0f, 0.0f), uv,
                          uv, uv);
    }
    // A triangle that no rebuild keeps (these runs have no tracks): gone
    // once the step redrew the tracks.
    void mark_drawn_list()
    {
        m_layer.clear_geometry();
        add_marker_triangle(m_layer, 0.0f);
    }
    // An empty list means that a rebuild removed the marker. This works with no tracks to draw; a
    // visible one would fill the list again.
    bool redrawn() const { return m_layer.get_faces().empty(); }
    [[nodiscard]] size_t drawn_triangles() const { return m_layer.get_faces().size(); }

    resources::ResourceManager m_resources;
    resources::Mesh m_layer;  // the track entity's mesh
};

}  // namespace

TEST_F(MapTrackStepTest, TheFirstStillFrameRedrawsTheTracksOnceAndLaterStillFramesDoNot)
{
    campaign().map_speed_mode = kMapSpeedStill;
    std::vector<bool> redraws;
    for (int32_t frame = 0; frame < 3; ++frame) {
        // The marker is planted anew for each frame, so an earlier redraw can't be counted twice.
        mark_drawn_list();
        campaign().advance_campaign(kMapTrackUpdatesFrame);
        redraws.push_back(redrawn());
    }
    EXPECT_EQ(redraws, (std::vector<bool>{true, false, false}));
}

// The first redraw falls on frame 10 and later ones come 11 frames apart: 10, 21, 32. With the map
// revealed the interval is 100, giving 100, 201, 302.
TEST_F(MapTrackStepTest, WhileTimePassesTheTracksAreRedrawnEveryEleventhFrameAndOnceWhenItStops)
{
    struct Case {
        bool revealed;
        int32_t interval;
    };
    for (const Case c : {Case{false, 10}, Case{true, 100}}) {
        // Fresh counters let the second case start its count from zero instead of where the first
        // one stopped.
        campaign().map_step_counters = MapStepCounters{};
        campaign().reveal_map = c.revealed ? 1 : 0;
        campaign().map_speed_mode = kMapSpeedAlways;
        std::vector<int32_t> redraw_frames;
        // Ends exactly on the third redraw: 2 x 11 + 10 = 32 frames, or 2 x 101 + 100 = 302.
        const int32_t frames = 2 * (c.interval + 1) + c.interval;
        for (int32_t frame = 1; frame <= frames; ++frame) {
            mark_drawn_list();
            campaign().advance_campaign(kMapTrackUpdatesFrame);
            if (redrawn())
                redraw_frames.push_back(frame);
        }
        const std::vector<int32_t> expected = {c.interval, 2 * c.interval + 1, 3 * c.interval + 2};
        EXPECT_EQ(redraw_frames, expected) << c.interval;

        // Time stops on a frame that did not draw: the next still frame draws once.
        campaign().advance_campaign(kMapTrackUpdatesFrame);
        // The extra moving frame separates the last periodic redraw from the stop, so a redraw
        // seen now comes from the change to standing still.
        campaign().map_speed_mode = kMapSpeedStill;
        std::vector<bool> still;
        for (int32_t frame = 0; frame < 2; ++frame) {
            mark_drawn_list();
            campaign().advance_campaign(kMapTrackUpdatesFrame);
            still.push_back(redrawn());
        }
        EXPECT_EQ(still, (std::vector<bool>{true, false})) << c.interval;
    }
}

// The variant sets the lifetime as (16 + variant) / 32 of the longest span. Ages add up over the
// calls: 3.9 keeps both tracks, 4.1 drops variant 0, 7.7 still keeps variant 15 and 7.8 drops it.
TEST_F(MapTrackStepTest, WithoutTrackingNoTrackIsSeenAndTracksExpireAfterHalfToAllOfEightHours)
{
    set_tracking(0);
    add_track(0.0f, 0.0f, 0);   // lives 16/32 x 8 = 4 hours
    add_track(0.0f, 0.0f, 15);  // 31/32 x 8 = 7.75 hours
    campaign().update_map_tracks(3.9f);
    ASSERT_EQ(campaign().map_tracks.size(), 2u);
    for (const MapTrack& track : campaign().map_tracks)
        EXPECT_EQ(track.packed & kTrackSeenByPlayer, 0u);  // under the main party's feet, yet unseen
    campaign().update_map_tracks(0.2f);
    ASSERT_EQ(campaign().map_tracks.size(), 1u);
    // The variant is read back from its four bits to show that the right track survived.
    EXPECT_EQ((campaign().map_tracks[0].packed >> kTrackVariantShift) & 0xF, 15u);
    campaign().update_map_tracks(3.6f);
    EXPECT_EQ(campaign().map_tracks.size(), 1u);
    campaign().update_map_tracks(0.1f);
    EXPECT_TRUE(campaign().map_tracks.empty());
}

// Spotting is tried on both sides of each range. The night distance of 0.5 would be well inside
// the day's 1.2, so that case fails if the hour is ignored.
TEST_F(MapTrackStepTest, TrackingSpotsTracksWithinItsRangeNarrowerAtNightAndKeepsThemLonger)
{
    set_tracking(4);  // range (4 x 0.125 + 1) x 0.8 = 1.2 by day, 0.36 by night; span 12 hours at most
    struct Case {
        const char* what;
        int64_t hour;
        float distance;
        bool seen;
    };
    const Case cases[] = {
        {"near by day", 12, 1.1f, true},
        {"far by day", 12, 1.3f, false},
        {"near by night", 23, 0.3f, true},
        {"far by night", 23, 0.5f, false},
    };
    for (const Case& c : cases) {
        core::clock_ticks[core::kCampaignClock] = static_cast<uint64_t>(c.hour * 100000);
        campaign().map_tracks.clear();
        add_track(c.distance, 0.0f, 0);
        // Zero hours let the spotting run without ageing the track.
        campaign().update_map_tracks(0.0f);
        EXPECT_EQ((campaign().map_tracks[0].packed & kTrackSeenByPlayer) != 0, c.seen) << c.what;
    }
    campaign().map_tracks.clear();
    // At 50 units the track is far out of range, so its longer life comes from the skill and not
    // from being seen; without the skill it would be gone after 4 hours.
    add_track(50.0f, 0.0f, 0);  // lives 16/32 x 12 = 6 hours
    campaign().update_map_tracks(5.9f);
    EXPECT_EQ(campaign().map_tracks.size(), 1u);
    EXPECT_FLOAT_EQ(campaign().map_tracks[0].age, 5.9f);
    campaign().update_map_tracks(0.2f);
    EXPECT_TRUE(campaign().map_tracks.empty());
}

// The colour runs from red (1.2, 0, 0) through yellow (0.9, 0.8, 0) at one third of the span to
// blue (0, 0.6, 0.8) at two thirds. Half the span lies midway between the last two: (0.45, 0.7,
// 0.4) x 256 gives 115, 179, 102, or 73B366. The span is 10 hours at skill 2 and 12 at skill 4, so
// 2 hours is a sixth there.
TEST_F(MapTrackStepTest, SeenTracksAreDrawnInTheColourOfTheirAgeWithTheirOwnMesh)
{
    struct Case {
        int32_t tracking;
        float age;
        uint32_t colour;
    };
    const Case cases[] = {
        {1, 0.0f, 0xFFA8A8A8},          // too little skill to tell the age
        {2, 0.0f, 0xFFFF0000},          // fresh: red, 1.2 clamped
        {2, 10.0f / 3.0f, 0xFFE6CC00},  // a third of the span: yellow
        {2, 5.0f, 0xFF73B366},          // half the span: half way to blue
        {2, 10.0f, 0xFF0099CC},         // past two thirds: blue
        {4, 2.0f, 0xFFFF6600},          // a sixth of the span: half way to yellow
    };
    for (const Case& c : cases) {
        set_tracking(c.tracking);
        campaign().map_tracks.clear();
        add_track(0.0f, 0.0f, 0, kTrackSeenByPlayer).age = c.age;
        campaign().draw_map_tracks();
        // One triangle in each case also shows that drawing replaces the old list; otherwise the
        // count would grow from case to case.
        ASSERT_EQ(drawn_triangles(), 1u);
        // Without vertices the loop below would check nothing and pass.
        ASSERT_FALSE(m_layer.get_vertices().empty());
        for (const resources::MeshVertex& vertex : m_layer.get_vertices())
            EXPECT_EQ(vertex.color, c.colour) << c.tracking << " " << c.age;
    }

    campaign().map_tracks.clear();
    add_track(1.0f, 0.0f, 0, kTrackSeenByPlayer | kTrackBattle);
    add_track(2.0f, 0.0f, 0);  // not seen
    campaign().draw_map_tracks();
    EXPECT_EQ(drawn_triangles(), 2u) << "the seen battle's track alone";

    campaign().reveal_map = 1;  // every track is drawn
    scene::Entity entity;
    // With a track entity set, drawing also gives it bounds a million units out; the entity is a
    // local, so the pointer is cleared right after the call.
    campaign().track_entity = &entity;
    campaign().draw_map_tracks();
    campaign().track_entity = nullptr;
    EXPECT_EQ(drawn_triangles(), 3u) << "the battle's track and the unseen one";
    EXPECT_EQ(entity.bounds.min.x, -1000000.0f);
    EXPECT_EQ(entity.bounds.max.z, 1000000.0f);
}

}  // namespace zyn::campaign
