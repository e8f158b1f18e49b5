// Where an agent's weapon meshes hang on the Sample's human skeleton: the
// item in a hand at its hold frame on the bone that holds it, the others at
// their carry frames on their carry bones, and an item made for the whole
// skeleton on the skeleton itself.

#include <gtest/gtest.h>

#include <memory>

#include "config/battle_settings.h"
#include "mission/agent/agent.h"
#include "mission/agent/animation/action.h"
#include "mission/mission_fixture.h"
#include "resources/animation/skeleton_animator.h"
#include "resources/characters/agent_visual.h"
#include "resources/meshes/meta_mesh.h"
#include "mission/sample_battle_resources.h"
#include "scene/entities/entity.h"
#include "scene/entities/skeleton_entity_animator.h"
#include "script/items/item_kind.h"

namespace zyn::mission {
namespace {

constexpr uint64_t kHeldInWeaponHand = 0x400000;
constexpr uint64_t kCarriedAtCode8 = 0x80000000;  // carry code 8: bone 8
constexpr uint64_t kWholeSkeleton = 0xF00;
constexpr int32_t kRightItemBone = 19;
constexpr int32_t kLeftForearmBone = 12;
constexpr int32_t kCarryBone = 8;
constexpr int32_t kLeftHandBone = 14;
constexpr int32_t kReloadAction = 1;  // its one sequence holds the weapon in the left hand

class AgentItemMeshesTest : public MissionTest {
protected:
    void SetUp() override
    {
        MissionTest::SetUp();
        load_sample_battle_data(m_resources);
        if (HasFatalFailure())
            return;
        m_skeleton = animate_sample_human(*m_resources, m_entity);
        ASSERT_NE(m_skeleton, nullptr);
        agent = &add_agent();
        agent->entity = &m_entity;
        agent->visual = std::make_unique<resources::VisualSlots>();
        agent->visual->host_in(*m_skeleton, m_entity.meta_meshes);
    }
    void TearDown() override
    {
        if (agent) {
            agent->visual.reset();
            agent->entity = nullptr;
        }
        m_entity.set_animator(nullptr);
        unload_sample_battle_data(m_resources);
        MissionTest::TearDown();
    }

    // Weapon slot 0 holds an item of these flags, its mesh first on the right item bone.
    resources::MetaMesh* give_item(uint64_t flags, uint64_t capabilities)
    {
        script::ItemText item;
        item.id = "itm_hung";
        item.flags = flags;
        item.capabilities = capabilities;
        item.weapon_length = 90;
        load_item_kinds({item});
        agent->items[0] = script::ItemSlot(0, 0u);
        agent->visual->place(resources::kSlotFirstWeapon, std::make_unique<resources::MetaMesh>(),
                             resources::VisualAttachment::bone, kRightItemBone);
        agent->take_visual_meshes();
        return agent->item_meshes[0];
    }

    std::unique_ptr<resources::ResourceManager> m_resources;
    resources::SkeletonAnimator* m_skeleton = nullptr;
    scene::Entity m_entity;
    Agent* agent = nullptr;
};

TEST_F(AgentItemMeshesTest, AWeaponHangsAtItsHoldFrameInHandAndAtItsCarryFrameOtherwise)
{
    struct Case {
        const char* name;
        uint64_t flags;
        int32_t hand;  // -1: carried
        int32_t bone;  // -1: the whole skeleton
    };
    const Case cases[] = {
        {"a sword in the weapon hand", script::kItemTypeOneHanded | kHeldInWeaponHand, 0, kRightItemBone},
        {"the sword put away", script::kItemTypeOneHanded | kHeldInWeaponHand, -1, kCarryBone},
        {"a shield on the forearm", script::kItemTypeShield, 1, kLeftForearmBone},
        {"an item made for the whole skeleton", script::kItemTypeOneHanded | kWholeSkeleton, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resources::MetaMesh* mesh = give_item(c.flags, kCarriedAtCode8);
        ASSERT_NE(mesh, nullptr);
        agent->wielded = {-1, -1};
        if (c.hand >= 0)
            agent->wielded[static_cast<size_t>(c.hand)] = 0;
        agent->attach_item_meshes();
        const script::ItemKind& kind = script::get_item_kind(0);
        const resources::VisualSlot& slot = agent->visual->slots[resources::kSlotFirstWeapon];
        EXPECT_NE(mesh->visibility_mask(), 0u) << "it shows";
        if (c.bone < 0) {
            EXPECT_EQ(slot.attachment, resources::VisualAttachment::whole_body);
            bool on_skeleton = false;
            for (const auto& whole : m_skeleton->whole_body_meshes())
                on_skeleton = on_skeleton || whole.get() == mesh;
            EXPECT_TRUE(on_skeleton);
            continue;
        }
        EXPECT_TRUE(m_skeleton->is_attached_to_bone(c.bone, mesh));
        EXPECT_EQ(slot.bone, c.bone);
        const core::Position expected = c.hand >= 0 ? kind.get_hold_frame() : kind.get_carry_frame().frame;
        EXPECT_EQ(mesh->local_frame.origin, expected.origin);
        EXPECT_EQ(mesh->local_frame.f, expected.f);
    }
}

// A sequence that takes the weapon into the left hand (a reload, for one):
// the weapon-hand item moves to the left hand, moved by the setting's
// offset, as the sequence starts, and back at its hold frame as it ends or
// when the upper body is asked for another action.
TEST_F(AgentItemMeshesTest, ALeftHandSequenceMovesTheWeaponThereAndBack)
{
    ActionTable actions;
    actions.actions.resize(2);
    auto sequences = std::make_shared<std::vector<ActionSequence>>(1);
    (*sequences)[0].flags = kSequenceLeftHand;
    actions.actions[kReloadAction].sequences = sequences;
    actions.actions[kReloadAction].sequence_count = 1;
    agent->actions = &actions;
    resources::MetaMesh* mesh = give_item(script::kItemTypeCrossbow | kHeldInWeaponHand, kCarriedAtCode8);
    ASSERT_NE(mesh, nullptr);
    agent->wielded = {0, -1};
    agent->attach_item_meshes();
    ASSERT_TRUE(m_skeleton->is_attached_to_bone(kRightItemBone, mesh));
    const script::ItemKind& kind = script::get_item_kind(0);
    const core::Vec3 offset = config::settings::battle.vStickItemToLeftHandOffset;

    ActionChannel& upper = agent->channels[kUpperChannel];
    upper.action = upper.requested = kReloadAction;
    upper.sequence = 0;
    resources::AnimChannel& animated = m_skeleton->channel(kUpperChannel);
    struct Step {
        const char* name;
        float progress;
        float last_step;
        int32_t requested;
        int32_t bone;
    };
    const Step steps[] = {
        {"the sequence starts", 0.1f, 0.1f, kReloadAction, kLeftHandBone},
        {"it plays on", 0.6f, 0.5f, kReloadAction, kLeftHandBone},
        {"it ends", 1.0f, 0.4f, kReloadAction, kRightItemBone},
        {"it starts again", 0.05f, 0.05f, kReloadAction, kLeftHandBone},
        {"another action is asked for", 0.3f, 0.25f, 0, kRightItemBone},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        animated.progress = step.progress;
        animated.last_step = step.last_step;
        upper.requested = step.requested;
        agent->move_weapon_between_hands(*m_skeleton);
        EXPECT_TRUE(m_skeleton->is_attached_to_bone(step.bone, mesh));
        core::Vec4 expected = kind.get_hold_frame().origin;
        if (step.bone == kLeftHandBone)
            expected = core::Vec4{expected.x + offset.x, expected.y + offset.y, expected.z + offset.z, expected.w};
        EXPECT_EQ(mesh->local_frame.origin, expected);
    }

    // Rebuilt mid-sequence, the figure keeps the weapon in the left hand.
    upper.requested = kReloadAction;
    animated.progress = 0.5f;
    agent->attach_item_meshes();
    EXPECT_TRUE(m_skeleton->is_attached_to_bone(kLeftHandBone, mesh));
    agent->actions = nullptr;
}

}  // namespace
}  // namespace zyn::mission
