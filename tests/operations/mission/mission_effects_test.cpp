// What scripts make at the effect frame and for the mission's template
// groups, through the real executor: lights placed at the effect frame in
// the mission's scene or hung on the trigger's entity, particle bursts, a
// loose item with one use taken, an agent's ammunition left, the leave
// block, and the working equipment of a template's groups with its limit
// of ten item kinds.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "campaign/game.h"
#include "core/files/text_file_reader.h"
#include "core/math/light.h"
#include "mission/agent/agent.h"
#include "mission/mission.h"
#include "mission/objects/mission_object.h"
#include "operations/mission_operation_fixture.h"
#include "scene/scene.h"
#include "script/interpreter/opcodes.h"
#include "script/items/item_kind.h"
#include "script/records/mission_template.h"
#include "script/triggers/trigger_context.h"

namespace zyn::operations {
namespace {

constexpr int32_t kEffectsTemplate = 0;
constexpr int32_t kEffectsFrameRegister = 8;

class MissionEffectsTest : public MissionOperationTest {
protected:
    void SetUp() override
    {
        MissionOperationTest::SetUp();
        campaign::set_game(std::make_unique<campaign::Game>());
        script::clear_mission_templates();
        core::TextFileReader templates;
        ASSERT_TRUE(templates.open(
            m_home
                .write_file("mission_templates.txt", "1\nmt_siege Siege 0 0 Siege\n2\n0 0 3 0 20 1 7\n1 0 0 0 5 0\n0\n")
                .c_str()));
        script::read_mission_templates(templates);
        script::script_record_counts().mission_templates = script::mission_template_count();
        script::ItemText arrows;
        arrows.id = "itm_arrows";
        arrows.max_ammo = 30;
        load_item_kinds({arrows});
        script::script_record_counts().item_kinds = script::item_kind_count();
        load_site(0, "none", "none", -50.0f, -50.0f, 50.0f, 50.0f);
    }
    void TearDown() override
    {
        script::clear_mission_templates();
        script::trigger_context() = script::TriggerContext();
        campaign::set_game(nullptr);
        the_mission().clear();
        MissionOperationTest::TearDown();
    }
    static script::MissionTemplateGroup& group(int32_t i)
    {
        return script::get_mission_template(kEffectsTemplate).groups[static_cast<size_t>(i)];
    }
};

TEST_F(MissionEffectsTest, ATemplateGroupsWorkingEquipmentChangesAndHoldsAtMostTenItems)
{
    ASSERT_TRUE(run(script::kOpSetGroupEquipmentFlags, {kEffectsTemplate, 1, 0x21}));
    EXPECT_EQ(group(1).equipment_flags, 0x21u);
    ASSERT_TRUE(run(script::kOpSetGroupEquipmentFlags, {kEffectsTemplate, 2, 0x21}));  // no group 2
    ASSERT_TRUE(run(script::kOpClearGroupOverrides, {kEffectsTemplate, 0}));
    EXPECT_EQ(group(0).override_count, 0);
    for (int32_t item = 0; item < 12; ++item)
        ASSERT_TRUE(run(script::kOpAddGroupOverride, {kEffectsTemplate, 0, 100 + item}));
    EXPECT_EQ(group(0).override_count, 10);
    EXPECT_EQ(group(0).overrides[9], 109);
    // The next mission's template brings back what was loaded.
    ASSERT_TRUE(run(script::kOpSetNextMissionTemplate, {kEffectsTemplate}));
    EXPECT_EQ(group(0).override_count, 1);
    EXPECT_EQ(group(0).overrides[0], 7);
    EXPECT_EQ(group(1).equipment_flags, 0u);
    expect_refused({script::kOpAddGroupOverride, {4, 0, 1}, "Invalid Mission Template ID: 4"});
}

TEST_F(MissionEffectsTest, ALightWithoutATargetStandsAtTheEffectFrameInTheScene)
{
    pos(kEffectsFrameRegister).set_identity();
    pos(kEffectsFrameRegister).origin = core::Vec4{10.0f, 20.0f, 0.0f, 1.0f};
    ASSERT_TRUE(run_block({
        {script::kOpSetLightColor, {100, 50, 0}},
        {script::kOpSetEffectOffset, {0, 0, 200}},
        {script::kOpSetEffectFrame, {kEffectsFrameRegister}},
        {script::kOpAttachLight, {30, 250, 0}},
        {script::kOpAttachLight, {-1, 250, 0}},  // a negative flicker makes none
    }));
    const scene::Scene& s = *the_mission().scene;
    ASSERT_EQ(s.lights.size(), 1u);
    const core::Light& light = *s.lights[0];
    EXPECT_FLOAT_EQ(light.position.x, 10.0f);
    EXPECT_FLOAT_EQ(light.position.z, 2.0f);
    EXPECT_FLOAT_EQ(light.radius, 15.0f);  // 10 x (1 + 0.5 + 0)
    EXPECT_FLOAT_EQ(light.flicker_magnitude, 0.3f);
    EXPECT_FLOAT_EQ(light.flicker_speed, 2.5f);
    EXPECT_FLOAT_EQ(light.color.g, 0.5f);
}

TEST_F(MissionEffectsTest, AnItemSpawnedWithItsAmountHasOneUseTakenAndAnAgentsAmmunitionIsRead)
{
    pos(kEffectsFrameRegister).set_identity();
    ASSERT_TRUE(run_block({
        {script::kOpSetEffectFrame, {kEffectsFrameRegister}},
        {script::kOpSpawnItemWithAmount, {0, 50, 0}},  // modifier 50 is none
    }));
    const int32_t object = static_cast<int32_t>(reg(0));
    ASSERT_GE(object, 0);
    const mission::MissionObject& item = the_mission().get_mission_object(object);
    EXPECT_EQ(item.value & 0xFF, 1);
    EXPECT_EQ(item.value >> 24, 0);

    mission::Agent& archer = add_agent(mission::kAgentHuman, 0);
    archer.items[2] = script::ItemSlot(0, 12);  // 12 of 30 used
    const std::vector<std::pair<int64_t, int64_t>> cases = {{2, 18}, {10, kUntouched}, {-1, kUntouched}};
    for (const auto& [slot, expected] : cases) {
        reg(0) = kUntouched;
        ASSERT_TRUE(run(script::kOpStoreAgentSlotAmmo, {test_support::reg(0), archer.index, slot}));
        EXPECT_EQ(reg(0), expected) << slot;
    }
}

TEST_F(MissionEffectsTest, TalkIsAllowedOrForbiddenUntilTheMissionIsReset)
{
    mission::Mission& m = the_mission();
    ASSERT_TRUE(run(script::kOpAllowTalk, {}));
    EXPECT_TRUE(m.talk_enabled);
    EXPECT_FALSE(m.talk_disabled);
    ASSERT_TRUE(run(script::kOpForbidTalk, {}));
    EXPECT_FALSE(m.talk_enabled);
    EXPECT_TRUE(m.talk_disabled);
    m.clear();
    EXPECT_FALSE(m.talk_enabled);
    EXPECT_FALSE(m.talk_disabled);
}

TEST_F(MissionEffectsTest, TheLeaveBlockIsTheMissionsHoldValue)
{
    ASSERT_TRUE(run(script::kOpSetLeaveBlock, {3}));
    EXPECT_EQ(the_mission().script_hold_value, 3);
}

}  // namespace
}  // namespace zyn::operations
