// What scripts make at the effect frame and for the mission's template
// groups, through the real executor: lights placed at the effect frame in
// the mission's scene or hung on the trigger's entity, particle bursts, a
// loose item with one use taken, an agent's ammunition left, the leave
// block, the working equipment of a template's groups with its limit of ten
// item kinds, whether the groups have spawned, the agent talked to once the
// mission ends, and the burst a server tells its players of.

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
#include "resources/meshes/mesh.h"
#include "scene/sites/site.h"
#include "script/items/item_kind.h"
#include "script/records/particle_system_kind.h"
#include "script/records/mission_template.h"
#include "script/triggers/trigger_context.h"

namespace zyn::operations {
namespace {

// Runs single script statements or short blocks through the real executor and then reads the
// mission, scene, template table or network events directly to see what changed. SetUp loads one
// template with two groups, one item kind and one site, and the tests alter these global tables in
// place. The effect tests fill a position register first, because the statements name their frame
// by register number. A statement that returns true has not necessarily done anything: several
// tests pass an operand out of range and check that nothing was written.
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
        // One template with two groups. The first group's line ends in one override, item 7, and
        // the second has none, which is what the first test expects to get back after a reload.
        ASSERT_TRUE(templates.open(
            m_home
                .write_file("mission_templates.txt", "1\nmt_siege Siege 0 0 Siege\n2\n0 0 3 0 20 1 7\n1 0 0 0 5 0\n0\n")
                .c_str()));
        script::read_mission_templates(templates);
        // Ids are checked against these counts, so each count is set after its table is loaded;
        // with one template, id 4 is refused.
        script::script_record_counts().mission_templates = script::mission_template_count();
        script::ItemText arrows;
        arrows.id = "itm_arrows";
        // The ammunition test subtracts the used amount from this 30.
        arrows.max_ammo = 30;
        load_item_kinds({arrows});
        script::script_record_counts().item_kinds = script::item_kind_count();
        load_site(0, "none", "none", -50.0f, -50.0f, 50.0f, 50.0f);
    }
    void TearDown() override
    {
        // These tables and the trigger context are global, so they are emptied here to keep one
        // test's templates or effect settings from reaching the next. The base fixture goes last,
        // the reverse of SetUp.
        script::clear_mission_templates();
        script::trigger_context() = script::TriggerContext();
        campaign::set_game(nullptr);
        the_mission().clear();
        MissionOperationTest::TearDown();
    }
    // Gives the live group, not a copy, so tests can also write through it. The index is not
    // checked, and only 0 and 1 exist.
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
    // Removes the loaded item 7, so the ten places counted below all start free.
    ASSERT_TRUE(run(script::kOpClearGroupOverrides, {kEffectsTemplate, 0}));
    EXPECT_EQ(group(0).override_count, 0);
    // Offers items 100 to 111. The first ten fill the places, and 110 and 111 are dropped although
    // their statements still return true.
    for (int32_t item = 0; item < 12; ++item)
        ASSERT_TRUE(run(script::kOpAddGroupOverride, {kEffectsTemplate, 0, 100 + item}));
    EXPECT_EQ(group(0).override_count, 10);
    // The last place holds 100 + 9 = 109, so the surplus items did not overwrite it.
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
    // With no rotation in the frame, the offset along z stays along z in the scene.
    pos(kEffectsFrameRegister).set_identity();
    pos(kEffectsFrameRegister).origin = core::Vec4{10.0f, 20.0f, 0.0f, 1.0f};
    // The colour, offset and frame set by the first three statements are what the attach
    // statements use, so all five run in one block.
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
    // Offsets are in hundredths: 0 + 200 / 100 = 2.
    EXPECT_FLOAT_EQ(light.position.z, 2.0f);
    EXPECT_FLOAT_EQ(light.radius, 15.0f);  // 10 x (1 + 0.5 + 0)
    // Flicker operands are hundredths too: 30 gives 0.3 and 250 gives 2.5.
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
    // The spawn leaves the new object's number in register 0. It is checked for a negative value
    // before it is used to look up the object.
    const int32_t object = static_cast<int32_t>(reg(0));
    ASSERT_GE(object, 0);
    const mission::MissionObject& item = the_mission().get_mission_object(object);
    // The item's value is packed: the low byte counts the uses taken and the top byte holds the
    // modifier, here none.
    EXPECT_EQ(item.value & 0xFF, 1);
    EXPECT_EQ(item.value >> 24, 0);

    mission::Agent& archer = add_agent(mission::kAgentHuman, 0);
    archer.items[2] = script::ItemSlot(0, 12);  // 12 of 30 used
    // Slot 2 has 30 - 12 = 18 left. Slots 10 and -1 are outside the agent's slots, so the register
    // must keep its marker while the statement still succeeds.
    const std::vector<std::pair<int64_t, int64_t>> cases = {{2, 18}, {10, kUntouched}, {-1, kUntouched}};
    for (const auto& [slot, expected] : cases) {
        reg(0) = kUntouched;
        ASSERT_TRUE(run(script::kOpStoreAgentSlotAmmo, {test_support::reg(0), archer.index, slot}));
        EXPECT_EQ(reg(0), expected) << slot;
    }
}

TEST_F(MissionEffectsTest, TalkIsAllowedOrForbiddenUntilTheMissionIsReset)
{
    // Two separate flags make three states: allowed, forbidden, and neither after a reset. Each
    // operation sets its own flag and clears the other.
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

TEST_F(MissionEffectsTest, TheConversationAtTheEndIsWithTheLastLiveAgentOfTheTroop)
{
    // Troop ids 0 to 3 become valid, which makes 4 the first one refused.
    script::script_record_counts().troops = 4;
    mission::Mission& m = the_mission();
    // Agents in the pool's order: the last live one of troop 1 is agent 3.
    const auto troop_agent = [&m](int32_t id, int32_t troop, bool alive) {
        // Fixed places in the pool make the search order known. The lambda returns void because
        // ASSERT_TRUE needs that.
        ASSERT_TRUE(m.agent_pool.allocate_at(id));
        mission::Agent& agent = m.get_agent(id);
        agent.reset();
        agent.troop = troop;
        agent.status = alive ? mission::kAgentAlive : mission::kAgentKilled;
    };
    // Agent 2 is of another troop and agent 4 is dead, so a search that ignored either the troop
    // or the status would not end at 3.
    troop_agent(1, 1, true);
    troop_agent(2, 2, true);
    troop_agent(3, 1, true);
    troop_agent(4, 1, false);
    constexpr int32_t last_live = 3;
    struct Case {
        int32_t troop;
        int32_t chosen;
    };
    for (const Case c : {Case{1, last_live}, Case{3, -1}}) {
        // The marker shows that -1 for troop 3, which has no agents, was really written.
        m.conversation_end_agent = kUntouched;
        ASSERT_TRUE(run(script::kOpSetConversationEndTroop, {c.troop}));
        EXPECT_EQ(m.conversation_end_agent, c.chosen) << c.troop;
    }
    // A refused troop must leave the earlier choice standing.
    m.conversation_end_agent = last_live;
    expect_refused({script::kOpSetConversationEndTroop, {4}, "Invalid Troop ID: 4"});
    EXPECT_EQ(m.conversation_end_agent, last_live);
    m.clear();
    EXPECT_EQ(m.conversation_end_agent, -1) << "a mission reset forgets it";
}

// The template's first group takes the site's visitors of entry 0 (flag
// 0x10); the second spawns five troops.
TEST_F(MissionEffectsTest, TheGroupsHaveSpawnedOnceEachHasWhatItSpawnsFrom)
{
    script::script_record_counts().scenes = 1;
    script::script_record_counts().mission_templates = 1;
    mission::Mission& m = the_mission();
    m.template_no = kEffectsTemplate;
    group(0).spawn_flags = 0x10;
    group(0).troop_count = 0;
    scene::Site& site = m.get_site();
    struct Case {
        const char* what;
        bool visitors;
        int32_t spawned;
        bool expected;
    };
    // The second and third cases each take away one group's condition, so one unready group is
    // enough for a false answer.
    const Case cases[] = {
        {"visitors listed, troops spawned", true, 5, true},
        {"no visitors at the group's entry", false, 5, false},
        {"the second group has spawned none", true, 0, false},
    };
    for (const Case& c : cases) {
        site.entry_slots[0].values = c.visitors ? std::vector<int32_t>{3} : std::vector<int32_t>{};
        group(1).spawned_count = c.spawned;
        // Here the statement's own result is the answer, so false is a valid outcome and not a
        // failed run.
        EXPECT_EQ(run(script::kOpMissionGroupsAreSpawned, {}), c.expected) << c.what;
    }
    site.entry_slots[0].values.clear();
    // The statement takes no operands; the id it refuses comes from the mission itself.
    m.template_no = 3;
    expect_refused({script::kOpMissionGroupsAreSpawned, {}, "Invalid Mission Template ID: 3"});
    m.template_no = kEffectsTemplate;
}

// A server shows the burst and tells the players within half the count
// plus 20 of it; a single player's game tells nobody.
TEST_F(MissionEffectsTest, AServersParticleBurstReachesThePlayersNearIt)
{
    resources::Mesh particle;
    script::ParticleSystemKind kind;
    kind.id = "psys_dust";
    kind.mesh = &particle;
    // The new kind points at a mesh local to this test, so the table is copied here and put back
    // at the end, before the mesh goes away.
    const std::vector<script::ParticleSystemKind> saved = script::particle_system_kinds();
    const int32_t dust = script::add_particle_system_kind(kind);
    script::script_record_counts().particle_system_kinds = static_cast<int32_t>(script::particle_system_kinds().size());
    pos(kEffectsFrameRegister) = frame_at(4.0f, 5.0f, 1.0f);

    ASSERT_TRUE(run(script::kOpBurstParticles, {dust, kEffectsFrameRegister, 0}));
    EXPECT_TRUE(m_network.events.empty()) << "single player";
    // The baseline for the count at the end of the test.
    const int32_t shown = the_mission().scene->live_particle_system_count();
    EXPECT_GE(shown, 1);

    set_server();
    struct Case {
        int32_t count;
        int32_t strength;
        float radius;
    };
    // A count of 0 is told as strength 100, giving 100 / 2 + 20 = 70. For 31 the half is a whole
    // number, 15, so the radius is 35 and not 35.5.
    for (const Case c : {Case{0, 100, 70.0f}, Case{31, 31, 35.0f}}) {
        m_network.events.clear();
        ASSERT_TRUE(run(script::kOpBurstParticles, {dust, kEffectsFrameRegister, c.count}));
        ASSERT_EQ(m_network.events.size(), 1u) << c.count;
        const mission::MissionEvent& told = m_network.events[0];
        EXPECT_EQ(told.kind, mission::MissionEventKind::particle_burst);
        EXPECT_EQ(told.value, dust);
        EXPECT_FLOAT_EQ(told.strength, static_cast<float>(c.strength));
        EXPECT_FLOAT_EQ(told.radius, c.radius);
        EXPECT_FLOAT_EQ(told.frame.origin.y, 5.0f);
    }
    m_network.events.clear();
    ASSERT_TRUE(run(script::kOpBurstLocalParticles, {dust, kEffectsFrameRegister, 0}));
    EXPECT_TRUE(m_network.events.empty()) << "the local form tells nobody";
    // Two bursts in the loop and the local one make three more, so the server also shows the
    // bursts it tells of.
    EXPECT_EQ(the_mission().scene->live_particle_system_count(), shown + 3);
    script::particle_system_kinds() = saved;
}

}  // namespace
}  // namespace zyn::operations
