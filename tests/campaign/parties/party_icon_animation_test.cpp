// The animated parts of a party's map icons at a given application time:
// the third icon's bob, spin and fade, the first icon's walk cycle, the
// second icon's idle cycle near the camera, and which meshes are rewritten
// into the dynamic buffer for the step.

#include <gtest/gtest.h>

#include <cstdint>

#include "campaign/parties/party_display_fixture.h"
#include "core/tasks/game_clock.h"
#include "scene/scene.h"

namespace zyn::campaign {
namespace {

constexpr float kTolerance = 1e-4f;

class PartyIconAnimationTest : public PartyDisplayTest {
protected:
    void SetUp() override
    {
        PartyDisplayTest::SetUp();
        // 0: a still flag, 1: an animated walker, 2: a still spark.
        read_icons({"icon_flag 0 flag_mesh 1.0 0 0 0 0 0", "icon_walker 0 walker_mesh 1.0 0 0 0 0 0",
                    "icon_spark 0 flag_mesh 1.0 0 0 0 0 0"});
    }
    Party& party(int32_t id) { return *campaign().get_party(id); }
    static void set_application_seconds(float seconds)
    {
        // The clock is set outright rather than advanced, so the expected poses follow from the
        // given seconds and not from the time the test takes.
        core::clock_ticks[core::kApplicationClock] = static_cast<uint64_t>(core::clock_units_to_ticks(seconds));
    }
    static int32_t dynamic(const resources::Mesh* mesh) { return mesh->vertex_slot.dynamic; }
};

TEST_F(PartyIconAnimationTest, TheThirdIconBobsSpinsAndFadesWithTheApplicationClock)
{
    struct Case {
        const char* what;
        float t, amplitude, frequency, spin, fade;
        float z, cos_turn, sin_turn;
        uint32_t alpha;
    };
    // The bob is sin(0.3 x 2 pi x 0.5) x 0.2 = 0.1618, and the spin turns 0.3 x 0.25 of a circle,
    // 27 degrees. The fade takes 0.3 x 1.5 = 0.45 of its cycle, and 0.45 x 510 = 229.5 is expected
    // as 229: the fraction is cut off. Likewise 0.35 x 510 = 178.5 gives 178.
    const Case cases[] = {
        {"bob: z = sin(t 2 pi f) a", 0.3f, 0.2f, 0.5f, 0.0f, 0.0f, 0.1618034f, 1.0f, 0.0f, 0xFF},
        {"spin: turned t 2 pi s about z", 0.3f, 0.0f, 0.0f, 0.25f, 0.0f, 0.0f, 0.8910065f, 0.4539905f, 0xFF},
        {"fade, rising half", 0.3f, 0.0f, 0.0f, 0.0f, 1.5f, 0.0f, 1.0f, 0.0f, 229},     // 0.45 x 510
        {"fade, falling half", 0.4f, 0.0f, 0.0f, 0.0f, 1.625f, 0.0f, 1.0f, 0.0f, 178},  // (1 - 0.65) x 510
        {"all three", 0.3f, 0.2f, 0.5f, 0.25f, 1.5f, 0.1618034f, 0.8910065f, 0.4539905f, 229},
    };
    for (const Case& c : cases) {
        // Each case gets its own party, so no height, turn or alpha is carried over from the case
        // before.
        const int32_t id = make_shown_party({regulars(3)}, 0);
        Party& p = party(id);
        p.set_third_icon(2, c.amplitude, c.frequency, c.spin, c.fade);
        // The rebuild puts the newly chosen icon into the entity; without it icon_meshes[2] would
        // not hold the mesh to animate.
        p.rebuild_map_entity();
        set_application_seconds(c.t);
        p.animate_map_icons(0.1f, false);
        ASSERT_NE(p.icon_meshes[2], nullptr) << c.what;
        const resources::Mesh& third = *p.icon_meshes[2];
        EXPECT_NEAR(third.local_frame.origin.z, c.z, kTolerance) << c.what;
        EXPECT_NEAR(third.local_frame.s.x, c.cos_turn, kTolerance) << c.what;
        // The s axis of a frame turned about z holds the cosine in x and the sine in y, so the two
        // checks together also fix the direction of the turn.
        EXPECT_NEAR(third.local_frame.s.y, c.sin_turn, kTolerance) << c.what;
        EXPECT_NEAR(third.local_frame.origin.x, 0.0f, kTolerance) << c.what;
        // Alpha is the top byte of the colour.
        EXPECT_EQ(third.color >> 24, c.alpha) << c.what;
        EXPECT_EQ(dynamic(&third), 1) << c.what;
        EXPECT_EQ(dynamic(p.icon_meshes[0]), 0) << c.what << ": the still first icon stays static";
    }
}

TEST_F(PartyIconAnimationTest, AThirdIconWithoutAWholeAnimationStaysStill)
{
    const int32_t id = make_shown_party({regulars(3)}, 0);
    Party& p = party(id);
    p.set_third_icon(2, 0.2f, 0.0f, 0.0f, 0.0f);  // an amplitude without a frequency
    p.rebuild_map_entity();
    ASSERT_NE(p.icon_meshes[2], nullptr);
    resources::Mesh& third = *p.icon_meshes[2];
    // A height that the animation would not produce with this amplitude of 0.2, so finding it
    // again shows that the step left the frame alone instead of writing a zero bob.
    third.local_frame.origin.z = 0.7f;
    third.vertex_slot.dynamic = 1;  // as the last step left it
    set_application_seconds(0.3f);
    p.animate_map_icons(0.1f, true);
    EXPECT_FLOAT_EQ(third.local_frame.origin.z, 0.7f);
    EXPECT_EQ(dynamic(&third), 0) << "back in its static buffer";
}

TEST_F(PartyIconAnimationTest, TheFirstIconWalksWhileThePartyMovesAndRestsOtherwise)
{
    // The value 1 selects the animated walker as first icon; the other tests pass 0 and get the
    // still flag.
    const int32_t first = make_shown_party({regulars(3)}, 1);
    const int32_t second = make_shown_party({regulars(3)}, 1);
    // The ids are asserted because they enter the expected times: the id is added to the seconds
    // before the phase is taken. For party 1 that is 1.3 x 2.3 = 2.99, of which 0.99 x 40 + 100 =
    // 139.6.
    ASSERT_EQ(first, 0);
    ASSERT_EQ(second, 1);
    set_application_seconds(0.3f);
    struct Case {
        int32_t id;
        bool moving;
        float time;  // key time
    };
    const Case cases[] = {
        {first, true, 127.6f},   // fmod(0.3 x 2.3, 1) x 40 + 100
        {second, true, 139.6f},  // fmod(1.3 x 2.3, 1) x 40 + 100: each party on its own phase
        {first, false, 1.0f},
    };
    for (const Case& c : cases) {
        Party& p = party(c.id);
        ASSERT_NE(p.icon_meshes[0], nullptr);
        p.animate_map_icons(0.1f, c.moving);
        EXPECT_NEAR(p.icon_meshes[0]->target_anim_time, c.time, kTolerance) << c.id << " " << c.moving;
        // A resting walker is still in the dynamic buffer, since its rest pose is also set through
        // a key time. Only a mesh without an animation stays static here.
        EXPECT_EQ(dynamic(p.icon_meshes[0]), 1) << c.id << " " << c.moving;
    }
}

TEST_F(PartyIconAnimationTest, TheSecondIconIdlesOnlyNearTheCamera)
{
    const int32_t first = make_shown_party({regulars(3)}, 0, 3.5f, 3.5f);
    const int32_t second = make_shown_party({regulars(3)}, 0, 3.5f, 3.5f);
    for (const int32_t id : {first, second}) {
        // The walker is now the second icon, while flags of 0 keep the first one still, so only
        // the idle cycle is at work.
        party(id).second_icon = 1;
        party(id).rebuild_map_entity();
    }
    set_application_seconds(0.3f);
    struct Case {
        int32_t id;
        core::Vec4 camera;
        float time;  // -1: not animated
    };
    // The limit is on the squared distance, 2000, which is about 44.7 units. The cases at 44 and
    // 45 lie on either side of it, one along y and the other along x, so both axes must count.
    const Case cases[] = {
        {first, core::Vec4{3.5f, 3.5f + 44.0f, 0.0f, 0.0f}, 112.0f},   // 44^2 = 1936 < 2000
        {second, core::Vec4{3.5f, 3.5f + 44.0f, 0.0f, 0.0f}, 114.0f},  // fmod(0.3 + 1 x 0.05, 1) x 40 + 100
        {first, core::Vec4{3.5f + 45.0f, 3.5f, 0.0f, 0.0f}, -1.0f},    // 45^2 = 2025
    };
    for (const Case& c : cases) {
        Party& p = party(c.id);
        ASSERT_NE(p.icon_meshes[1], nullptr);
        map_scene()->camera_position = c.camera;
        // The first party is used again in the last case and would still carry 112 from its
        // earlier idle; the -1 shows whether this step wrote a time.
        p.icon_meshes[1]->target_anim_time = -1.0f;
        p.animate_map_icons(0.1f, false);
        EXPECT_NEAR(p.icon_meshes[1]->target_anim_time, c.time, kTolerance) << c.id;
        // Beyond the limit the mesh must also return to its static buffer, which the last case
        // tests on a mesh that was dynamic two cases before.
        EXPECT_EQ(dynamic(p.icon_meshes[1]), c.time >= 0.0f ? 1 : 0) << c.id;
    }
}

}  // namespace
}  // namespace zyn::campaign
