// Map tracks: the packed word of a party's and a battle's track, and the
// display frame on the map's ground or off it.

#include <cmath>

#include <gtest/gtest.h>

#include "campaign/map/map_track.h"
#include "campaign/world_map/world_map_fixture.h"

namespace zyn::campaign {

namespace {

using MapTrackTest = WorldMapTest;

// Checks how a track is made and how it is placed on the map. Adding a party's or a battle's track
// appends an entry to the campaign's map_tracks, with size, template, variant and battle bit
// packed in one word. The display frame is then worked out from the track's position, direction
// and packed size, with the ground's plane under it if there is a face. The frame's axes carry the
// scale, so this helper, which leaves out w, reads the scale back as an axis's length.
float length(const core::Vec4& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

}  // namespace

TEST_F(MapTrackTest, APartysTrackPacksItsTroopsTemplateAndAVariant)
{
    struct Case {
        int32_t members;
        int32_t prisoners;
        int32_t template_id;
        uint32_t size_byte;
        uint32_t template_byte;
    };
    // Members and prisoners are added before the limit is applied: 5 + 2 gives 7, while 250 + 10 =
    // 260 is held at 255. A template of -1 is stored as 255, as is anything above 255, but -2
    // becomes 0, so the byte alone cannot tell -1 from a large template.
    const Case cases[] = {
        {5, 0, 3, 5, 3},    {5, 2, 0, 7, 0},  {300, 0, 7, 255, 7}, {250, 10, 255, 255, 255},
        {1, 0, -1, 1, 255}, {1, 0, -2, 1, 0}, {1, 0, 256, 1, 255}, {1, 0, 1000, 1, 255},
    };
    for (const Case& c : cases) {
        // Tracks pile up in the list, and each case reads entry 0.
        campaign().map_tracks.clear();
        std::vector<PartyStack> stacks = {regulars(c.members)};
        if (c.prisoners > 0)
            stacks.push_back(prisoners(c.prisoners));
        const int32_t party = make_party(stacks);
        campaign().get_party(party)->party_template = c.template_id;
        add_party_track(campaign(), party, core::Vec3(40.0f, 40.0f, 2.0f), 0.5f);
        ASSERT_EQ(campaign().map_tracks.size(), 1u);
        const MapTrack& track = campaign().map_tracks[0];
        EXPECT_EQ(track.packed & kTrackSizeMask, c.size_byte) << c.members << " + " << c.prisoners;
        EXPECT_EQ((track.packed >> kTrackTemplateShift) & 0xFF, c.template_byte) << c.template_id;
        EXPECT_EQ(track.packed >> 20, 0u);  // only the variant above the template, no battle bit
        EXPECT_EQ(track.age, 0.0f);
        EXPECT_EQ(track.direction, 0.5f);
    }
}

TEST_F(MapTrackTest, APartysTrackCountsTheTroopsOfItsAttachedParties)
{
    const int32_t leader = make_party({regulars(4)});
    const int32_t follower = make_party({regulars(6), prisoners(2)});
    campaign().attach_party(follower, leader);
    add_party_track(campaign(), leader, core::Vec3(40.0f, 40.0f, 0.0f), 0.0f);
    ASSERT_EQ(campaign().map_tracks.size(), 1u);
    // The leader's 4, the follower's 6 and the follower's 2 prisoners make 12.
    EXPECT_EQ(campaign().map_tracks[0].packed & kTrackSizeMask, 12u);
}

TEST_F(MapTrackTest, ABattlesTrackCarriesItsSizeAndTheBattleBit)
{
    struct Case {
        int32_t size;
        uint32_t packed;
    };
    // The whole word is compared, so a battle's track has no template or variant bits. Sizes are
    // held to 0 to 255: 300 becomes 255 and -4 becomes 0.
    const Case cases[] = {{40, 40u | kTrackBattle}, {300, 255u | kTrackBattle}, {-4, kTrackBattle}};
    for (const Case& c : cases) {
        campaign().map_tracks.clear();
        add_battle_track(campaign(), core::Vec3(40.0f, 40.0f, 0.0f), c.size);
        ASSERT_EQ(campaign().map_tracks.size(), 1u);
        const MapTrack& track = campaign().map_tracks[0];
        EXPECT_EQ(track.packed, c.packed) << c.size;
        // The caller passes no direction for a battle, so the function picks one itself; it must
        // lie within one full turn, from 0 up to about 6.2832.
        EXPECT_GE(track.direction, 0.0f);
        EXPECT_LT(track.direction, 6.2832f);
    }
}

TEST_F(MapTrackTest, ATrackOfThreeHundredTroopsIsScaledTwoAndAHalf)
{
    load_fixture_map();
    const int32_t party = make_party({regulars(300)});
    add_party_track(campaign(), party, core::Vec3(3.5f, 3.5f, 0.0f), 0.0f);
    const core::Position& frame = campaign().map_tracks.at(0).display_frame;
    // Size 0 gives scale 0.5 and size 50 gives 1 in the tests below. A straight line through those
    // would reach 3.05 at the stored 255, so the scale stops growing in step with size before
    // then.
    EXPECT_FLOAT_EQ(length(frame.s), 2.5f);
    EXPECT_FLOAT_EQ(length(frame.f), 2.5f);
    EXPECT_FLOAT_EQ(length(frame.u), 2.5f);
}

TEST_F(MapTrackTest, OnTheGroundATracksFrameLiesOnTheFaceTurnedByItsDirection)
{
    load_fixture_map();
    MapTrack track;
    track.x = 3.5f;
    track.y = 5.5f;
    // Far from the ground's height on purpose: the frame must take 0.35 + 0.275 from the face,
    // plus a lift of 0.01, and ignore this value.
    track.z = 9.0f;
    track.direction = 0.7f;
    track.packed = 50;  // scale 1
    init_track_frame(track);
    const core::Position& frame = track.display_frame;
    EXPECT_NEAR(frame.origin.x, 3.5f, 1e-6f);
    EXPECT_NEAR(frame.origin.y, 5.5f, 1e-6f);
    EXPECT_NEAR(frame.origin.z, 0.1f * 3.5f + 0.05f * 5.5f + 0.01f, 1e-5f);
    // The up axis is the plane's normal (-0.1, -0.05, 1) normalised.
    const float n = std::sqrt(0.01f + 0.0025f + 1.0f);
    EXPECT_NEAR(frame.u.x, -0.1f / n, 1e-5f);
    EXPECT_NEAR(frame.u.y, -0.05f / n, 1e-5f);
    EXPECT_NEAR(frame.u.z, 1.0f / n, 1e-5f);
    // Forward points the track's way seen from above, and the axes stay square.
    EXPECT_NEAR(std::atan2(-frame.f.x, frame.f.y), 0.7f, 0.02f);
    EXPECT_NEAR(frame.s.x * frame.f.x + frame.s.y * frame.f.y + frame.s.z * frame.f.z, 0.0f, 1e-5f);
    EXPECT_NEAR(frame.f.x * frame.u.x + frame.f.y * frame.u.y + frame.f.z * frame.u.z, 0.0f, 1e-5f);
    EXPECT_NEAR(length(frame.s), 1.0f, 1e-5f);
}

TEST_F(MapTrackTest, OffTheMapATrackKeepsItsHeightAndAnUprightFrame)
{
    load_fixture_map();
    MapTrack track;
    // The map spans 0 to 16, so there is no face under this point and no plane to lie on.
    track.x = -20.0f;
    track.y = 5.0f;
    track.z = 3.0f;
    track.direction = 1.0f;
    track.packed = 0;  // scale 0.5
    init_track_frame(track);
    const core::Position& frame = track.display_frame;
    // Neither the 0.01 lift nor the direction of 1.0 is applied here: the height stays exactly 3
    // and the axes stay along x, y and z, scaled by 0.5.
    EXPECT_EQ(frame.origin.z, 3.0f);
    EXPECT_EQ(frame.s.x, 0.5f);
    EXPECT_EQ(frame.f.y, 0.5f);
    EXPECT_EQ(frame.u.z, 0.5f);
}

}  // namespace zyn::campaign
