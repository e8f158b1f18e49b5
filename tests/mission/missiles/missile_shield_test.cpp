// Missiles that meet an agent holding a shield, over the Sample module's
// human skeleton: an arrow sticks in the held shield's frame, pulled
// towards its middle; a stone falls off; nothing sticks without a shield.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "mission/missiles/missile.h"
#include "mission/mission_fixture.h"
#include "resources/animation/skeleton.h"
#include "resources/animation/skeleton_animator.h"
#include "resources/resource_manager.h"
#include "mission/sample_battle_resources.h"
#include "scene/entities/entity.h"
#include "scene/entities/skeleton_entity_animator.h"
#include "script/items/item_kind.h"

namespace zyn::mission {
namespace {

// Item kind numbers are positions in the list SetUp() passes to load_item_kinds(), so these values
// and the order of that list must change together.
constexpr int32_t kMissileShieldBow = 0;
constexpr int32_t kArrows = 1;
constexpr int32_t kShield = 2;
constexpr int32_t kStone = 3;

class MissileShieldTest : public MissionTest {
protected:
    void SetUp() override
    {
        MissionTest::SetUp();
        load_sample_battle_data(m_resources);
        // A failed ASSERT inside the loader returns only from the loader, so the failure is
        // checked here before m_resources is used below.
        if (HasFatalFailure())
            return;
        script::ItemText bow;
        bow.id = "itm_bow";
        bow.flags = script::kItemTypeBow;
        script::ItemText arrows;
        arrows.id = "itm_arrows";
        arrows.flags = script::kItemTypeArrows;
        arrows.max_ammo = 30;
        arrows.weapon_length = 90;
        script::ItemText shield;
        shield.id = "itm_shield";
        shield.flags = script::kItemTypeShield;
        shield.weapon_length = 50;
        shield.hit_points = 100;
        // The stone keeps the arrows' ammo count and length; its id, type and capabilities are
        // what differ.
        script::ItemText stone = arrows;
        stone.id = "itm_stone";
        stone.flags = script::kItemTypeThrown;
        stone.capabilities = 0x10000;
        load_item_kinds({bow, arrows, shield, stone});

        const resources::Skeleton* human = m_resources->find_skeleton(core::EngineString("skel_human"));
        ASSERT_NE(human, nullptr);
        auto animator = std::make_unique<resources::SkeletonAnimator>();
        animator->bind_skeleton(*human);
        animator->create_channels();
        animator->evaluate();
        m_entity.set_animator(std::make_unique<scene::SkeletonEntityAnimator>(std::move(animator)));
        m_entity.frame.set_identity();
        defender = &add_agent();
        defender->entity = &m_entity;
        defender->items[1] = script::ItemSlot(kShield);
        // wielded[1] holds an index into items, here the slot filled just above; -1 stands for an
        // empty hand, as the second test uses it.
        defender->wielded[1] = 1;
    }
    void TearDown() override
    {
        // SetUp() may stop before it adds the agent, hence the null check. The entity is a member
        // of this fixture, so the agent lets go of it before the mission is torn down.
        if (defender)
            defender->entity = nullptr;
        unload_sample_battle_data(m_resources);
        MissionTest::TearDown();
    }

    // A missile flying along +y, now at `at`.
    Missile& missile_at(int32_t launcher, int32_t ammunition, const core::Vec4& at)
    {
        Mission& m = the_mission();
        // The launch point lies 5 behind `at` on the line of flight. The position is then set by
        // hand, so a contact needs neither update_flight() nor a moving clock.
        const int32_t id = m.launch_missile(false, at - core::Vec4{0.0f, 5.0f, 0.0f, 0.0f},
                                            core::Vec4{0.0f, 1.0f, 0.0f, 0.0f}, script::ItemSlot(launcher, 0),
                                            script::ItemSlot(ammunition, 0), -1, 50.0f, 50.0f, -1);
        Missile& missile = m.get_missile(id);
        missile.position = at;
        return missile;
    }

    std::unique_ptr<resources::ResourceManager> m_resources;
    scene::Entity m_entity;
    Agent* defender = nullptr;
};

TEST_F(MissileShieldTest, AnArrowSticksInTheHeldShieldPulledTowardsItsMiddle)
{
    core::Position shield_bone;
    ASSERT_TRUE(find_agent_bone_frame(*defender, kMissileShieldBone, shield_bone));
    Missile& arrow = missile_at(kMissileShieldBow, kArrows, shield_bone.origin + core::Vec4{0.5f, 0.0f, 0.3f, 0.0f});
    arrow.stick_in_shield(defender->id());
    EXPECT_EQ(arrow.state, kMissileInShield);
    EXPECT_EQ(arrow.stuck_agent, defender->id());
    EXPECT_EQ(arrow.stuck_bone, kMissileShieldBone);
    // The tip lies near the shield's middle (0, 0.23, 0), however far off the arrow met it.
    const core::Vec4 tip = arrow.stuck_frame.origin + arrow.stuck_frame.f * arrow.get_length();
    const core::Vec4 from_middle = tip - core::Vec4{0.0f, 0.23f, 0.0f, 0.0f};
    // The limit adds up to 0.29. The hit was 0.58 from the bone's origin and the middle is 0.23
    // from it, so the two are at least 0.35 apart: an arrow left where it struck would fail.
    EXPECT_LT(std::sqrt(from_middle.dot3(from_middle)), 0.18f + 0.05f + 0.02f + 0.04f);
}

TEST_F(MissileShieldTest, NothingSticksInAShieldThatIsNotHeldOrToAStone)
{
    struct Case {
        const char* what;
        int32_t launcher;
        int32_t ammunition;
        bool holds_shield;
    };
    // Each case breaks one condition: the first empties the hand, the second keeps the shield held
    // but changes what flies. The stone is thrown, so it is launcher and ammunition at once.
    const Case cases[] = {
        {"an arrow at an agent without a shield", kMissileShieldBow, kArrows, false},
        {"a thrown stone at a shield", kStone, kStone, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The shield stays in items[1] in both cases; carrying it without wielding it must not
        // stop an arrow.
        defender->wielded[1] = c.holds_shield ? 1 : -1;
        Missile& missile = missile_at(c.launcher, c.ammunition, core::Vec4{0.0f, 0.0f, 1.0f, 0.0f});
        missile.stick_in_shield(defender->id());
        EXPECT_EQ(missile.state, kMissileEnded);
    }
}

}  // namespace
}  // namespace zyn::mission
