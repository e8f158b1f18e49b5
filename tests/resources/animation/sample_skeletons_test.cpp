// The Sample module's resource files as the program loads them: every name
// defined once across them, every animation fitting its skeleton, the human
// and horse skeletons numbered as the agents' code reads them with a hit
// capsule on every bone a blow can land on, the skin's meshes bending
// with the bones that hold them, and the horses' meshes shaped on the horse
// skeleton, their legs moving with its walk and gallop.

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "core/math/math_constants.h"
#include "resources/animation/anim_range.h"
#include "resources/animation/skeleton.h"
#include "resources/animation/skeleton_anim.h"
#include "resources/animation/skeleton_animator.h"
#include "resources/animation/skeleton_bodies.h"
#include "resources/bodies/body.h"
#include "resources/characters/agent_visual.h"
#include "resources/effects/shader.h"
#include "resources/materials/material.h"
#include "resources/materials/physics_material.h"
#include "resources/materials/texture.h"
#include "resources/meshes/mesh.h"
#include "resources/shipped_game_fixture.h"

namespace zyn::resources {

namespace {

// The resource lines of the Sample's module.ini, in order: the name and
// whether it is shared (load_resource) or the module's (load_mod_resource).
std::vector<std::pair<std::string, bool>> module_resource_lines()
{
    std::ifstream file("Modules/Sample/module.ini");
    std::vector<std::pair<std::string, bool>> lines;
    for (std::string line; std::getline(file, line);) {
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string key, equals, name;
        if (words >> key >> equals >> name && equals == "=" && (key == "load_resource" || key == "load_mod_resource"))
            lines.emplace_back(name, key == "load_resource");
    }
    return lines;
}

template <class T>
std::vector<std::string> names_of(const std::vector<T*>& list)
{
    std::vector<std::string> names;
    for (const T* resource : list)
        names.emplace_back(resource->name.c_str());
    return names;
}

class SampleSkeletonsTest : public ShippedGameTest {
protected:
    // The core resources and every resource file the Sample's module.ini names.
    void load_as_the_program_does()
    {
        install_device();
        manager->load_resource_blacklist();
        manager->load_core_resources();
        const auto lines = module_resource_lines();
        ASSERT_FALSE(lines.empty());
        for (const auto& [name, shared] : lines)
            ASSERT_TRUE(manager->load_resource_file(core::EngineString(name.c_str()), shared, false)) << name;
    }

    // The two skeletons with their bodies from the module's skeleton_bodies.xml.
    void load_skeletons_with_bodies()
    {
        ASSERT_TRUE(manager->load_resource_file(core::EngineString("sample_skeletons"), false, false));
        ASSERT_TRUE(manager->load_resource_file(core::EngineString("sample_skins"), false, false));
        load_skeleton_bodies();
        skeleton_body_defs().clear();
        human = manager->find_skeleton(core::EngineString("skel_human"));
        horse = manager->find_skeleton(core::EngineString("skel_horse"));
        ASSERT_TRUE(human && horse);
    }

    const Skeleton* human = nullptr;
    const Skeleton* horse = nullptr;
};

// What the agents' code and the visual assembly rely on, bone by bone.
struct BoneRole {
    int32_t index;
    const char* name;
    int32_t parent;
    bool hit;  // carries a hit capsule
};

void expect_roles(const Skeleton& skeleton, const std::vector<BoneRole>& roles)
{
    ASSERT_EQ(skeleton.bones.size(), roles.size()) << skeleton.name.c_str();
    for (const BoneRole& role : roles) {
        SCOPED_TRACE(role.name);
        const SkeletonBone& bone = skeleton.bones[static_cast<size_t>(role.index)];
        EXPECT_STREQ(bone.name.c_str(), role.name);
        EXPECT_EQ(bone.parent, role.parent);
        EXPECT_EQ(!bone.collision_capsules.empty(), role.hit);
    }
}

core::Vec3 origin_of(const Skeleton& skeleton, int32_t bone)
{
    const core::Vec4& origin = skeleton.bones[static_cast<size_t>(bone)].model_frame.origin;
    return {origin.x, origin.y, origin.z};
}

}  // namespace

TEST_F(SampleSkeletonsTest, EveryNameIsDefinedOnceAcrossTheFilesTheProgramLoads)
{
    load_as_the_program_does();
    EXPECT_EQ(logged_containing("Duplicate"), 0);
    const std::pair<const char*, std::vector<std::string>> kinds[] = {
        {"mesh", names_of(manager->meshes)},
        {"texture", names_of(manager->textures)},
        {"material", names_of(manager->materials)},
        {"shader", names_of(manager->shaders)},
        {"physics material", names_of(manager->physics_materials)},
        {"body", names_of(manager->bodies)},
        {"skeleton", names_of(manager->skeletons)},
        {"skeleton animation", names_of(manager->skeleton_anims)},
    };
    for (const auto& [kind, names] : kinds) {
        std::map<std::string, int> counts;
        for (const std::string& name : names)
            ++counts[name];
        for (const auto& [name, count] : counts)
            EXPECT_EQ(count, 1) << kind << " " << name;
    }
}

TEST_F(SampleSkeletonsTest, EveryAnimationHasOneTrackPerBoneOfItsSkeleton)
{
    load_as_the_program_does();
    ASSERT_FALSE(manager->skeleton_anims.empty());
    for (const SkeletonAnim* anim : manager->skeleton_anims) {
        // "anim_<kind>_<what>" plays on "skel_<kind>".
        const std::string name = anim->name.c_str();
        const size_t kind_end = name.find('_', 5);
        ASSERT_EQ(name.rfind("anim_", 0), 0u) << name;
        ASSERT_NE(kind_end, std::string::npos) << name;
        const std::string skeleton_name = "skel_" + name.substr(5, kind_end - 5);
        const Skeleton* skeleton = manager->find_skeleton(core::EngineString(skeleton_name.c_str()));
        ASSERT_NE(skeleton, nullptr) << name << " has no " << skeleton_name;
        EXPECT_EQ(anim->tracks.size(), skeleton->bones.size()) << name;
    }
}

TEST_F(SampleSkeletonsTest, TheHumanIsNumberedAsTheAgentsReadItWithAHitCapsuleOnEveryLimb)
{
    load_skeletons_with_bodies();
    expect_roles(*human, {
                             {0, "abdomen", -1, true},
                             {1, "thigh.L", 0, true},
                             {kLeftCalfBone, "calf.L", 1, true},
                             {3, "foot.L", kLeftCalfBone, true},
                             {4, "thigh.R", 0, true},
                             {kRightCalfBone, "calf.R", 4, true},
                             {6, "foot.R", kRightCalfBone, true},
                             {7, "spine", 0, true},
                             {8, "thorax", 7, true},
                             {kHeadBone, "head", 8, true},
                             {10, "shoulder.L", 8, false},
                             {11, "upperarm.L", 10, true},
                             {kLeftForearmBone, "forearm.L", 11, true},
                             {kLeftHandBone, "hand.L", kLeftForearmBone, true},
                             {14, "item.L", kLeftHandBone, false},
                             {15, "shoulder.R", 8, false},
                             {16, "upperarm.R", 15, true},
                             {kRightForearmBone, "forearm.R", 16, true},
                             {kRightHandBone, "hand.R", kRightForearmBone, true},
                             {kRightItemBone, "item.R", kRightHandBone, false},
                         });
    // Standing, facing y, the left side at -x: the head above all, the knees
    // between the hips and the feet, the hands below the shoulders.
    for (int32_t bone = 0; bone < static_cast<int32_t>(human->bones.size()); ++bone) {
        if (bone != kHeadBone) {
            EXPECT_LT(origin_of(*human, bone).z, origin_of(*human, kHeadBone).z) << bone;
        }
    }
    for (const auto& [thigh, knee, foot, left] :
         {std::tuple{1, kLeftCalfBone, 3, true}, std::tuple{4, kRightCalfBone, 6, false}}) {
        EXPECT_GT(origin_of(*human, thigh).z, origin_of(*human, knee).z);
        EXPECT_GT(origin_of(*human, knee).z, origin_of(*human, foot).z);
        EXPECT_EQ(origin_of(*human, knee).x < 0.0f, left);
    }
    EXPECT_LT(origin_of(*human, kLeftHandBone).x, 0.0f);
    EXPECT_GT(origin_of(*human, kRightHandBone).x, 0.0f);
    EXPECT_LT(origin_of(*human, kRightItemBone).z, origin_of(*human, 16).z);
}

TEST_F(SampleSkeletonsTest, TheHorseIsNumberedAsTheAgentsReadItWithAHitCapsuleOnEveryBone)
{
    load_skeletons_with_bodies();
    std::vector<BoneRole> roles = {
        {0, "pelvis", -1, true}, {1, "spine.1", 0, true}, {2, "spine.2", 1, true}, {3, "chest", 2, true},
        {4, "neck.1", 3, true},  {5, "neck.2", 4, true},  {6, "neck.3", 5, true},  {7, "head", 6, true},
    };
    // The legs from the top: the front ones hang from the chest, the hind ones from the pelvis.
    const struct {
        int32_t first;
        int32_t parent;
        std::vector<const char*> names;
    } legs[] = {
        {8, 3, {"fleg_scapula.L", "fleg_upper.L", "fleg_forearm.L", "fleg_cannon.L", "fleg_hoof.L"}},
        {13, 3, {"fleg_scapula.R", "fleg_upper.R", "fleg_forearm.R", "fleg_cannon.R", "fleg_hoof.R"}},
        {18, 0, {"bleg_thigh.L", "bleg_gaskin.L", "bleg_cannon.L", "bleg_hoof.L"}},
        {22, 0, {"bleg_thigh.R", "bleg_gaskin.R", "bleg_cannon.R", "bleg_hoof.R"}},
    };
    for (const auto& leg : legs) {
        for (size_t i = 0; i < leg.names.size(); ++i) {
            const int32_t index = leg.first + static_cast<int32_t>(i);
            roles.push_back({index, leg.names[i], i == 0 ? leg.parent : index - 1, true});
        }
    }
    roles.push_back({26, "tail.1", 0, true});
    roles.push_back({27, "tail.2", 26, true});
    expect_roles(*horse, roles);
    // The neck and head are what the first body mask leaves to the other channel.
    for (int32_t bone = 0; bone < static_cast<int32_t>(horse->bones.size()); ++bone)
        EXPECT_EQ((horse->body_mask_a.low >> bone & 1u) == 0, bone >= 4 && bone <= 7) << bone;
    // Facing y: the head ahead of and above the body, the hooves on the ground.
    EXPECT_GT(origin_of(*horse, 7).y, origin_of(*horse, 3).y);
    EXPECT_GT(origin_of(*horse, 7).z, origin_of(*horse, 3).z);
    for (const int32_t hoof : {12, 17, 21, 25})
        EXPECT_LT(origin_of(*horse, hoof).z, 0.2f) << hoof;
}

TEST_F(SampleSkeletonsTest, PosingABoneMovesTheVerticesItHoldsByTheirWeightAndNoOthers)
{
    install_device();
    manager->load_core_resources();
    ASSERT_TRUE(manager->load_resource_file(core::EngineString("sample_skins"), false, false));
    manager->resolve_material_shaders();
    manager->bind_mesh_materials();
    const Skeleton* skeleton = manager->find_skeleton(core::EngineString("skel_human"));
    ASSERT_NE(skeleton, nullptr);
    const struct {
        const char* mesh;
        std::set<int32_t> bones;  // those that may hold it
    } cases[] = {
        {"body_man", {0, 7, 8, 10, 15}},
        {"def_trousers", {0, 1, 2, 4, 5}},
        {"calf_l", {1, 2, 3}},
        {"calf_r", {4, 5, 6}},
        {"hand_L", {12, 13}},
        {"hand_R", {17, 18}},
        {"skin_head", {8, 9}},
        {"skin_head.lod1", {8, 9}},
        // The body items worn over the body parts.
        {"sample_gambeson", {0, 1, 4, 7, 8, 10, 15}},
        {"sample_gambeson_outlaw", {0, 1, 4, 7, 8, 10, 15}},
        {"sample_riding_boots", {1, 2, 3, 4, 5, 6}},
    };
    // A turn of 30 degrees about the bone's own x (a limb swinging forward).
    const float half = 15.0f * core::kDegreesToRadians;
    const core::Quaternion turn{std::cos(half), std::sin(half), 0.0f, 0.0f};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mesh);
        const Mesh* loaded = manager->find_mesh(core::EngineString(c.mesh));
        ASSERT_NE(loaded, nullptr);
        // Drawn by the skinning shader, with skin data for it.
        ASSERT_TRUE(loaded->material && loaded->material->shader);
        EXPECT_NE(loaded->material->shader->flags & kShaderSkinning, 0u);
        ASSERT_GT(loaded->bone_count, 0);
        std::unique_ptr<Mesh> probe = loaded->create_copy();
        probe->ensure_skinning_data();
        const std::vector<SkinningData> skins = probe->get_skinning_data();
        ASSERT_EQ(skins.size(), probe->get_vertices().size());
        // Each vertex held by one or two of its bones, in all.
        for (const SkinningData& skin : skins) {
            int32_t holders = 0;
            for (int i = 0; i < 4; ++i) {
                if (skin.weights[i] > 0.0f) {
                    ++holders;
                    EXPECT_TRUE(c.bones.count(skin.bones[i])) << "bone " << int{skin.bones[i]};
                }
            }
            EXPECT_GE(holders, 1);
            EXPECT_LE(holders, 2);
            EXPECT_NEAR(skin.weights[0] + skin.weights[1] + skin.weights[2] + skin.weights[3], 1.0f, 1e-5f);
        }
        for (const int32_t bone : c.bones) {
            SCOPED_TRACE(bone);
            // The bone turned alone, through the animator's own frames and skinning;
            // the default material has no skinning shader, so the animator skins on the processor.
            SkeletonAnimator animator;
            animator.bind_skeleton(*skeleton);
            animator.physics_driven = true;
            animator.bone(bone).local_rotation = turn;
            const core::Rotation turned = turn.to_rotation();
            animator.bone(bone).local_frame.s = turned.s;
            animator.bone(bone).local_frame.f = turned.f;
            animator.bone(bone).local_frame.u = turned.u;
            animator.compute_world_frames();
            std::unique_ptr<Mesh> mesh = loaded->create_copy();
            mesh->set_material(manager->get_default_material());
            animator.skin_mesh(*mesh);

            // A vertex moves by the share the bone and the bones below it hold.
            std::set<int32_t> below{bone};
            for (int32_t b = bone + 1; b < static_cast<int32_t>(skeleton->bones.size()); ++b) {
                if (below.count(skeleton->bones[static_cast<size_t>(b)].parent))
                    below.insert(b);
            }
            const core::Vec3 pivot = origin_of(*skeleton, bone);
            const core::Position turning = turned.to_position();
            float largest_move = 0.0f;
            for (size_t v = 0; v < skins.size(); ++v) {
                float share = 0.0f;
                for (int i = 0; i < 4; ++i)
                    share += below.count(skins[v].bones[i]) ? skins[v].weights[i] : 0.0f;
                const core::Vec3 rest = mesh->get_positions()[mesh->get_vertices()[v].position_index].rest;
                const core::Vec3 rigid = pivot + turning.transform_point(rest - pivot);
                const core::Vec3 expected = rest + (rigid - rest) * share;
                const core::Vec3 posed = mesh->get_positions()[mesh->get_vertices()[v].position_index].current;
                EXPECT_NEAR((posed - expected).length(), 0.0f, 1e-4f) << "vertex " << v;
                largest_move = std::max(largest_move, (posed - rest).length());
            }
            EXPECT_GT(largest_move, 0.01f) << "the bone holds nothing";
        }
    }
}

}  // namespace zyn::resources

namespace zyn::resources {

namespace {

// The horse skeleton's legs, each from the top bone to the hoof, with the
// hoof's place on the ground.
struct HorseLeg {
    const char* name;
    int32_t first;
    int32_t hoof;
    float x;
    float y;
};
constexpr HorseLeg kHorseLegs[] = {
    {"front left", 8, 12, -0.18f, 0.66f},
    {"front right", 13, 17, 0.18f, 0.66f},
    {"hind left", 18, 21, -0.18f, -0.56f},
    {"hind right", 22, 25, 0.18f, -0.56f},
};
constexpr const char* kSampleHorseMeshes[] = {"sample_horse", "sample_horse_outlaw"};

// The vertices of a mesh that sit on the ground under a leg's hoof.
std::vector<size_t> hoof_vertices(const Mesh& mesh, const HorseLeg& leg)
{
    std::vector<size_t> found;
    for (size_t v = 0; v < mesh.get_vertices().size(); ++v) {
        const core::Vec3 p = mesh.get_positions()[mesh.get_vertices()[v].position_index].rest;
        if (p.z < 0.01f && std::fabs(p.x - leg.x) < 0.1f && std::fabs(p.y - leg.y) < 0.1f)
            found.push_back(v);
    }
    return found;
}

core::Vec3 mean_position(const Mesh& mesh, const std::vector<size_t>& vertices, bool posed)
{
    core::Vec3 sum;
    for (const size_t v : vertices) {
        const MeshPosition& p = mesh.get_positions()[mesh.get_vertices()[v].position_index];
        sum = sum + (posed ? p.current : p.rest);
    }
    return sum * (1.0f / static_cast<float>(std::max<size_t>(vertices.size(), 1)));
}

}  // namespace

// The riders' horses: skinned meshes on the horse skeleton whose body,
// neck, head, tail and each leg down to its hoof are held by those bones
// (every vertex by one or two bones, weights summing to one), standing on
// the ground under the skeleton's hooves.
TEST_F(SampleSkeletonsTest, TheHorsesHaveABodyNeckHeadTailAndFourLegsHeldByTheirBones)
{
    install_device();
    manager->load_core_resources();
    ASSERT_TRUE(manager->load_resource_file(core::EngineString("sample_skeletons"), false, false));
    manager->resolve_material_shaders();
    manager->bind_mesh_materials();
    horse = manager->find_skeleton(core::EngineString("skel_horse"));
    ASSERT_NE(horse, nullptr);
    const struct {
        const char* part;
        std::set<int32_t> bones;
    } parts[] = {
        {"body", {0, 1, 2, 3}},
        {"neck", {4, 5, 6}},
        {"head", {7}},
        {"tail", {26, 27}},
        {"front left", {9, 10, 11, 12}},
        {"front right", {14, 15, 16, 17}},
        {"hind left", {19, 20, 21}},
        {"hind right", {23, 24, 25}},
    };
    for (const char* name : kSampleHorseMeshes) {
        SCOPED_TRACE(name);
        const Mesh* loaded = manager->find_mesh(core::EngineString(name));
        ASSERT_NE(loaded, nullptr);
        ASSERT_TRUE(loaded->material && loaded->material->shader);
        EXPECT_NE(loaded->material->shader->flags & kShaderSkinning, 0u);
        std::unique_ptr<Mesh> mesh = loaded->create_copy();
        mesh->ensure_skinning_data();
        const std::vector<SkinningData> skins = mesh->get_skinning_data();
        ASSERT_EQ(skins.size(), mesh->get_vertices().size());
        std::map<int32_t, int32_t> held;  // vertices each bone holds the most of
        for (const SkinningData& skin : skins) {
            int32_t holders = 0;
            int32_t strongest = 0;
            for (int i = 0; i < 4; ++i) {
                if (skin.weights[i] > 0.0f) {
                    ++holders;
                    EXPECT_LT(skin.bones[i], static_cast<int32_t>(horse->bones.size()));
                }
                if (skin.weights[i] > skin.weights[strongest])
                    strongest = i;
            }
            EXPECT_GE(holders, 1);
            EXPECT_LE(holders, 2);
            EXPECT_NEAR(skin.weights[0] + skin.weights[1] + skin.weights[2] + skin.weights[3], 1.0f, 1e-5f);
            ++held[skin.bones[strongest]];
        }
        for (const auto& part : parts) {
            int32_t count = 0;
            for (const int32_t bone : part.bones)
                count += held[bone];
            EXPECT_GT(count, 8) << part.part;
        }
        // The hooves stand on the ground, held by their own leg's lowest bones.
        for (const HorseLeg& leg : kHorseLegs) {
            SCOPED_TRACE(leg.name);
            const std::vector<size_t> hoof = hoof_vertices(*mesh, leg);
            EXPECT_GE(hoof.size(), 8u);
            for (const size_t v : hoof) {
                for (int i = 0; i < 4; ++i) {
                    if (skins[v].weights[i] > 0.0f) {
                        EXPECT_GE(skins[v].bones[i], leg.hoof - 1);
                        EXPECT_LE(skins[v].bones[i], leg.hoof);
                    }
                }
            }
        }
        // The head ahead of and above the chest, the tail behind the pelvis.
        float head_y = -10.0f, tail_y = 10.0f;
        for (const MeshPosition& p : mesh->get_positions()) {
            head_y = std::max(head_y, p.rest.y);
            tail_y = std::min(tail_y, p.rest.y);
        }
        EXPECT_GT(head_y, origin_of(*horse, 7).y);
        EXPECT_LT(tail_y, origin_of(*horse, 0).y);
    }
}

// Posed by the walk and the gallop through the animator's own skinning,
// every hoof leaves the ground and reaches forward and back over a stride,
// and the legs do not move as one: the horse walks on its legs.
TEST_F(SampleSkeletonsTest, TheHorsesLegsMoveWithTheWalkAndTheGallop)
{
    install_device();
    manager->load_core_resources();
    ASSERT_TRUE(manager->load_resource_file(core::EngineString("sample_skeletons"), false, false));
    ASSERT_TRUE(manager->load_resource_file(core::EngineString("sample_battle_anims"), false, false));
    manager->resolve_material_shaders();
    manager->bind_mesh_materials();
    const Skeleton* skeleton = manager->find_skeleton(core::EngineString("skel_horse"));
    ASSERT_NE(skeleton, nullptr);
    const struct {
        const char* anim;
        int32_t last_frame;
        float min_lift;   // metres the hoof rises at least
        float min_reach;  // metres it travels along the body at least
    } gaits[] = {
        {"anim_horse_walk", 32, 0.05f, 0.15f},
        {"anim_horse_gallop", 16, 0.1f, 0.3f},
    };
    constexpr int32_t kSteps = 16;
    for (const char* name : kSampleHorseMeshes) {
        const Mesh* loaded = manager->find_mesh(core::EngineString(name));
        ASSERT_NE(loaded, nullptr) << name;
        for (const auto& gait : gaits) {
            SCOPED_TRACE(std::string(name) + " " + gait.anim);
            AnimRange range;
            range.anim = manager->find_skeleton_anim(core::EngineString(gait.anim));
            ASSERT_NE(range.anim, nullptr);
            range.duration = 1.0f;
            range.last_frame = gait.last_frame;
            std::vector<std::vector<core::Vec3>> hooves(std::size(kHorseLegs));  // per step
            for (int32_t step = 0; step < kSteps; ++step) {
                SkeletonAnimator animator;
                animator.bind_skeleton(*skeleton);
                animator.physics_driven = true;
                const float progress = static_cast<float>(step) / static_cast<float>(kSteps);
                for (int32_t b = 0; b < static_cast<int32_t>(skeleton->bones.size()); ++b)
                    animator.pose_bone_by_hand(b, animator.sample_bone_frame(range, b, progress));
                std::unique_ptr<Mesh> mesh = loaded->create_copy();
                mesh->set_material(manager->get_default_material());
                animator.skin_mesh(*mesh);
                for (size_t l = 0; l < std::size(kHorseLegs); ++l)
                    hooves[l].push_back(mean_position(*mesh, hoof_vertices(*loaded, kHorseLegs[l]), true));
            }
            for (size_t l = 0; l < std::size(kHorseLegs); ++l) {
                SCOPED_TRACE(kHorseLegs[l].name);
                float low = 10.0f, high = -10.0f, back = 10.0f, front = -10.0f;
                for (const core::Vec3& p : hooves[l]) {
                    low = std::min(low, p.z);
                    high = std::max(high, p.z);
                    back = std::min(back, p.y);
                    front = std::max(front, p.y);
                }
                EXPECT_GT(high - low, gait.min_lift);
                EXPECT_GT(front - back, gait.min_reach);
            }
            // The left fore and the right fore are apart in the stride.
            float apart = 0.0f;
            for (int32_t step = 0; step < kSteps; ++step)
                apart = std::max(apart, std::fabs(hooves[0][static_cast<size_t>(step)].y -
                                                  hooves[1][static_cast<size_t>(step)].y));
            EXPECT_GT(apart, 0.1f);
        }
    }
}

}  // namespace zyn::resources

namespace zyn::resources {

// The dying human falls on his back: from the moment his ragdoll may take
// over to the end of the fall, no bone sinks below the ground his feet
// stood on (a body built there starts with its legs through the ground and
// never comes to rest).
TEST_F(SampleSkeletonsTest, TheHumansDeathLaysEveryBoneOnTheGroundNotThroughIt)
{
    load_as_the_program_does();
    ASSERT_FALSE(HasFatalFailure());
    const Skeleton* skeleton = manager->find_skeleton(core::EngineString("skel_human"));
    ASSERT_NE(skeleton, nullptr);
    AnimRange range;
    range.anim = manager->find_skeleton_anim(core::EngineString("anim_human_death"));
    ASSERT_NE(range.anim, nullptr);
    range.duration = 1.0f;
    range.last_frame = 40;
    SkeletonAnimator animator;
    animator.bind_skeleton(*skeleton);
    const int32_t bones = static_cast<int32_t>(skeleton->bones.size());
    // The standing skeleton's lowest bones are its ankles, a little above the ground.
    float ankles = 1e9f;
    for (int32_t b = 0; b < bones; ++b)
        ankles = std::min(ankles, origin_of(*skeleton, b).z);
    constexpr float kRagdollFrom = 0.5f;  // of the fall: the action hands the body over half way
    constexpr int32_t kSteps = 10;
    for (int32_t step = 0; step <= kSteps; ++step) {
        const float progress = kRagdollFrom + (1.0f - kRagdollFrom) * static_cast<float>(step) / kSteps;
        for (int32_t b = 0; b < bones; ++b) {
            const float z = animator.sample_bone_frame(range, b, progress).origin.z;
            EXPECT_GT(z, ankles * 0.5f) << skeleton->bones[static_cast<size_t>(b)].name.c_str() << " at " << progress
                                        << " of the fall";
        }
    }
}

}  // namespace zyn::resources
