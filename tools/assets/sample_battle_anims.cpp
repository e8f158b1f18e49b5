/*
 * Describes the battle animations of man and horse as sparse key frames in degrees and writes them
 * out as text with quaternions. make_anims lists the clips through builders for humans, horses,
 * attacks and gaits, naming only the bones that move. write_anim then fills in the rest: every
 * bone of the skeleton gets a track, in bone order, and every clip a root track. The table is
 * built once, on first use, and the text is generated from it, so changes belong in make_anims.
 */
#include "core/math/math_constants.h"
#include "sample_battle_anims.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr double kDegrees = zyn::core::kDegreesToRadiansDouble;

// The scalar part w comes last, the same order in which write_anim prints the four numbers.
struct Quat {
    double x, y, z, w;
};

// The product a * b turns by b first and then by a. Swapping the arguments gives a different
// rotation as soon as two axes are involved: x times y is +z, y times x is -z.
Quat multiply(const Quat& a, const Quat& b)
{
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// x first, then y, then z: q = qz * qy * qx.
Quat rotation_of(const AnimAngles& a)
{
    // A quaternion holds the sine and cosine of half the turn, hence the division by two. A turn
    // of 90 degrees about x gives sin 45 = cos 45 = 0.707107 in x and w.
    const double hx = a.x * kDegrees / 2.0;
    const double hy = a.y * kDegrees / 2.0;
    const double hz = a.z * kDegrees / 2.0;
    const Quat qx{std::sin(hx), 0.0, 0.0, std::cos(hx)};
    const Quat qy{0.0, std::sin(hy), 0.0, std::cos(hy)};
    const Quat qz{0.0, 0.0, std::sin(hz), std::cos(hz)};
    // The inner product comes first, so x is applied before y and z last. The order shows wherever
    // a key sets two angles, such as the rider's thigh with 80 about x and -15 about y.
    return multiply(qz, multiply(qy, qx));
}

// Six decimals, with "-0" written as "0" so equal rotations print alike.
std::string anim_number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", value);
    std::string result = text;
    // The text always has a decimal point here, and the loop stops at it, so zeros before the
    // point survive: "10.000000" becomes "10." and then "10", while "0.500000" becomes "0.5".
    while (result.size() > 1 && result.back() == '0')
        result.pop_back();
    if (result.back() == '.')
        result.pop_back();
    // A tiny negative value such as -0.0000002 prints as "-0.000000" and has been trimmed to "-0"
    // by now.
    return result == "-0" ? "0" : result;
}

// An empty key list makes write_anim write the rest track, the same result as not naming the bone
// at all. The entry only states that the bone is meant to stay still.
BoneMotion still(int32_t bone) { return {bone, {}}; }

// A key at each frame of `frames` with the angles given in turn.
BoneMotion keys(int32_t bone, std::vector<AnimKey> list) { return {bone, std::move(list)}; }

// A limb swinging about x between +a and -a over a cycle of `period`
// frames, starting at phase `phase` (a fraction of the cycle), keyed every
// quarter cycle.
BoneMotion swing(int32_t bone, float amplitude, int32_t period, float phase, float offset = 0.0f)
{
    BoneMotion motion{bone, {}};
    // Quarter 4 repeats the angle of quarter 0, so the swing closes on itself and can loop. An
    // amplitude of 45 over 24 frames at phase 0 gives 0, 45, 0, -45, 0 at frames 0, 6, 12, 18, 24;
    // phase 0.5 turns the signs round, which sets one leg against the other.
    for (int32_t quarter = 0; quarter <= 4; ++quarter) {
        const double angle = zyn::core::kTwoPiDouble * (quarter / 4.0 + phase);
        // The offset moves the middle of the swing. The running calf has amplitude 40 and offset
        // -45, so it bends between -5 and -85 degrees and never passes straight.
        const float value = offset + amplitude * static_cast<float>(std::sin(angle));
        // Multiplying before dividing puts the last key exactly on the period even when it is no
        // multiple of four: a period of 10 gives frames 0, 2, 5, 7, 10. Dividing first would end
        // at 8.
        motion.keys.push_back({quarter * period / 4, {value, 0.0f, 0.0f}});
    }
    return motion;
}

// Fixes the bone count to the human's. Bone numbers in the motions must belong to that skeleton,
// since write_anim visits only numbers below the count. Leaving out the root keys means a root
// that does not move.
BattleAnim human(std::string name, std::string about, int32_t last_frame, std::vector<BoneMotion> motions,
                 std::vector<RootKey> root = {})
{
    return {std::move(name), std::move(about), kHumanBones, last_frame, std::move(motions), std::move(root)};
}

// The same as human, but for the horse's skeleton, whose bone numbers must not be mixed with the
// human's.
BattleAnim horse(std::string name, std::string about, int32_t last_frame, std::vector<BoneMotion> motions,
                 std::vector<RootKey> root = {})
{
    return {std::move(name), std::move(about), kHorseBones, last_frame, std::move(motions), std::move(root)};
}

// The four gaits of the horse differ in how far and how fast the legs swing
// and in the order the feet fall (phases of fore left, fore right, hind left, hind right).
BattleAnim horse_gait(std::string name, std::string about, int32_t period, float amplitude, const float (&phases)[4],
                      float bob)
{
    // The lower part of each leg runs a quarter cycle ahead of the upper part, and its offset
    // bends it mostly one way. For the trot's amplitude of 25 the forearm swings by 20 around -15,
    // from -35 to 5, and the gaskin by 17.5 around 12.5, from -5 to 30. The root rises to bob at
    // half the period and is back at the end, so the gait loops.
    return horse(std::move(name), std::move(about), period,
                 {swing(kFrontLeftUpper, amplitude, period, phases[0]),
                  swing(kFrontLeftForearm, amplitude * 0.8f, period, phases[0] + 0.25f, -amplitude * 0.6f),
                  swing(kFrontRightUpper, amplitude, period, phases[1]),
                  swing(kFrontRightForearm, amplitude * 0.8f, period, phases[1] + 0.25f, -amplitude * 0.6f),
                  swing(kHindLeftThigh, amplitude, period, phases[2]),
                  swing(kHindLeftGaskin, amplitude * 0.7f, period, phases[2] + 0.25f, amplitude * 0.5f),
                  swing(kHindRightThigh, amplitude, period, phases[3]),
                  swing(kHindRightGaskin, amplitude * 0.7f, period, phases[3] + 0.25f, amplitude * 0.5f),
                  swing(kNeck1, amplitude * 0.2f, period / 2, 0.0f), swing(kTail1, amplitude * 0.3f, period, 0.5f)},
                 {{0, 0.0f, 0.0f, 0.0f}, {period / 2, 0.0f, 0.0f, bob}, {period, 0.0f, 0.0f, 0.0f}});
}

// An attack: ready over frames 0..10 and held at 10, released over 10..30,
// back to rest over 30..40. The right arm carries the weapon; the upper arm
// keys give the arc the hand travels.
BattleAnim attack(std::string name, std::string about, std::vector<AnimKey> upper_arm, std::vector<AnimKey> forearm,
                  float body_twist)
{
    // The keys at 10 and 30 are where add_attack_group in sample_actions.cpp cuts the clip into
    // ready, release and end; moving them here means moving the cuts there. The spine turns
    // against the blow while readying and with it during the release: a twist of 20 goes from -20
    // to 20, a turn of 40 degrees. A negative twist mirrors this, and 0 leaves the spine straight.
    return human(std::move(name), std::move(about), 40,
                 {keys(kUpperArmR, std::move(upper_arm)), keys(kForearmR, std::move(forearm)),
                  keys(kSpine, {{0, {}}, {10, {0.0f, 0.0f, -body_twist}}, {30, {0.0f, 0.0f, body_twist}}, {40, {}}}),
                  keys(kThighR, {{0, {}}, {10, {-10.0f, 0.0f, 0.0f}}, {30, {15.0f, 0.0f, 0.0f}}, {40, {}}})});
}

// Metres a rider's root rises over his horse's origin: the Sample's
// horses carry their saddle 1.64 m up, and a seated man's hips lie 0.1 m
// under his root, which stands 1 m up.
constexpr float kSaddleLift = 0.74f;

// Angles are degrees about x, y and z, and empty braces stand for the rest pose. Each track begins
// at frame 0 and lists its frames in rising order. A pose held through a whole clip is written as
// two equal keys, one at frame 0 and one at the last frame.
std::vector<BattleAnim> make_anims()
{
    // Fore left and hind right share phase 0, the other two 0.5, so one diagonal pair is at +25
    // degrees when the other is at -25.
    const float trot[4] = {0.0f, 0.5f, 0.5f, 0.0f};
    // The phase changes the angles, not the key frames, which stay at the quarters. Phase 0.1 with
    // amplitude 32 gives about 18.8, 25.9, -18.8, -25.9 and 18.8, so no key reaches the full 32.
    const float canter[4] = {0.1f, 0.3f, 0.0f, 0.2f};
    // The two hind legs lie a tenth of a cycle apart, and so do the two front legs, while each
    // front leg is 0.3 from the hind leg of its own side.
    const float gallop[4] = {0.3f, 0.4f, 0.0f, 0.1f};
    // Actions in sample_actions.cpp pick these clips by name and cut them by frame number, so a
    // renamed clip or a shifted key has to be followed there. The crouch is an example: frames 0
    // to 10 go down, the same frames backwards stand up, and 10 to 20, with equal keys at both
    // ends, serve as the crouched stands.
    return {
        human("anim_human_stand_ready", "Standing with a weapon ready: the right forearm raised, the left arm forward.",
              40,
              {keys(kUpperArmR, {{0, {15.0f, 0.0f, 0.0f}}, {40, {15.0f, 0.0f, 0.0f}}}),
               keys(kForearmR, {{0, {60.0f, 0.0f, 0.0f}}, {40, {60.0f, 0.0f, 0.0f}}}),
               keys(kUpperArmL, {{0, {30.0f, 0.0f, 0.0f}}, {40, {30.0f, 0.0f, 0.0f}}}),
               swing(kThorax, 1.5f, 40, 0.0f)}),
        human("anim_human_turn", "Turning on the spot: short steps of both legs.", 20,
              {swing(kThighL, 15.0f, 20, 0.0f), swing(kThighR, 15.0f, 20, 0.5f),
               swing(kCalfL, 10.0f, 20, 0.25f, -10.0f), swing(kCalfR, 10.0f, 20, 0.75f, -10.0f)}),
        human("anim_human_run", "Running: long strides, the knees high, the arms swinging against the legs.", 24,
              {swing(kThighL, 45.0f, 24, 0.0f), swing(kThighR, 45.0f, 24, 0.5f),
               swing(kCalfL, 40.0f, 24, 0.25f, -45.0f), swing(kCalfR, 40.0f, 24, 0.75f, -45.0f),
               swing(kUpperArmL, 40.0f, 24, 0.5f), swing(kUpperArmR, 40.0f, 24, 0.0f),
               keys(kSpine, {{0, {-10.0f, 0.0f, 0.0f}}, {24, {-10.0f, 0.0f, 0.0f}}})},
              {{0, 0.0f, 0.0f, 0.0f},
               {6, 0.0f, 0.0f, 0.04f},
               {12, 0.0f, 0.0f, 0.0f},
               {18, 0.0f, 0.0f, 0.04f},
               {24, 0.0f, 0.0f, 0.0f}}),
        human("anim_human_jump", "Jumping: the knees bend, the body rises and lands.", 20,
              {keys(kThighL, {{0, {}}, {4, {40.0f, 0.0f, 0.0f}}, {10, {20.0f, 0.0f, 0.0f}}, {20, {}}}),
               keys(kThighR, {{0, {}}, {4, {40.0f, 0.0f, 0.0f}}, {10, {20.0f, 0.0f, 0.0f}}, {20, {}}}),
               keys(kCalfL, {{0, {}}, {4, {-70.0f, 0.0f, 0.0f}}, {10, {-40.0f, 0.0f, 0.0f}}, {20, {}}}),
               keys(kCalfR, {{0, {}}, {4, {-70.0f, 0.0f, 0.0f}}, {10, {-40.0f, 0.0f, 0.0f}}, {20, {}}})},
              {{0, 0.0f, 0.0f, 0.0f}, {4, 0.0f, 0.0f, -0.2f}, {10, 0.0f, 0.0f, 0.35f}, {20, 0.0f, 0.0f, 0.0f}}),
        // The rider stands where his horse does: the root lifts him into the
        // saddle, his hips on the horse's back.
        human("anim_human_ride",
              "Riding: seated in the saddle with the thighs forward, rising and falling with the horse.", 40,
              {keys(kThighL, {{0, {80.0f, -15.0f, 0.0f}}, {40, {80.0f, -15.0f, 0.0f}}}),
               keys(kThighR, {{0, {80.0f, 15.0f, 0.0f}}, {40, {80.0f, 15.0f, 0.0f}}}),
               keys(kCalfL, {{0, {-80.0f, 0.0f, 0.0f}}, {40, {-80.0f, 0.0f, 0.0f}}}),
               keys(kCalfR, {{0, {-80.0f, 0.0f, 0.0f}}, {40, {-80.0f, 0.0f, 0.0f}}}), swing(kSpine, 3.0f, 20, 0.0f)},
              {{0, 0.0f, 0.0f, kSaddleLift}, {20, 0.0f, 0.0f, kSaddleLift + 0.03f}, {40, 0.0f, 0.0f, kSaddleLift}}),
        human("anim_human_couch", "A couched lance: the right arm tucked, the lance along the forearm.", 10,
              {keys(kUpperArmR, {{0, {10.0f, 0.0f, 0.0f}}, {10, {30.0f, 0.0f, 10.0f}}}),
               keys(kForearmR, {{0, {40.0f, 0.0f, 0.0f}}, {10, {80.0f, 0.0f, 0.0f}}})}),
        human("anim_human_wield", "Drawing or putting away: the right hand reaches to the left hip and back.", 20,
              {keys(kUpperArmR, {{0, {}}, {10, {25.0f, 35.0f, 0.0f}}, {20, {}}}),
               keys(kForearmR, {{0, {}}, {10, {70.0f, 0.0f, 0.0f}}, {20, {}}})}),
        attack("anim_human_swing_right",
               "A swing from the right: the arm raised to the right and back, then swept across the front to the left.",
               {{0, {}},
                {10, {0.0f, -80.0f, -40.0f}},
                {20, {0.0f, -80.0f, 40.0f}},
                {30, {0.0f, -80.0f, 120.0f}},
                {40, {}}},
               {{0, {}}, {10, {20.0f, 0.0f, 0.0f}}, {30, {10.0f, 0.0f, 0.0f}}, {40, {}}}, 20.0f),
        attack(
            "anim_human_swing_left",
            "A swing from the left: the arm raised across the chest to the left, then swept out to the right.",
            {{0, {}}, {10, {0.0f, 80.0f, 30.0f}}, {20, {0.0f, 80.0f, -60.0f}}, {30, {0.0f, 80.0f, -150.0f}}, {40, {}}},
            {{0, {}}, {10, {30.0f, 0.0f, 0.0f}}, {30, {10.0f, 0.0f, 0.0f}}, {40, {}}}, -20.0f),
        attack("anim_human_overswing", "An overhead swing: the arm raised above the head, then brought down in front.",
               {{0, {}}, {10, {170.0f, 0.0f, 0.0f}}, {20, {110.0f, 0.0f, 0.0f}}, {30, {40.0f, 0.0f, 0.0f}}, {40, {}}},
               {{0, {}}, {10, {40.0f, 0.0f, 0.0f}}, {30, {5.0f, 0.0f, 0.0f}}, {40, {}}}, 0.0f),
        attack("anim_human_thrust", "A thrust: the arm drawn back with the forearm bent, then driven forward straight.",
               {{0, {}}, {10, {-20.0f, 0.0f, 0.0f}}, {20, {40.0f, 0.0f, 0.0f}}, {30, {85.0f, 0.0f, 0.0f}}, {40, {}}},
               {{0, {}}, {10, {110.0f, 0.0f, 0.0f}}, {20, {60.0f, 0.0f, 0.0f}}, {30, {5.0f, 0.0f, 0.0f}}, {40, {}}},
               0.0f),
        human("anim_human_parry", "A parry: the weapon raised across the front, held, then lowered.", 20,
              {keys(kUpperArmR, {{0, {}}, {6, {90.0f, 30.0f, 0.0f}}, {12, {90.0f, 30.0f, 0.0f}}, {20, {}}}),
               keys(kForearmR, {{0, {}}, {6, {40.0f, 0.0f, 0.0f}}, {12, {40.0f, 0.0f, 0.0f}}, {20, {}}})}),
        human("anim_human_shield_block", "A shield raised before the chest, held, then lowered.", 20,
              {keys(kUpperArmL, {{0, {}}, {6, {80.0f, 0.0f, 0.0f}}, {12, {80.0f, 0.0f, 0.0f}}, {20, {}}}),
               keys(kForearmL, {{0, {}}, {6, {30.0f, -30.0f, 0.0f}}, {12, {30.0f, -30.0f, 0.0f}}, {20, {}}})}),
        human("anim_human_bow",
              "A bow drawn (0-15), held (15-25) and loosed (25-35): the left arm points, the right pulls.", 40,
              {keys(kUpperArmL, {{0, {}}, {15, {90.0f, 0.0f, 0.0f}}, {35, {90.0f, 0.0f, 0.0f}}, {40, {}}}),
               keys(kUpperArmR, {{0, {}},
                                 {15, {90.0f, 0.0f, 20.0f}},
                                 {25, {90.0f, 0.0f, 20.0f}},
                                 {35, {80.0f, 0.0f, -10.0f}},
                                 {40, {}}}),
               keys(kForearmR, {{0, {}},
                                {15, {140.0f, 0.0f, 0.0f}},
                                {25, {140.0f, 0.0f, 0.0f}},
                                {35, {60.0f, 0.0f, 0.0f}},
                                {40, {}}})}),
        human("anim_human_reload", "Reloading: the body bends over the weapon and both arms work it.", 60,
              {keys(kSpine, {{0, {}}, {20, {-25.0f, 0.0f, 0.0f}}, {40, {-25.0f, 0.0f, 0.0f}}, {60, {}}}),
               swing(kUpperArmR, 25.0f, 60, 0.0f, 30.0f), swing(kUpperArmL, 15.0f, 60, 0.5f, 30.0f),
               keys(kForearmR, {{0, {}}, {30, {90.0f, 0.0f, 0.0f}}, {60, {}}})}),
        human("anim_human_throw", "A throw: the arm back over the shoulder, then forward and down.", 30,
              {keys(kUpperArmR, {{0, {}}, {10, {150.0f, -20.0f, 0.0f}}, {20, {60.0f, 0.0f, 0.0f}}, {30, {}}}),
               keys(kForearmR, {{0, {}}, {10, {80.0f, 0.0f, 0.0f}}, {20, {10.0f, 0.0f, 0.0f}}, {30, {}}})}),
        human("anim_human_flinch", "A flinch: the upper body thrown back and the head turned away.", 15,
              {keys(kSpine, {{0, {}}, {5, {15.0f, 0.0f, 0.0f}}, {15, {}}}),
               keys(kHead, {{0, {}}, {5, {10.0f, 0.0f, 20.0f}}, {15, {}}})}),
        human("anim_human_knockdown", "Knocked down: the body falls back to the ground and rises again.", 40,
              {keys(kAbdomen, {{0, {}}, {10, {75.0f, 0.0f, 0.0f}}, {30, {75.0f, 0.0f, 0.0f}}, {40, {}}}),
               keys(kThighL, {{0, {}}, {10, {-60.0f, 0.0f, 0.0f}}, {30, {-60.0f, 0.0f, 0.0f}}, {40, {}}}),
               keys(kThighR, {{0, {}}, {10, {-60.0f, 0.0f, 0.0f}}, {30, {-60.0f, 0.0f, 0.0f}}, {40, {}}})},
              {{0, 0.0f, 0.0f, 0.0f}, {10, 0.0f, -0.3f, -0.75f}, {30, 0.0f, -0.3f, -0.75f}, {40, 0.0f, 0.0f, 0.0f}}),
        human("anim_human_death", "Dying: the body falls on its back and lies still.", 40,
              {keys(kAbdomen,
                    {{0, {}}, {12, {60.0f, 0.0f, 10.0f}}, {24, {85.0f, 0.0f, 15.0f}}, {40, {85.0f, 0.0f, 15.0f}}}),
               keys(kThighL, {{0, {}}, {24, {10.0f, 0.0f, 0.0f}}, {40, {6.0f, 0.0f, 0.0f}}}),
               keys(kThighR, {{0, {}}, {24, {14.0f, 0.0f, 0.0f}}, {40, {4.0f, 0.0f, 0.0f}}}),
               keys(kUpperArmL, {{0, {}}, {24, {0.0f, 60.0f, 0.0f}}, {40, {0.0f, 70.0f, 0.0f}}}),
               keys(kUpperArmR, {{0, {}}, {24, {0.0f, -60.0f, 0.0f}}, {40, {0.0f, -70.0f, 0.0f}}})},
              {{0, 0.0f, 0.0f, 0.0f}, {24, 0.0f, -0.4f, -0.85f}, {40, 0.0f, -0.45f, -0.88f}}),
        human("anim_human_mount", "Mounting: the right leg swung high, the body lifted into the saddle.", 30,
              {keys(kThighR, {{0, {}}, {12, {90.0f, 30.0f, 0.0f}}, {30, {80.0f, 15.0f, 0.0f}}}),
               keys(kThighL, {{0, {}}, {30, {80.0f, -15.0f, 0.0f}}}),
               keys(kUpperArmL, {{0, {}}, {10, {120.0f, 0.0f, 0.0f}}, {30, {}}})},
              {{0, 0.0f, 0.0f, 0.0f}, {20, 0.0f, 0.0f, 0.9f}, {30, 0.0f, 0.0f, 0.9f}}),
        human("anim_human_cheer", "Cheering: the right arm raised high and shaken.", 30,
              {keys(kUpperArmR, {{0, {}},
                                 {8, {165.0f, 0.0f, 0.0f}},
                                 {15, {155.0f, 0.0f, 0.0f}},
                                 {22, {165.0f, 0.0f, 0.0f}},
                                 {30, {}}})}),
        human("anim_human_kick", "A kick: the right leg driven forward and drawn back.", 20,
              {keys(kThighR, {{0, {}}, {8, {70.0f, 0.0f, 0.0f}}, {20, {}}}),
               keys(kCalfR, {{0, {}}, {4, {-60.0f, 0.0f, 0.0f}}, {8, {-5.0f, 0.0f, 0.0f}}, {20, {}}})}),
        human("anim_human_crouch", "Crouching: the knees deeply bent, the body low.", 20,
              {keys(kThighL, {{0, {}}, {10, {60.0f, 0.0f, 0.0f}}, {20, {60.0f, 0.0f, 0.0f}}}),
               keys(kThighR, {{0, {}}, {10, {60.0f, 0.0f, 0.0f}}, {20, {60.0f, 0.0f, 0.0f}}}),
               keys(kCalfL, {{0, {}}, {10, {-110.0f, 0.0f, 0.0f}}, {20, {-110.0f, 0.0f, 0.0f}}}),
               keys(kCalfR, {{0, {}}, {10, {-110.0f, 0.0f, 0.0f}}, {20, {-110.0f, 0.0f, 0.0f}}})},
              {{0, 0.0f, 0.0f, 0.0f}, {10, 0.0f, 0.0f, -0.4f}, {20, 0.0f, 0.0f, -0.4f}}),
        horse("anim_horse_stand", "The horse standing: the neck rises and falls, the tail sways.", 40,
              {swing(kNeck1, 2.0f, 40, 0.0f), swing(kTail1, 5.0f, 40, 0.25f)}),
        horse_gait("anim_horse_trot", "The horse trotting: diagonal pairs of legs together.", 20, 25.0f, trot, 0.05f),
        horse_gait("anim_horse_canter", "The horse cantering: three beats, the body rocking.", 24, 32.0f, canter,
                   0.08f),
        horse_gait("anim_horse_gallop", "The horse galloping: four quick beats, the legs reaching far.", 16, 42.0f,
                   gallop, 0.1f),
        horse("anim_horse_rear", "The horse rearing: the front rises on the hind legs, the front legs fold.", 40,
              {keys(kPelvis, {{0, {}}, {15, {40.0f, 0.0f, 0.0f}}, {25, {40.0f, 0.0f, 0.0f}}, {40, {}}}),
               keys(kFrontLeftUpper, {{0, {}}, {15, {70.0f, 0.0f, 0.0f}}, {25, {70.0f, 0.0f, 0.0f}}, {40, {}}}),
               keys(kFrontRightUpper, {{0, {}}, {15, {80.0f, 0.0f, 0.0f}}, {25, {60.0f, 0.0f, 0.0f}}, {40, {}}}),
               keys(kHindLeftThigh, {{0, {}}, {15, {-30.0f, 0.0f, 0.0f}}, {25, {-30.0f, 0.0f, 0.0f}}, {40, {}}}),
               keys(kHindRightThigh, {{0, {}}, {15, {-30.0f, 0.0f, 0.0f}}, {25, {-30.0f, 0.0f, 0.0f}}, {40, {}}})}),
        horse("anim_horse_jump", "The horse jumping: the legs tucked under, the body lifted.", 20,
              {keys(kFrontLeftUpper, {{0, {}}, {8, {60.0f, 0.0f, 0.0f}}, {20, {}}}),
               keys(kFrontRightUpper, {{0, {}}, {8, {60.0f, 0.0f, 0.0f}}, {20, {}}}),
               keys(kHindLeftThigh, {{0, {}}, {8, {-40.0f, 0.0f, 0.0f}}, {20, {}}}),
               keys(kHindRightThigh, {{0, {}}, {8, {-40.0f, 0.0f, 0.0f}}, {20, {}}})},
              {{0, 0.0f, 0.0f, 0.0f}, {8, 0.0f, 0.0f, 0.6f}, {20, 0.0f, 0.0f, 0.0f}}),
        horse("anim_horse_death", "The horse falling dead on its side.", 40,
              {keys(kPelvis, {{0, {}}, {20, {0.0f, 60.0f, 0.0f}}, {40, {0.0f, 85.0f, 0.0f}}}),
               keys(kNeck1, {{0, {}}, {40, {-30.0f, 0.0f, 0.0f}}})},
              {{0, 0.0f, 0.0f, 0.0f}, {20, 0.0f, 0.0f, -0.6f}, {40, 0.0f, 0.0f, -0.9f}}),
        horse("anim_horse_neck", "The horse turning its neck: right to frame 10, left to frame 20.", 20,
              {keys(kNeck1, {{0, {}}, {10, {0.0f, 0.0f, -25.0f}}, {20, {0.0f, 0.0f, 25.0f}}}),
               keys(kNeck2, {{0, {}}, {10, {0.0f, 0.0f, -15.0f}}, {20, {0.0f, 0.0f, 15.0f}}}), still(kHorseHead)}),
        horse("anim_horse_knockback", "The horse knocked back: the head thrown up, the hind legs braced.", 30,
              {keys(kNeck1, {{0, {}}, {8, {30.0f, 0.0f, 0.0f}}, {30, {}}}),
               keys(kHindLeftThigh, {{0, {}}, {8, {-20.0f, 0.0f, 0.0f}}, {30, {}}}),
               keys(kHindRightThigh, {{0, {}}, {8, {-20.0f, 0.0f, 0.0f}}, {30, {}}})},
              {{0, 0.0f, 0.0f, 0.0f}, {8, 0.0f, -0.3f, 0.0f}, {30, 0.0f, -0.3f, 0.0f}}),
    };
}

// Appends one clip to text: a comment line, the name, the bone tracks, the root keys and a closing
// "end". Tracks carry no bone number, so their position alone tells which bone they move.
void write_anim(std::string& text, const BattleAnim& anim)
{
    // The description lands in a "#" comment, so it must stay on one line.
    text += "\n# " + anim.about + "\n";
    text += "skeleton_anim " + anim.name + "\n";
    // Walking over the skeleton's bones rather than over the motions keeps the tracks in bone
    // order, whatever order make_anims names them in.
    for (int32_t bone = 0; bone < anim.bone_count; ++bone) {
        std::vector<AnimKey> track;
        // If a clip names a bone twice, the later key list replaces the earlier one whole; the two
        // are not merged.
        for (const BoneMotion& motion : anim.motions) {
            if (motion.bone == bone)
                track = motion.keys;
        }
        // Two keys without rotation, each written as 0 0 0 1, span the clip for a bone that does
        // not move. Skipping the bone instead would shift the tracks after it onto the wrong
        // bones.
        if (track.empty())
            track = {{0, {}}, {anim.last_frame, {}}};
        text += "  track\n";
        for (const AnimKey& key : track) {
            const Quat q = rotation_of(key.angles);
            // A forearm raised 60 degrees about x at frame 0 comes out as "rotation 0  0.5 0 0
            // 0.866025", the sine and cosine of 30 degrees.
            text += "  rotation " + std::to_string(key.frame) + "  " + anim_number(q.x) + " " + anim_number(q.y) + " " +
                    anim_number(q.z) + " " + anim_number(q.w) + "\n";
        }
    }
    // A copy, because the clip is const and the default keys below may have to stand in for an
    // empty list.
    std::vector<RootKey> root = anim.root;
    if (root.empty())
        root = {{0, 0.0f, 0.0f, 0.0f}, {anim.last_frame, 0.0f, 0.0f, 0.0f}};
    for (const RootKey& key : root)
        text += "  root " + std::to_string(key.frame) + "  " + anim_number(key.x) + " " + anim_number(key.y) + " " +
                anim_number(key.z) + "\n";
    text += "end\n";
}

}  // namespace

const std::vector<BattleAnim>& sample_battle_anims()
{
    // Built on the first call and kept until the program ends, so references to the clips stay
    // valid.
    static const std::vector<BattleAnim> anims = make_anims();
    return anims;
}

std::string write_battle_anims_description()
{
    // The bone counts in this heading are typed by hand and do not follow kHumanBones and
    // kHorseBones; a change of skeleton needs a change here too.
    std::string text = "# Written by zyn_battle_data from tools/sample_battle_anims.cpp; change it there.\n"
                       "# The Sample module's battle animations: the human's (twenty bones) and the\n"
                       "# horse's (twenty-eight bones), z up, facing y. Frames are key frame numbers;\n"
                       "# rotations are x y z w, one track per bone of the animation's skeleton.\n";
    // Clips are written in the order of make_anims, each starting with a blank line.
    for (const BattleAnim& anim : sample_battle_anims())
        write_anim(text, anim);
    return text;
}
