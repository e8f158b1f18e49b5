// Skeletons and animations as the resource files give them, and the key
// searches every sampler relies on.

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/files/text_file_reader.h"
#include "resources/animation/anim_range.h"
#include "resources/animation/key_interval.h"
#include "resources/animation/skeleton.h"
#include "resources/animation/skeleton_anim.h"
#include "resources/resource_fixture.h"

namespace zyn::resources {

namespace {

// Tests that read brf text or look things up in the manager use this fixture. Those that fill a
// SkeletonAnim by hand or call the key searches directly are plain TESTs and need no resources.
class SkeletonAnimTest : public ResourceTest {};

TEST_F(SkeletonAnimTest, ANegatedKeyIsFlippedBackIntoTheFirstKeysHemisphere)
{
    // The second key is the first one negated, so their dot product is -1 and it is flipped to
    // (0.8, 0, 0, 0.6). The third key, w -0.8 and y 0.6, has a dot product of -0.64 with that
    // stored key and is flipped too. Against the second key as the file gives it the product would
    // be +0.64 and the third would stay as it is, which is how the last two checks tell the two
    // orders apart.
    ASSERT_TRUE(read_brf(brf_bytes(R"(
skeleton_anim anim_turn
  track
  rotation 0  0 0 0.6 0.8
  rotation 5  0 0 -0.6 -0.8
  rotation 9  0 0.6 0 -0.8
end
)"),
                         "Resource/turn.brf"));
    ASSERT_EQ(manager->skeleton_anims.size(), 1u);
    const AnimTrack& track = manager->skeleton_anims[0]->tracks.at(0);
    // Flipping changes signs but drops no key. The assertion is fatal because the lines below
    // index up to the third rotation.
    ASSERT_EQ(track.rotations.size(), 3u);
    // Stored (w, x, y, z); the file gives x, y, z, w.
    EXPECT_EQ(track.rotations[1].w, 0.8f);
    EXPECT_EQ(track.rotations[1].z, 0.6f);
    // The third key is compared with the second as it was stored.
    EXPECT_EQ(track.rotations[2].w, 0.8f);
    EXPECT_EQ(track.rotations[2].y, -0.6f);
}

TEST(SkeletonAnimFramesTest, TracksOnTheFirstTracksFramesAreFoundAndNoOthers)
{
    using Frames = std::vector<std::vector<int32_t>>;
    // In these cases a track is on the common frames exactly when its set is 0, because set 0 is
    // made from the first track's frames. A set of -1 means that the track belongs to no set.
    struct Case {
        const char* name;
        Frames tracks;
        std::vector<bool> common;   // expected, one per track
        std::vector<int32_t> sets;  // expected, one per track
    };
    // Sets are numbered in the order their frames are first met, and there are at most four of
    // them. In the last long case {0, 4, 9} comes fifth and gets -1, {0, 2, 9} still finds set 2
    // made earlier, and {0, 5, 9} gets -1 again. An empty first track leaves even a later track
    // with keys without a set.
    const Case cases[] = {
        {"all on the same frames", {{0, 5, 10}, {0, 5, 10}, {0, 5, 10}}, {true, true, true}, {0, 0, 0}},
        {"a track with a key less, one shifted, one longer",
         {{0, 5, 10}, {0, 10}, {0, 6, 10}, {0, 5, 10, 12}, {0, 5, 10}, {0, 10}},
         {true, false, false, false, true, false},
         {0, 1, 2, 3, 0, 1}},
        {"a doubled key is part of the frames",
         {{0, 4, 4, 9}, {0, 4, 9}, {0, 4, 4, 9}},
         {true, false, true},
         {0, 1, 0}},
        {"an empty first track shares nothing", {{}, {}, {0, 3}}, {false, false, false}, {-1, -1, -1}},
        {"an empty track among others", {{0, 3}, {}, {0, 3}}, {true, false, true}, {0, -1, 0}},
        {"frames met after the sets ran out are shared by none",
         {{0, 9}, {0, 1, 9}, {0, 2, 9}, {0, 3, 9}, {0, 4, 9}, {0, 2, 9}, {0, 5, 9}},
         {true, false, false, false, false, false, false},
         {0, 1, 2, 3, -1, 2, -1}},
        {"no tracks", {}, {}, {}},
    };
    for (const Case& test : cases) {
        SkeletonAnim anim;
        // Each track gets as many default rotations as it has frames, so the two lists stay
        // equally long. The values do not matter here, since grouping by frames looks at the key
        // times.
        for (const std::vector<int32_t>& frames : test.tracks)
            anim.tracks.push_back(AnimTrack{frames, std::vector<core::Quaternion>(frames.size())});
        // Indexing has to come after the tracks are filled in; the answers below come from what it
        // works out, not from the tracks themselves.
        anim.index_common_frames();
        for (int32_t b = 0; b < static_cast<int32_t>(test.common.size()); ++b) {
            EXPECT_EQ(anim.on_common_frames(b), test.common[static_cast<size_t>(b)]) << test.name << ", track " << b;
            const int32_t set = anim.frame_set_of(b);
            EXPECT_EQ(set, test.sets[static_cast<size_t>(b)]) << test.name << ", track " << b;
            // A set of -1 has no frames to ask for, so frame_set is called with valid numbers
            // alone. The frames must equal the track's own in full, a doubled key such as {0, 4,
            // 4, 9} included.
            if (set >= 0) {
                EXPECT_EQ(anim.frame_set(set), test.tracks[static_cast<size_t>(b)]) << test.name << ", track " << b;
            }
        }
        // Outside the tracks, and before indexing, nothing is shared.
        EXPECT_FALSE(anim.on_common_frames(-1)) << test.name;
        // The track count is the first index past the end. For the case without tracks that is 0,
        // so even index 0 has to be answered without reading a track.
        EXPECT_FALSE(anim.on_common_frames(static_cast<int32_t>(test.tracks.size()))) << test.name;
        EXPECT_EQ(anim.frame_set_of(static_cast<int32_t>(test.tracks.size())), -1) << test.name;
        SkeletonAnim unindexed;
        // Copying the tracks alone does not bring the index along: the copy has no sets until
        // index_common_frames runs on it.
        unindexed.tracks = anim.tracks;
        EXPECT_FALSE(unindexed.on_common_frames(0)) << test.name;
        EXPECT_EQ(unindexed.frame_set_count(), 0) << test.name;
    }
}

// A sampler blends the keys of a track on a shared set without testing
// their hemisphere, so a track with neighbours in opposite ones is not
// blended from its set; its frames stay shared all the same.
TEST(SkeletonAnimFramesTest, OnlyTracksWithNeighbouringKeysInOneHemisphereBlendFromTheirSet)
{
    // Components are in the order w, x, y, z, and all three have unit length. The product a · b is
    // 0.8 × 0.6 = 0.48, so negating one of the two gives -0.48, a clear crossing.
    const core::Quaternion a{0.8f, 0.0f, 0.0f, 0.6f};
    const core::Quaternion b{0.6f, 0.0f, 0.8f, 0.0f};  // a · b > 0
    const core::Quaternion c{0.0f, 1.0f, 0.0f, 0.0f};  // a · c = 0
    using Keys = std::vector<std::vector<core::Quaternion>>;
    struct Case {
        const char* name;
        Keys tracks;                      // each on frames 0, 5, 10
        std::vector<int32_t> blend_sets;  // expected, one per track
    };
    // A dot product of exactly 0 counts as the same hemisphere, so {a, c, a} still blends from set
    // 0. One crossing between neighbours is enough to rule a track out: in {a, -b, -a} the first
    // pair gives -0.48 although the second pair gives +0.48.
    const Case cases[] = {
        {"neighbours in one hemisphere or at right angles", {{a, b, a}, {a, c, a}, {c, c, c}}, {0, 0, 0}},
        {"a key in the other hemisphere from its neighbour", {{a, -b, -a}, {a, b, -a}}, {-1, -1}},
        {"the first track crosses and still makes the set", {{a, -b, a}, {a, b, a}}, {-1, 0}},
    };
    for (const Case& test : cases) {
        SkeletonAnim anim;
        // The frames are the same for every track, so frame_set_of must give 0 throughout, and a
        // blend set of -1 can come from the rotations alone.
        for (const std::vector<core::Quaternion>& keys : test.tracks)
            anim.tracks.push_back(AnimTrack{{0, 5, 10}, keys});
        anim.index_common_frames();
        ASSERT_EQ(anim.track_blend_sets().size(), test.tracks.size()) << test.name;
        for (size_t t = 0; t < test.tracks.size(); ++t) {
            EXPECT_EQ(anim.frame_set_of(static_cast<int32_t>(t)), 0) << test.name << ", track " << t;
            EXPECT_EQ(anim.track_blend_sets()[t], test.blend_sets[t]) << test.name << ", track " << t;
        }
    }
}

// The masked bones' sets are the tracks' blend sets, -1 past the tracks
// (and past the sets), and -1 everywhere before any indexing; more tracks
// than masked bones leave the rest to track_blend_sets. Reindexing fewer
// tracks clears what the earlier tracks left.
TEST(SkeletonAnimFramesTest, TheMaskedBonesSetsAreTheTracksBlendSetsThenNone)
{
    const core::Quaternion a{0.8f, 0.0f, 0.0f, 0.6f};
    const core::Quaternion b{0.6f, 0.0f, 0.8f, 0.0f};
    SkeletonAnim anim;
    for (int32_t m = 0; m < kMaskedBones; ++m)
        EXPECT_EQ(anim.masked_bone_blend_sets()[m], -1) << "unindexed, bone " << m;
    // The counts go down on one and the same SkeletonAnim, so entries left over from a longer run
    // would show up as wrong sets in a shorter one. The first count has more tracks than there are
    // masked bones.
    for (const int32_t track_count : {kMaskedBones + 6, 7, 3, 0}) {
        anim.tracks.clear();
        for (int32_t t = 0; t < track_count; ++t) {
            // Frames that change every second track, a crossing every third.
            const std::vector<int32_t> frames = t % 2 == 0 ? std::vector<int32_t>{0, 5, 10}
                                                           : std::vector<int32_t>{0, 4};
            std::vector<core::Quaternion> keys(frames.size(), a);
            keys.back() = t % 3 == 2 ? -b : b;
            // Since a · b is 0.48, ending on -b makes the last pair of keys cross. With 7 tracks
            // the blend sets come out as 0, 1, -1, 1, 0, -1, 0: even tracks on set 0, odd ones on
            // set 1, tracks 2 and 5 on none.
            anim.tracks.push_back(AnimTrack{frames, keys});
        }
        anim.index_common_frames();
        for (int32_t m = 0; m < kMaskedBones; ++m) {
            const int32_t expected = m < track_count ? anim.track_blend_sets()[static_cast<size_t>(m)] : -1;
            EXPECT_EQ(anim.masked_bone_blend_sets()[m], expected) << track_count << " tracks, bone " << m;
        }
        // The loop above takes its expected values from the same object. This check states one of
        // them outright, so that two lists wrong in the same way cannot pass.
        if (track_count > 3) {
            EXPECT_EQ(anim.masked_bone_blend_sets()[2], -1) << "a crossing track blends by itself";
        }
    }
}

TEST_F(SkeletonAnimTest, OnlyTheExactHorseNameGetsTheHorseMasks)
{
    // The names differ in case alone and the single bones are identical, so any difference between
    // the masks must come from the name. An exact lookup is needed as well, or both searches below
    // would find the same skeleton.
    ASSERT_TRUE(read_brf(brf_bytes(R"(
skeleton skel_horse
  bone -1 root 0  1 0 0  0 1 0  0 0 1  0 0 1
end
skeleton Skel_Horse
  bone -1 root 0  1 0 0  0 1 0  0 0 1  0 0 1
end
)"),
                         "Resource/horses.brf"));
    const Skeleton* horse = manager->find_skeleton(core::EngineString("skel_horse"));
    const Skeleton* other = manager->find_skeleton(core::EngineString("Skel_Horse"));
    ASSERT_TRUE(horse && other);
    // The masks do not follow the bone count: both skeletons have one bone, yet many bits are set.
    EXPECT_EQ(horse->body_mask_a.low, 0x0FFFFF0Fu);
    EXPECT_EQ(horse->body_mask_c.low, 0x0FFFFFFFu);
    EXPECT_EQ(other->body_mask_a.low, 0x7Fu);
    EXPECT_EQ(other->body_mask_b.low, 0xF83FFu);
    EXPECT_EQ(other->body_mask_c.low, 0xFBFFFu);
}

TEST_F(SkeletonAnimTest, ModelRestFramesAndBindOriginsComposeParentFirst)
{
    // The child is turned a quarter about z and sits 2 along the root's x.
    ASSERT_TRUE(read_brf(brf_bytes(R"(
skeleton skel_arm
  bone -1 root 0  0 1 0  -1 0 0  0 0 1  0 0 1
  bone 0 fore 0  1 0 0  0 1 0  0 0 1  2 0 0
  bone 1 hand 0  1 0 0  0 1 0  0 0 1  0 3 0
end
)"),
                         "Resource/arm.brf"));
    // Each bone names an earlier one as its parent. The offsets have to be taken through the
    // parent's axes: adding them up unturned would put the second bone at (2, 0, 1) instead of (0,
    // 2, 1).
    const Skeleton& skeleton = *manager->skeletons.at(0);
    EXPECT_EQ(skeleton.bind_origin_count, 3);
    // fore: root origin + 2 × root side (0, 1, 0); hand: + 3 × fore forward (-1, 0, 0).
    const core::Vec4 expected[3] = {{0, 0, 1, 0}, {0, 2, 1, 0}, {-3, 2, 1, 0}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(skeleton.bind_origins[static_cast<size_t>(i)].x, expected[i].x) << i;
        EXPECT_FLOAT_EQ(skeleton.bind_origins[static_cast<size_t>(i)].y, expected[i].y) << i;
        EXPECT_FLOAT_EQ(skeleton.bind_origins[static_cast<size_t>(i)].z, expected[i].z) << i;
        EXPECT_EQ(skeleton.bind_origins[static_cast<size_t>(i)].w, 0.0f) << i;
    }
    EXPECT_EQ(skeleton.bones[2].bone_mass, 2.0f);  // no skeleton body yet
    EXPECT_EQ(skeleton.bones[2].socket_dir, core::Vec3(0, 1, 0));
}

TEST(KeyIntervalTest, TheCachedSearchClampsAndKeepsOrMovesItsIndex)
{
    // The keys are evenly spaced, so the factor is the distance from the lower key divided by 10:
    // 34 lies in interval 3 with (34 - 30) / 10 = 0.4. A time of 95 is held at the end of the last
    // interval, index 6 with factor 1, rather than at index 7, which has no upper key.
    const std::vector<int32_t> frames{0, 10, 20, 30, 40, 50, 60, 70};
    struct Case {
        const char* what;
        float t;
        int32_t cached;
        int32_t index;
        float factor;
    };
    const Case cases[] = {
        {"below the first key, cache 5", -4.0f, 5, 0, 0.0f},
        {"at the first key, cache 5", 0.0f, 5, 0, 0.0f},
        {"beyond the last key", 95.0f, 2, 6, 1.0f},
        {"within the cached interval", 34.0f, 3, 3, 0.4f},
        {"one interval on", 45.0f, 3, 4, 0.5f},
        {"one interval back", 25.0f, 3, 2, 0.5f},
        {"far from the cache", 61.0f, 0, 6, 0.1f},
        {"a cache out of range", 12.0f, -1000, 1, 0.2f},
    };
    for (const Case& c : cases) {
        // The index is both the hint going in and the result coming out. The factor starts at -1,
        // which no case expects, so a search that leaves it unwritten fails.
        int32_t index = c.cached;
        float factor = -1.0f;
        find_key_interval_cached(frames, c.t, index, factor);
        EXPECT_EQ(index, c.index) << c.what;
        EXPECT_FLOAT_EQ(factor, c.factor) << c.what;
    }
}

TEST(KeyIntervalTest, DegenerateTracksGiveTheirKeyWithoutDividingByZero)
{
    struct Case {
        const char* what;
        std::vector<int32_t> frames;
        float t;
        int32_t index;
        int32_t upper;
    };
    // With one key the upper key is the lower key itself. With two keys on frame 3 the interval is
    // 0 frames long, and the factor must be 0 instead of a division by that length.
    const Case cases[] = {
        {"a single key", {7}, 12.0f, 0, 0},
        {"two keys on one frame", {3, 3}, 3.0f, 0, 1},
    };
    for (const Case& c : cases) {
        int32_t index = 5;
        float factor = -1.0f;
        find_key_interval_cached(c.frames, c.t, index, factor);
        EXPECT_EQ(index, c.index) << c.what;
        EXPECT_EQ(upper_key_of(c.frames, index), c.upper) << c.what;
        EXPECT_EQ(factor, 0.0f) << c.what;

        int32_t lower = -7;
        int32_t upper = -7;
        factor = -1.0f;
        find_key_interval(c.frames, c.t, lower, upper, factor);
        EXPECT_EQ(lower, 0) << c.what;
        EXPECT_EQ(factor, 0.0f) << c.what;
    }
    int32_t index = 3;
    float factor = 0.5f;
    // A track without keys gives -1, whatever index was cached before. Callers have to test for it
    // before they use the index on the frames.
    find_key_interval_cached({}, 1.0f, index, factor);
    EXPECT_EQ(index, -1);
}

TEST(KeyIntervalTest, ThePlainSearchExtrapolatesAndTakesTwoKeysAsTheyAre)
{
    int32_t lower = 0;
    int32_t upper = 0;
    float factor = 0.0f;
    // Unlike the cached search, this one does not clamp: 15 on keys 0 and 10 gives 1.5, and 50 on
    // the last interval, 20 to 40, gives (50 - 20) / 20 = 1.5. The keys stay those of the nearest
    // interval, so only the factor leaves the range 0 to 1.
    find_key_interval({0, 10}, 15.0f, lower, upper, factor);
    EXPECT_EQ(lower, 0);
    EXPECT_EQ(upper, 1);
    EXPECT_FLOAT_EQ(factor, 1.5f);

    find_key_interval({0, 10, 20, 40}, 50.0f, lower, upper, factor);
    EXPECT_EQ(lower, 2);
    EXPECT_EQ(upper, 3);
    EXPECT_FLOAT_EQ(factor, 1.5f);

    find_key_interval({0, 10, 20, 40}, -5.0f, lower, upper, factor);
    EXPECT_EQ(lower, 0);
    EXPECT_FLOAT_EQ(factor, -0.5f);

    // Without keys both indices become -1 and the factor is left as the caller had it, here 0.25.
    factor = 0.25f;
    find_key_interval({}, 1.0f, lower, upper, factor);
    EXPECT_EQ(lower, -1);
    EXPECT_EQ(upper, -1);
    EXPECT_EQ(factor, 0.25f);
}

TEST_F(SkeletonAnimTest, AnUnknownAnimationNameBindsTheFirstAnimationAndWarnsOnce)
{
    ASSERT_TRUE(read_brf(brf_bytes(R"(
skeleton_anim anim_first
  track
  rotation 0  0 0 0 1
end
skeleton_anim anim_walk
  track
  rotation 0  0 0 0 1
end
)"),
                         "Resource/anims.brf"));
    const std::string path = write_file("actions_part.txt",
                                        "1.5 anim_walk 10 40\n0.5 anim_missing 0 9\n0.5 anim_missing 0 9\n");
    core::TextFileReader reader;
    ASSERT_TRUE(reader.open(core::EngineString(path.c_str())));
    // Each read takes the next entry of the file: duration, animation name, first frame, last
    // frame. The three ranges therefore have to be read in this order.
    AnimRange walk;
    walk.read(reader);
    EXPECT_EQ(walk.anim, manager->find_skeleton_anim(core::EngineString("anim_walk")));
    EXPECT_EQ(walk.duration, 1.5f);
    EXPECT_EQ(walk.first_frame, 10);
    EXPECT_EQ(walk.last_frame, 40);
    // The argument is a fraction of the range, not seconds: 10 + 0.5 × (40 - 10) = 25. The range
    // keeps the frames from the text, though the animation itself has a single key at frame 0.
    EXPECT_FLOAT_EQ(walk.frame_at(0.5f), 25.0f);

    AnimRange missing;
    missing.read(reader);
    AnimRange again;
    again.read(reader);
    // A missing name still gives a usable pointer, the first animation loaded. The second read of
    // the same name binds the same one but adds no further line to the log.
    EXPECT_EQ(missing.anim, manager->find_skeleton_anim(core::EngineString("anim_first")));
    EXPECT_EQ(again.anim, missing.anim);
    EXPECT_EQ(logged_containing("Failed to get skeleton animation anim_missing"), 1);
}

}  // namespace

}  // namespace zyn::resources
