// skeleton_bodies.xml: its default rules, the copy into the skeletons and
// where the file is looked for.

#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

#include "core/log/log.h"
#include "core/math/math_constants.h"
#include "resources/animation/skeleton.h"
#include "resources/animation/skeleton_bodies.h"
#include "resources/resource_fixture.h"

namespace zyn::resources {

namespace {

// Exercises the path from skeleton bodies XML to the bones of loaded skeletons. A document is
// parsed into the shared list skeleton_body_defs(), then apply_skeleton_bodies copies it into the
// manager's skeletons; load_skeleton_bodies does both from a file. The list is global, so the
// fixture empties it around each test, and a skeleton has to be read before definitions are
// applied to it.
std::string document_with_bones(const std::string& bones)
{
    return "<Document><Skeletons><Skeleton name=\"skel_pair\"><Bones>" + bones +
           "</Bones></Skeleton></Skeletons></Document>";
}

// Two bones, so a definition with three has one too many.
const char* const kSkeletonBodiesPair = R"(
skeleton skel_pair
  bone -1 lower 0  1 0 0  0 1 0  0 0 1  0 0 0
  bone 0 upper 0  1 0 0  0 1 0  0 0 1  0 1 0
end
)";

class SkeletonBodiesTest : public ResourceTest {
protected:
    void SetUp() override
    {
        ResourceTest::SetUp();
        skeleton_body_defs().clear();
    }
    void TearDown() override
    {
        skeleton_body_defs().clear();
        ResourceTest::TearDown();
    }

    // The reference points into the shared list and is good only until that list is cleared.
    // EXPECT is used because ASSERT cannot stand in a function that returns a value.
    const BoneBodyDef& read_one_bone(const std::string& bone)
    {
        const std::string text = document_with_bones(bone);
        EXPECT_TRUE(read_skeleton_bodies_text(text.data(), text.size()));
        return skeleton_body_defs().back().bones.at(0);
    }
};

TEST_F(SkeletonBodiesTest, AbsentAttributesFollowTheDefaultRules)
{
    const BoneBodyDef& plain = read_one_bone("<Bone name=\"b\"/>");
    EXPECT_EQ(plain.mass, 1.0f);
    EXPECT_EQ(plain.cone_min, -0.01f);
    EXPECT_EQ(plain.cone_max, 1.0f);
    EXPECT_EQ(plain.twist_min, -1.0f);
    EXPECT_EQ(plain.twist_max, 1.0f);
    EXPECT_EQ(plain.socket_dir, core::Vec3(0, 1, 0));
    EXPECT_EQ(plain.plane_dir, core::Vec3(1, 0, 0));

    // A lone minimum sets both limits, mirrored about zero: 0.5 gives -0.5 to 0.5.
    const BoneBodyDef& twist = read_one_bone("<Bone bone_twist_limit_min=\"0.5\"/>");
    EXPECT_EQ(twist.twist_min, -0.5f);
    EXPECT_EQ(twist.twist_max, 0.5f);
    const BoneBodyDef& both_twists = read_one_bone("<Bone bone_twist_limit_min=\"-20\" bone_twist_limit_max=\"35\"/>");
    EXPECT_EQ(both_twists.twist_min, -20.0f);
    EXPECT_EQ(both_twists.twist_max, 35.0f);

    // A length of 0.001 is too short to give a direction, so the default stands instead of (1, 0,
    // 0).
    const BoneBodyDef& short_socket = read_one_bone("<Bone socket_dir_x=\"0.001\"/>");
    EXPECT_EQ(short_socket.socket_dir, core::Vec3(0, 1, 0));
    // Normalised by the length 5: 3/5 and 4/5. The absent y counts as 0 here, not as the default's
    // 1.
    const BoneBodyDef& socket = read_one_bone("<Bone socket_dir_x=\"3\" socket_dir_z=\"4\" plane_dir_y=\"-2\"/>");
    EXPECT_FLOAT_EQ(socket.socket_dir.x, 0.6f);
    EXPECT_FLOAT_EQ(socket.socket_dir.z, 0.8f);
    EXPECT_EQ(socket.plane_dir, core::Vec3(0, -1, 0));

    const BoneBodyDef& turned = read_one_bone("<Bone rotate_up=\"90\" bone_mass=\"12.5\"/>");
    EXPECT_FLOAT_EQ(turned.rotate.z, 90.0f * core::kDegreesToRadians);
    EXPECT_EQ(turned.rotate.x, 0.0f);
    EXPECT_EQ(turned.mass, 12.5f);
}

TEST_F(SkeletonBodiesTest, CapsuleFlagsSortCapsulesIntoTheRagdollAndCollisionLists)
{
    const BoneBodyDef& bone = read_one_bone(R"(<Bone><Bodies>
        <body radius="0.1" pos_x="1" pos2_y="2" for_ragdoll_only="1" for_collision_only="1"/>
        <body/>
        <body for_collision_only="1"/>
        <body for_ragdoll_only="1" for_collision_only="0"/>
      </Bodies></Bone>)");
    ASSERT_EQ(bone.capsules.size(), 4u);
    EXPECT_EQ(bone.capsules[0].radius, 0.1f);
    EXPECT_EQ(bone.capsules[0].end1, core::Vec3(1, 0, 0));
    EXPECT_EQ(bone.capsules[0].end2, core::Vec3(0, 2, 0));
    EXPECT_EQ(bone.capsules[1].radius, 0.05f);

    SkeletonBone skeleton_bone;
    skeleton_bone.capsules = bone.capsules;
    skeleton_bone.split_capsules();
    // The lists hold indices into capsules. Capsule 0 sets both flags and goes to the ragdoll
    // alone; capsule 1 sets neither and goes to both.
    EXPECT_EQ(skeleton_bone.ragdoll_capsules, (std::vector<int32_t>{0, 1, 3}));
    EXPECT_EQ(skeleton_bone.collision_capsules, (std::vector<int32_t>{1, 2}));
}

TEST_F(SkeletonBodiesTest, DefinitionsFillTheSkeletonsBonesByIndexAndWarnOfUnknownSkeletons)
{
    ASSERT_TRUE(read_brf(brf_bytes(kSkeletonBodiesPair), "Resource/pair.brf"));
    // Bones match by position: hips lands on the bone the skeleton calls lower, and the third has
    // no bone to fill.
    const std::string text = R"(<Doc><Skeletons>
        <Skeleton name="skel_pair"><Bones>
          <Bone name="hips" bone_mass="9"><Bodies><body radius="0.2"/></Bodies></Bone>
          <Bone bone_cone_max="45"/>
          <Bone name="extra" bone_mass="3"/>
        </Bones></Skeleton>
        <Skeleton name="skel_ghost"><Bones><Bone/></Bones></Skeleton>
        <Skeleton name="skel_ghost"/>
      </Skeletons></Doc>)";
    ASSERT_TRUE(read_skeleton_bodies_text(text.data(), text.size()));
    apply_skeleton_bodies();

    const Skeleton& skeleton = *manager->find_skeleton(core::EngineString("skel_pair"));
    EXPECT_EQ(skeleton.bones[0].name, core::EngineString("hips"));
    EXPECT_EQ(skeleton.bones[0].bone_mass, 9.0f);
    ASSERT_EQ(skeleton.bones[0].capsules.size(), 1u);
    EXPECT_EQ(skeleton.bones[0].ragdoll_capsules, (std::vector<int32_t>{0}));
    EXPECT_TRUE(skeleton.bones[1].name.empty());  // the definition's empty name replaces it
    EXPECT_EQ(skeleton.bones[1].bone_cone_max, 45.0f);
    EXPECT_EQ(skeleton.bones[1].bone_mass, 1.0f);
    // Two definitions name skel_ghost, one of them without bones, yet one warning is expected.
    EXPECT_EQ(logged_containing("Unable to find skeleton model skel_ghost"), 1);
}

TEST_F(SkeletonBodiesTest, TheModulesFileComesFirstAndTheWorkingFoldersIsTheFallback)
{
    ASSERT_TRUE(read_brf(brf_bytes(kSkeletonBodiesPair), "Resource/pair.brf"));
    write_file("Data/skeleton_bodies.xml", document_with_bones("<Bone bone_mass=\"4\"/>"));
    load_skeleton_bodies();
    EXPECT_EQ(manager->find_skeleton(core::EngineString("skel_pair"))->bones[0].bone_mass, 4.0f);

    // Emptied so that the 6 can come only from the second load; the file with 4 still exists.
    skeleton_body_defs().clear();
    write_file("Modules/Sample/Data/skeleton_bodies.xml", document_with_bones("<Bone bone_mass=\"6\"/>"));
    load_skeleton_bodies();
    EXPECT_EQ(manager->find_skeleton(core::EngineString("skel_pair"))->bones[0].bone_mass, 6.0f);
}

void print_fatal_and_exit(const core::EngineString& message)
{
    std::fprintf(stderr, "<fatal>%s</fatal>\n", message.c_str());
    // _Exit does not flush streams, so the message must be pushed out first.
    std::fflush(stderr);
    std::_Exit(42);
}

TEST_F(SkeletonBodiesTest, NoFileAnywhereEndsTheProgramWithoutWaitingForAnAnswer)
{
    // The statement runs in a child process, so the hook is not left set for other tests.
    EXPECT_EXIT(
        {
            core::set_fatal_error_hook(&print_fatal_and_exit);
            load_skeleton_bodies();
        },
        ::testing::ExitedWithCode(42), "<fatal>.*Exiting...</fatal>");
    // Malformed text is reported by the return value, without the fatal path.
    const std::string broken = "<Doc><Skeletons>";
    EXPECT_FALSE(read_skeleton_bodies_text(broken.data(), broken.size()));
}

}  // namespace

}  // namespace zyn::resources
