// The agent's channels on its skeleton, over the Sample module's human
// skeleton: the bones shared out between the lower and the upper body, the
// vertical-aim blend of aimed actions, and sequence events that fire once
// as the progress passes them, never at a sequence's start.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "mission/agent/animation/agent_animation.h"
#include "mission/mission_fixture.h"
#include "mission/sample_battle_resources.h"
#include "resources/animation/skeleton.h"
#include "resources/animation/skeleton_animator.h"
#include "scene/entities/entity.h"
#include "scene/entities/skeleton_entity_animator.h"

namespace zyn::mission {
namespace {

// Puts one agent on a real skeleton animator and a small hand-built action table, then reads the
// outcome from the animator's channels and bones and from the agent's own fields. A test either
// sets a channel's action directly through the fixture or leaves a request for the animation
// choice to pick up, calls the agent's step under test, and checks the numbers worked out beside
// it. The agent, the entity and the skeleton are shared by the cases of a table, so a case starts
// from what the one before it left unless the loop sets it back.
constexpr int32_t kPlain = 1;        // no bone-mask flags
constexpr int32_t kMaskA = 2;        // the skeleton's first mask pair
constexpr int32_t kMaskB = 3;        // its second
constexpr int32_t kAimed = 4;        // blends by the look pitch
constexpr int32_t kFootsteps = 5;    // one footstep event at 0.25
constexpr int32_t kStride = 6;       // moves the body (0, 2, 0) over its sequence
constexpr int32_t kLeaning = 7;      // leans with a slope
constexpr int32_t kTwisting = 0;     // twists a rider's spine by half
constexpr int32_t kAimOffset = 100;  // frames, the default

// The high word is widened before the shift, since shifting a 32-bit value by 32 is undefined. Bit
// n of the result stands for bone n, which is how the mask test reads it.
uint64_t bits(const resources::BoneMask& mask) { return (uint64_t{mask.high} << 32) | mask.low; }

// The agent only borrows the entity, which belongs to the fixture and owns the animator. The
// pointer therefore has to be taken back before the mission is torn down.
class AgentAnimationTest : public MissionTest {
protected:
    void SetUp() override
    {
        MissionTest::SetUp();
        load_sample_battle_data(m_resources);
        // A fatal assertion inside a helper returns from that helper only, so SetUp has to stop by
        // itself before it looks for the skeleton.
        if (HasFatalFailure())
            return;
        m_human = m_resources->find_skeleton(core::EngineString("skel_human"));
        ASSERT_NE(m_human, nullptr);
        auto animator = std::make_unique<resources::SkeletonAnimator>();
        animator->bind_skeleton(*m_human);
        animator->create_channels();
        // The raw pointer is taken before ownership moves into the entity. It stays good only
        // while m_entity keeps this animator, so a test that replaces the animator must fetch it
        // anew.
        m_skeleton = animator.get();
        m_entity.set_animator(std::make_unique<scene::SkeletonEntityAnimator>(std::move(animator)));

        // The constants above are indices into this table, so a new one needs a larger size here.
        // The assertion guards only kLeaning, the highest index now in use.
        m_actions.actions.resize(8);
        static_assert(kLeaning < 8);
        m_actions.actions[kMaskA].flags = kActionBoneMask1;
        m_actions.actions[kMaskB].flags = kActionBoneMask2;
        m_actions.actions[kAimed].flags = kActionVerticalAim;
        m_actions.actions[kAimed].aim_frame_offset = kAimOffset;
        ActionSequence step;
        step.flags = kSequenceFootsteps;
        step.event_times[0] = 0.25f;
        // The arguments build a vector of one element copied from step, so later changes to step
        // do not reach the table. The count beside it is set by hand and has to agree with the
        // vector's size.
        m_actions.actions[kFootsteps].sequences = std::make_shared<const std::vector<ActionSequence>>(1, step);
        m_actions.actions[kFootsteps].sequence_count = 1;
        ActionSequence stride;
        stride.displacement = core::Vec3{0.0f, 2.0f, 0.0f};
        m_actions.actions[kStride].flags = kActionDisplacement;
        m_actions.actions[kStride].sequences = std::make_shared<const std::vector<ActionSequence>>(1, stride);
        m_actions.actions[kStride].sequence_count = 1;
        m_actions.actions[kLeaning].flags = kActionRiderLean;
        // This is the only action of the table with this bit, and the twisting test tells it from
        // kPlain by nothing else.
        m_actions.actions[kTwisting].flags = 0x100000;

        agent = &add_agent();
        agent->entity = &m_entity;
        agent->actions = &m_actions;
    }
    void TearDown() override
    {
        // TearDown runs even when SetUp stopped early, and then there is no agent yet.
        if (agent)
            agent->entity = nullptr;
        unload_sample_battle_data(m_resources);
        MissionTest::TearDown();
    }

    // The channel plays the action's first sequence (-1: idle).
    void play(int32_t channel, int32_t action)
    {
        // The action and the request are set alike, so nothing is left waiting on the channel.
        // This writes the agent's side only: the skeleton's progress, duration and looping stay as
        // they were, and tests that need them set them themselves.
        ActionChannel& state = agent->channels[static_cast<size_t>(channel)];
        state.action = action;
        state.requested = action;
        state.sequence = action >= 0 ? 0 : -1;
    }

    std::unique_ptr<resources::ResourceManager> m_resources;
    const resources::Skeleton* m_human = nullptr;
    scene::Entity m_entity;
    resources::SkeletonAnimator* m_skeleton = nullptr;
    Agent* agent = nullptr;
    ActionTable m_actions;
};

TEST_F(AgentAnimationTest, TheBonesAreSharedOutBetweenTheChannelsByTheirMaskFlags)
{
    // A channel that plays alone is given all 64 bits, not just those of the bones the skeleton
    // has, so the expected masks are not cut to the bone count.
    const uint64_t all = ~uint64_t{0};
    const uint64_t a = bits(m_human->body_mask_a);
    const uint64_t b = bits(m_human->body_mask_b);
    // An empty first pair would make the third row expect the same masks as the last one, and
    // equal pairs would hide a mix-up of the two flags.
    ASSERT_NE(a, 0u);
    ASSERT_NE(a, b);
    struct Case {
        const char* what;
        int32_t lower;
        int32_t upper;
        uint64_t lower_mask;
        uint64_t upper_mask;
    };
    const Case cases[] = {
        {"the upper channel alone takes every bone", -1, kPlain, 0, all},
        {"the lower channel alone takes every bone", kMaskA, -1, all, 0},
        {"the lower body's pair, the rest to the upper", kMaskA, kPlain, a, all & ~a},
        {"the upper's pair only from what is left", kMaskA, kMaskB, a, all & ~a},
        {"a lower action without a pair gets nothing beside the upper", kPlain, kMaskB, 0, all},
    };
    constexpr int32_t kKept = 7;  // a cached key the reset would overwrite
    for (const Case& c : cases) {
        // The masks left by the previous case are the starting point, so the order of the cases
        // matters. From the first to the second every bit changes in both channels; from the third
        // to the fourth none does, and each marked key has to survive.
        const uint64_t before[kChannelCount] = {m_skeleton->channel(kLowerChannel).bone_mask,
                                                m_skeleton->channel(kUpperChannel).bone_mask};
        // Here b is a bone index and hides the mask b declared above.
        for (int32_t b = 0; b < m_skeleton->bone_count(); ++b) {
            for (auto& keys : m_skeleton->bone(b).cached_key)
                keys[0] = keys[1] = kKept;
        }
        play(kLowerChannel, c.lower);
        play(kUpperChannel, c.upper);
        agent->assign_bone_masks(*m_skeleton);
        EXPECT_EQ(m_skeleton->channel(kLowerChannel).bone_mask, c.lower_mask) << c.what;
        EXPECT_EQ(m_skeleton->channel(kUpperChannel).bone_mask, c.upper_mask) << c.what;
        // Exactly the bones whose bit changed in a channel lose that channel's blend state.
        const uint64_t after[kChannelCount] = {c.lower_mask, c.upper_mask};
        for (int32_t ch = 0; ch < kChannelCount; ++ch) {
            for (int32_t b = 0; b < m_skeleton->bone_count(); ++b) {
                // The exclusive or leaves a one where the bone entered or left the channel. A bone
                // that changes hands is therefore reset in both channels, and one that stays put
                // in neither.
                const bool changed = (((before[ch] ^ after[ch]) >> b) & 1u) != 0;
                for (const int32_t key : m_skeleton->bone(b).cached_key[ch])
                    EXPECT_EQ(key, changed ? resources::kNoCachedKey : kKept)
                        << c.what << ", channel " << ch << ", bone " << b;
            }
        }
    }
}

TEST_F(AgentAnimationTest, AnAimedActionBlendsTowardsItsVariantByTheLookPitch)
{
    struct Case {
        float pitch;  // radians
        float weight;
        int32_t offset;
    };
    // The weight is the pitch over the limit on its side, held at 1: 0.6 / 1.2566371 is about
    // 0.477 upwards, 0.5 / 1.3659099 about 0.366 downwards. A level look counts as downwards,
    // which does no harm at weight 0.
    const Case cases[] = {
        {0.6f, 0.6f / 1.2566371f, kAimOffset},    // up: towards the later frames
        {1.3f, 1.0f, kAimOffset},                 // beyond the top: all the way
        {-0.5f, 0.5f / 1.3659099f, -kAimOffset},  // down: towards the earlier frames
        {-1.5f, 1.0f, -kAimOffset},
        {0.0f, 0.0f, -kAimOffset},
    };
    play(kUpperChannel, kAimed);
    for (const Case& c : cases) {
        // The look's z is the sine of the pitch. The cases stay within a quarter turn either way,
        // where the sine gives back a single angle.
        agent->look.direction.z = std::sin(c.pitch);
        agent->choose_animation(0.02f);
        const resources::AnimChannel& upper = m_skeleton->channel(kUpperChannel);
        EXPECT_NEAR(upper.sample_weights[1], c.weight, 1e-4f) << c.pitch;
        // The two sample weights share out 1 between them, so the main pose gives way by as much
        // as the aimed one gains.
        EXPECT_NEAR(upper.sample_weights[0], 1.0f - c.weight, 1e-4f) << c.pitch;
        EXPECT_EQ(upper.sample1_frame_offset, c.offset) << c.pitch;
    }
    // The third turn offset adds to the pitch.
    agent->look.direction.z = 0.0f;
    agent->turn_offsets[2] = std::sin(0.6f);
    EXPECT_NEAR(compute_aim_blend(agent->look.direction.z + agent->turn_offsets[2], kAimOffset).weight,
                0.6f / 1.2566371f, 1e-4f);
    // An action that does not aim plays its main sample alone.
    play(kUpperChannel, kPlain);
    agent->choose_animation(0.02f);
    EXPECT_EQ(m_skeleton->channel(kUpperChannel).sample_weights[1], 0.0f);
}

TEST_F(AgentAnimationTest, AnEventFiresOnceAsTheProgressPassesIt)
{
    play(kLowerChannel, kFootsteps);
    resources::AnimChannel& lower = m_skeleton->channel(kLowerChannel);
    // Looping makes the fall from 0.9 to 0.2 below a wrap into the next cycle.
    lower.looping = true;
    struct Step {
        float progress;
        int32_t fired;
    };
    const Step steps[] = {
        {0.1f, 0}, {0.2f, 0}, {0.3f, 1},  // 0.25 passed
        {0.4f, 0},                        // not again
        {0.9f, 0}, {0.2f, 0},             // wrapped round: the range ran backwards
        {0.3f, 1},                        // the next cycle's step
    };
    for (const Step& s : steps) {
        lower.progress = s.progress;
        // Each call covers the stretch since the call before and then moves on, so it has to run
        // exactly once per step. The step from 0.2 to 0.3 holds 0.25 and fires; the next, from 0.3
        // to 0.4, no longer does.
        EXPECT_EQ(agent->update_animation_events(), s.fired) << s.progress;
    }
}

TEST_F(AgentAnimationTest, NoEventFiresWhenANewSequenceStarts)
{
    ActionSequence at_start;
    at_start.flags = kSequenceFootsteps;
    at_start.event_times[0] = 0.0f;
    m_actions.actions[kFootsteps].sequences = std::make_shared<const std::vector<ActionSequence>>(1, at_start);
    // play() is passed over on purpose: it would mark the sequence as running already, and the
    // start under test would not happen.
    agent->channels[kLowerChannel].requested = kFootsteps;  // requested, not yet playing
    agent->choose_animation(0.02f);
    ASSERT_EQ(agent->channels[kLowerChannel].action, kFootsteps);
    ASSERT_EQ(agent->channels[kLowerChannel].sequence, 0);
    // A range from 0 to 0.05 includes its lower end and would hold the event at 0. The start of
    // the sequence itself has to keep that event from firing.
    m_skeleton->channel(kLowerChannel).progress = 0.05f;
    EXPECT_EQ(agent->update_animation_events(), 0) << "the start at 0 is not a crossing";
}

TEST_F(AgentAnimationTest, ADisplacementActionKeepsTheBodyInPlace)
{
    play(kLowerChannel, kStride);
    // The second value of the pair is the one that counts: 0.5 of the 2 m stride gives the offset
    // of -1, while 0.4 would give -0.8.
    agent->lower_progress = {0.4f, 0.5f};
    agent->choose_animation(0.02f);
    const resources::AnimChannel& lower = m_skeleton->channel(kLowerChannel);
    EXPECT_NEAR(lower.root_offset.y, -1.0f, 1e-6f) << "half of 2 m, taken back";
    EXPECT_NEAR(lower.root_offset.x, 0.0f, 1e-6f);
    EXPECT_NE(lower.extra_rotation_mask & 1u, 0u) << "the root offset is switched on";
}

TEST_F(AgentAnimationTest, ASlopeTiltsTheRootAndMovesItsOffset)
{
    struct Case {
        float pitch;
        core::Vec3 offset;
    };
    // The root turns by -pitch, and the offset follows from that angle with different factors for
    // each direction. At 0.2 uphill, y is 0.01993 x -0.99 = -0.0197 and z is -0.1987 x -0.89 =
    // 0.1768; downhill y is 0.0317 and z is -0.1569.
    const Case cases[] = {
        {0.0f, {0.0f, 0.0f, 0.0f}},
        {0.2f, {0.0f, (1.0f - std::cos(-0.2f)) * -0.99f, std::sin(-0.2f) * -0.89f}},  // uphill
        {-0.2f, {0.0f, (1.0f - std::cos(0.2f)) * 1.59f, std::sin(0.2f) * -0.79f}},    // downhill
    };
    play(kUpperChannel, kLeaning);
    for (const Case& c : cases) {
        agent->slope_pitch = c.pitch;
        agent->choose_animation(0.02f);
        const resources::AnimChannel& upper = m_skeleton->channel(kUpperChannel);
        EXPECT_NEAR(upper.root_offset.y, c.offset.y, 1e-6f) << c.pitch;
        EXPECT_NEAR(upper.root_offset.z, c.offset.z, 1e-6f) << c.pitch;
        // The root's bit is expected on level ground too, where the turn is simply the identity.
        ASSERT_NE(upper.extra_rotation_mask & 1u, 0u);
        const core::Quaternion& turn = upper.extra_rotations[0];
        // A quaternion holds the sine and cosine of half the angle: for a pitch of 0.2 the x part
        // is sin(-0.1), about -0.0998, and w is about 0.995.
        EXPECT_NEAR(turn.x, std::sin(-c.pitch * 0.5f), 1e-6f) << "about the root's first axis, by -pitch";
        EXPECT_NEAR(turn.w, std::cos(-c.pitch * 0.5f), 1e-6f);
        EXPECT_EQ(upper.extra_rotation_mask & (uint64_t{1} << 8), 0u) << "a human's legs stay";
    }
    // A horse turns its root by -pitch and each of its legs back by +pitch;
    // this skeleton has 20 bones, so the fourth leg (22) is left alone.
    constexpr float kPitch = 0.3f;
    constexpr int32_t kLegs[] = {8, 13, 18};
    // The leg checks below hold for this bone count only. With 23 bones or more, bone 22 would
    // exist and the last expectation would lose its ground.
    ASSERT_EQ(m_skeleton->bone_count(), 20);
    agent->kind = kAgentHorse;
    agent->slope_pitch = kPitch;
    agent->choose_animation(0.02f);
    const resources::AnimChannel& upper = m_skeleton->channel(kUpperChannel);
    EXPECT_NEAR(upper.extra_rotations[0].x, std::sin(-kPitch * 0.5f), 1e-6f);
    EXPECT_NEAR(upper.extra_rotations[0].w, std::cos(-kPitch * 0.5f), 1e-6f);
    for (const int32_t leg : kLegs) {
        ASSERT_NE(upper.extra_rotation_mask & (uint64_t{1} << leg), 0u) << leg;
        // The rotations are indexed by bone, with the same number as the bit in the mask. The sign
        // is opposite to the root's, so the two turns cancel and the legs keep their direction.
        EXPECT_NEAR(upper.extra_rotations[static_cast<size_t>(leg)].x, std::sin(kPitch * 0.5f), 1e-6f) << leg;
        EXPECT_NEAR(upper.extra_rotations[static_cast<size_t>(leg)].w, std::cos(kPitch * 0.5f), 1e-6f) << leg;
    }
    EXPECT_EQ(upper.extra_rotation_mask & (uint64_t{1} << 22), 0u);
}

// The lower body's root keeps its bit for the displacement's offset once a
// slope no longer turns it: the turn the slope gave must not stay with it,
// however many frames pass between.
TEST_F(AgentAnimationTest, TheRootTurnOfASlopeEndsWithTheLeaningAction)
{
    constexpr float kPitch = 0.3f;
    agent->slope_pitch = kPitch;
    play(kLowerChannel, kLeaning);
    agent->choose_animation(0.02f);
    // A reference, not a copy, so the checks in the later frames see the channel as it then is.
    const resources::AnimChannel& lower = m_skeleton->channel(kLowerChannel);
    ASSERT_NE(lower.extra_rotation_mask & 1u, 0u);
    ASSERT_NEAR(lower.extra_rotations[0].x, std::sin(-kPitch * 0.5f), 1e-6f) << "turned by the slope";

    // The slope stays at 0.3, so only the change of action can end the turn.
    play(kLowerChannel, kStride);
    agent->lower_progress = {0.4f, 0.5f};
    for (int32_t frame = 0; frame < 3; ++frame) {
        agent->choose_animation(0.02f);
        EXPECT_NE(lower.extra_rotation_mask & 1u, 0u) << "the displacement's offset, frame " << frame;
        // Compared exactly, because the identity has to be written outright; a turn that merely
        // shrank from frame to frame would fail here.
        EXPECT_EQ(lower.extra_rotations[0].x, 0.0f) << "frame " << frame;
        EXPECT_EQ(lower.extra_rotations[0].w, 1.0f) << "frame " << frame;
    }
}

TEST_F(AgentAnimationTest, ATwistingActionBendsTheSpineAndTheTwistFadesWithoutIt)
{
    play(kUpperChannel, kTwisting);
    agent->look.direction.z = std::sin(0.4f);
    agent->choose_animation(0.05f);
    EXPECT_NEAR(agent->animation_value2, 0.5f, 1e-6f) << "(1 - 0) x 10 x 0.05";
    EXPECT_TRUE(m_skeleton->bone(7).override_on);
    EXPECT_TRUE(m_skeleton->bone(8).override_on);
    EXPECT_FALSE(m_skeleton->bone(9).override_on) << "the neck turns only with the full twist";
    agent->choose_animation(0.05f);
    // Each frame closes 10 x 0.05, or half, of the gap to 1: 0.5 + (1 - 0.5) x 0.5 = 0.75.
    EXPECT_NEAR(agent->animation_value2, 0.75f, 1e-6f);

    play(kUpperChannel, kPlain);
    for (int32_t frame = 0; frame < 10; ++frame)
        agent->choose_animation(0.05f);
    EXPECT_LE(agent->animation_value2, 0.01f);
    EXPECT_FALSE(m_skeleton->bone(7).override_on) << "switched off once the twist has faded";
}

TEST_F(AgentAnimationTest, ARiderSwingingTwistsWithinTheLimitsOfItsHorse)
{
    Agent& horse = add_agent(kAgentHorse);
    constexpr int32_t kReleaseSwingRight = 201;
    constexpr int32_t kReleaseThrust = 216;
    struct Case {
        const char* what;
        bool mounted;
        int32_t upper;
        float aim;
        float twist;
    };
    // The floor comes to 1.1 - 1.3659099 = -0.2659. In the swing's row an aim of 0 less 0.5 gives
    // -0.5, which lies below it and is lifted to the floor.
    const float raised_low = 2.0f * 0.55f - 1.3659099f;  // u = 2 with the horse going straight
    const Case cases[] = {
        {"on foot: the aim itself", false, kReleaseSwingRight, -0.5f, -0.5f},
        {"riding without an attack", true, -1, -0.5f, -0.5f},
        {"a swing takes 0.5 off and meets the raised floor", true, kReleaseSwingRight, 0.0f, raised_low},
        {"a thrust keeps the aim within its limits", true, kReleaseThrust, 0.3f, 0.3f},
    };
    for (const Case& c : cases) {
        agent->mount = c.mounted ? horse.id() : -1;
        // Only the action is written, as these numbers lie beyond the fixture's eight actions and
        // no entry of its table describes them. The first row has the same swing on foot, which
        // shows that the limits belong to riding.
        agent->channels[kUpperChannel].action = c.upper;
        EXPECT_NEAR(twisted_aim(*agent, c.aim), c.twist, 1e-5f) << c.what;
    }
    agent->mount = -1;
}

TEST_F(AgentAnimationTest, ALeavingBodyFadesAtTheEdgeOfTheField)
{
    the_mission().inner_bounds = {0.0f, 0.0f, 100.0f, 100.0f};
    struct Case {
        const char* what;
        float x;
        float dead_for;  // seconds on the death timer
        bool fades;
    };
    // Both conditions have to hold: near an edge and long enough on the timer. The rows place the
    // time limit between 9 and 10.5 seconds, and show that 2.4 m from an edge is still near while
    // 50 m is not.
    const Case cases[] = {
        {"at the edge, long gone", 99.0f, 11.0f, true},
        {"in the field", 50.0f, 11.0f, false},
        {"at the edge, just gone", 1.0f, 9.0f, false},
        {"at the low edge", 2.4f, 10.5f, true},
    };
    for (const Case& c : cases) {
        // A case that fades leaves the agent gone, a corpse and without its entity, so each field
        // the update may have changed is set back here.
        agent->entity = &m_entity;  // each case starts with the body in the agent's hands
        agent->leaving = 1;
        agent->death_state = kDeathAnimated;
        agent->fade_out = 0;
        agent->left_at_boundary = 0;
        agent->status = kAgentAlive;
        // The y of 50 is halfway between the bounds, so x alone decides whether the body is at an
        // edge.
        agent->position = core::Vec4{c.x, 50.0f, 0.0f, 0.0f};
        agent->state_timers[kTimerDeath].set_elapsed(c.dead_for);
        agent->update_animation();
        EXPECT_EQ(agent->fade_out != 0, c.fades) << c.what;
        EXPECT_EQ(agent->left_at_boundary != 0, c.fades) << c.what << ": marked as gone at the edge";
        // A fading body is dying, and the leaving check of the same frame
        // then fades it out of the battle as a corpse.
        EXPECT_EQ(agent->death_state, c.fades ? kDeathCorpse : kDeathAnimated) << c.what;
        EXPECT_EQ(agent->status, c.fades ? kAgentLeft : kAgentAlive) << c.what;
        if (c.fades) {
            EXPECT_LT(agent->state_timers[kTimerDeath].get_elapsed_seconds(), 1.0f) << c.what << ": restarted";
        }
        EXPECT_EQ(agent->entity == nullptr, c.fades) << c.what << ": a fading body is the mission's";
    }
}

TEST_F(AgentAnimationTest, AnActionGivesUpItsPriorityAsItsHoldBitsSay)
{
    struct Case {
        const char* what;
        uint32_t flags;  // with priority 5
        bool looping;
        float progress;
        float last_step;
        bool pending;       // a new request waits on the channel
        uint32_t priority;  // after the frame's choice
    };
    // A loop counts as ended when its progress is smaller than the last step, for then it must
    // have wrapped: 0.02 is below 0.05, 0.6 is not. Without looping the end is a progress of 1.
    const Case cases[] = {
        {"no hold: one frame", 0, false, 0.2f, 0.05f, false, 0},
        {"held to its end, playing", kChannelHoldToEnd, false, 0.5f, 0.05f, false, 5},
        {"held to its end, played out", kChannelHoldToEnd, false, 1.0f, 0.05f, false, 0},
        {"held to the end of a loop that wrapped", kChannelHoldToEnd, true, 0.02f, 0.05f, false, 0},
        {"held to the end of a loop, going on", kChannelHoldToEnd, true, 0.6f, 0.05f, false, 5},
        {"held until replaced, played out", kChannelHoldUntilReplaced, false, 1.0f, 0.05f, false, 5},
        {"a request waits", 0, false, 0.2f, 0.05f, true, 5},
    };
    for (const Case& c : cases) {
        // This also clears the request left by a pending case, which would otherwise hold the
        // priority in the next one.
        play(kUpperChannel, kPlain);
        ActionChannel& upper = agent->channels[kUpperChannel];
        // One word carries the hold flags and, in its low bits, the priority. Assigning it whole
        // drops the flags of the case before.
        upper.priority_word = c.flags | 5u;
        if (c.pending)
            upper.requested = kMaskA;  // refused sequences aside, it is not the playing one
        resources::AnimChannel& animated = m_skeleton->channel(kUpperChannel);
        animated.looping = c.looping;
        animated.progress = c.progress;
        animated.last_step = c.last_step;
        agent->release_finished_actions(*m_skeleton);
        EXPECT_EQ(upper.priority(), static_cast<int32_t>(c.priority)) << c.what;
    }

    // A chained action starts the next one as it ends; a forced duration
    // replaces the sequence's.
    play(kLowerChannel, kPlain);
    ActionChannel& lower = agent->channels[kLowerChannel];
    lower.priority_word = kChannelChainNext | kChannelForcedDuration | 5u;
    lower.forced_duration = 2.5f;
    m_skeleton->channel(kLowerChannel).looping = false;
    m_skeleton->channel(kLowerChannel).progress = 1.3f;
    agent->release_finished_actions(*m_skeleton);
    // The next action is the one numbered one higher, here kMaskA, so the order of the table's
    // entries matters to a chain.
    EXPECT_EQ(lower.requested, kPlain + 1);
    EXPECT_FLOAT_EQ(m_skeleton->channel(kLowerChannel).duration, 2.5f);
    // The progress of 1.3 ran past the end and is brought back to exactly 1.
    EXPECT_FLOAT_EQ(m_skeleton->channel(kLowerChannel).progress, 1.0f);
}

TEST_F(AgentAnimationTest, ACarriedPropFollowsItsBone)
{
    constexpr int32_t kHandBone = 19;
    Mission& m = the_mission();
    const int32_t object = m.mission_object_pool.allocate();
    scene::Entity prop_entity;
    m.get_mission_object(object).entity = &prop_entity;
    agent->attached_props.ids[0] = object;
    agent->attached_props.bones[0] = kHandBone;
    // Offsets are in centimetres while frames are in metres, so 50 here becomes the 0.5 expected
    // in the height below.
    agent->attached_props.offsets[0] = core::Vec3{0.0f, 0.0f, 50.0f};  // half a metre up
    agent->frame.set_identity();
    agent->frame.rotate_z(0.5f);
    m_entity.frame.origin = core::Vec4{10.0f, 20.0f, 0.0f, 1.0f};
    // Marks the pose as out of date, so that the bone's frame is worked out from the present state
    // and not taken from an earlier one.
    m_skeleton->evaluated = false;
    const core::Position bone = m_skeleton->get_bone_frame(kHandBone);
    struct Case {
        uint8_t follow_bone;
        core::Rotation rows;
    };
    // Only the rotation of either frame is kept in the case. With follow_bone at 0 the prop turns
    // with the agent, at 1 with the bone; its place is the same both times.
    for (const Case& c : {Case{0, agent->frame}, Case{1, bone}}) {
        agent->attached_props.follow_bone[0] = c.follow_bone;
        agent->move_attached_props();
        const core::Position& placed = prop_entity.frame;
        // The bone's origin is relative to the entity, so the entity's own origin is added. The
        // agent's half-radian turn must not show in the position.
        EXPECT_NEAR(placed.origin.x, 10.0f + bone.origin.x, 1e-4f);
        EXPECT_NEAR(placed.origin.y, 20.0f + bone.origin.y, 1e-4f);
        EXPECT_NEAR(placed.origin.z, bone.origin.z + 0.5f, 1e-4f);
        EXPECT_NEAR(placed.f.x, c.rows.f.x, 1e-4f) << int{c.follow_bone};
        EXPECT_NEAR(placed.s.y, c.rows.s.y, 1e-4f) << int{c.follow_bone};
    }
    // The prop's entity is a local of this test, so the mission must let go of it before it goes
    // out of scope. The checks above are non-fatal so that a failing one still gets this far.
    m.get_mission_object(object).entity = nullptr;
    agent->attached_props.ids[0] = -1;
}

TEST_F(AgentAnimationTest, CrossedEventTimesAreTakenInOrderFromAHalfOpenRange)
{
    ActionSequence sequence;
    sequence.event_times = {0.25f, 0.5f, kUnsetEventTime, 0.75f};
    std::array<int32_t, kActionEventCount> events{};
    // Ranges that share an end meet without a gap or an overlap: an event at 0.25 belongs to the
    // range that starts there and not to the one that ends there.
    EXPECT_EQ(crossed_event_times(sequence, 0.25f, 0.75f, events), 2) << "from included, to excluded";
    EXPECT_EQ(events[0], 0);
    EXPECT_EQ(events[1], 1);
    EXPECT_EQ(crossed_event_times(sequence, 0.0f, 1.0f, events), 3) << "unset times never fire";
    // The results are positions in event_times, not a running count, so the third one found is 3
    // because the unset slot 2 is passed over.
    EXPECT_EQ(events[2], 3);
    // A range whose start lies after its end holds nothing; it is not read as running over the end
    // of a loop.
    EXPECT_EQ(crossed_event_times(sequence, 0.8f, 0.1f, events), 0);
}

}  // namespace
}  // namespace zyn::mission
