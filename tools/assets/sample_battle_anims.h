#pragma once
// The Sample module's battle animations, written as the resource-file
// writer's description (brf_description.h): for every animation the key
// frames of the bones it moves, as angles, turned into one rotation track
// per bone of its skeleton (bones it leaves alone hold still) and a root
// track. The skeletons are the Sample's: the human of twenty bones and the
// horse of twenty-eight.
//
// Angles are degrees about the bone's own axes, applied x (pitch: a hanging
// limb swings forward), then y (roll: a hanging limb swings to -x), then z
// (yaw: +x turns towards +y).

#include <cstdint>
#include <string>
#include <vector>

struct AnimAngles {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

struct AnimKey {
    int32_t frame;
    AnimAngles angles;
};

struct BoneMotion {
    int32_t bone;
    std::vector<AnimKey> keys;  // ascending frames
};

struct RootKey {
    int32_t frame;
    float x, y, z;  // metres added to the root
};

struct BattleAnim {
    std::string name;
    std::string about;       // the description's comment
    int32_t bone_count = 0;  // of the skeleton it is made for
    int32_t last_frame = 0;
    std::vector<BoneMotion> motions;
    std::vector<RootKey> root;  // empty: the root stays
};

constexpr int32_t kHumanBones = 20;
constexpr int32_t kHorseBones = 28;

// The human's bones by number.
enum HumanBone : int32_t {
    kAbdomen = 0,
    kThighL = 1,
    kCalfL = 2,
    kFootL = 3,
    kThighR = 4,
    kCalfR = 5,
    kFootR = 6,
    kSpine = 7,
    kThorax = 8,
    kHead = 9,
    kShoulderL = 10,
    kUpperArmL = 11,
    kForearmL = 12,
    kHandL = 13,
    kItemL = 14,
    kShoulderR = 15,
    kUpperArmR = 16,
    kForearmR = 17,
    kHandR = 18,
    kItemR = 19,
};

// The horse's bones by number.
enum HorseBone : int32_t {
    kPelvis = 0,
    kHorseSpine1 = 1,
    kHorseSpine2 = 2,
    kChest = 3,
    kNeck1 = 4,
    kNeck2 = 5,
    kNeck3 = 6,
    kHorseHead = 7,
    kFrontLeftUpper = 9,
    kFrontLeftForearm = 10,
    kFrontRightUpper = 14,
    kFrontRightForearm = 15,
    kHindLeftThigh = 18,
    kHindLeftGaskin = 19,
    kHindRightThigh = 22,
    kHindRightGaskin = 23,
    kTail1 = 26,
};

// The animations the Sample's actions play beside anim_human_idle,
// anim_human_walk and anim_horse_walk.
const std::vector<BattleAnim>& sample_battle_anims();

// The whole description file.
std::string write_battle_anims_description();
