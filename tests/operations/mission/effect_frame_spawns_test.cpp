// What scripts spawn at the effect frame, through the real mission: scene
// props and loose items as mission objects, a troop's agent on the horse it
// chose, a riderless horse the module's agent-scale hook may resize, each
// announced from a server; the frame itself needs the campaign game.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "campaign/game.h"
#include "core/context/script_registers.h"
#include "core/files/text_file_reader.h"
#include "core/math/math_constants.h"
#include "mission/mission.h"
#include "mission/objects/mission_object.h"
#include "operations/mission_operation_fixture.h"
#include "script/interpreter/script.h"
#include "script/items/item_kind.h"
#include "script/records/scene_prop_kind.h"
#include "script/records/troop.h"
#include "script/triggers/trigger_context.h"

namespace zyn::operations {
namespace {

// The spawn tests place the effect frame through its operation, spawn something there and look up
// the id that the operation leaves in register 0. SetUp loads two items, one troop, one prop and a
// site, and the loading order fixes the ids named here. As a server the mission also reports its
// spawns to m_network, whose events show the number and order of announcements. The frame is part
// of the shared trigger context and the scale hook is a shared script, so TearDown resets both.
constexpr int32_t kHorse = 0;
constexpr int32_t kSword = 1;
constexpr int32_t kCrate = 0;
constexpr int32_t kRider = 0;
constexpr int32_t kRiderSkin = 2;
constexpr int32_t kHorseSize = 130;  // centimetres
constexpr int32_t kFrameRegister = 4;

class EffectFrameSpawnTest : public MissionOperationTest {
protected:
    void SetUp() override
    {
        MissionOperationTest::SetUp();
        script::ItemText horse;
        horse.id = "itm_horse";
        horse.flags = script::kItemTypeHorse;
        horse.hit_points = 90;
        // The item's length field doubles as a horse's size: 130 here becomes a scale of 1.3 when
        // the horse spawns without a hook.
        horse.weapon_length = kHorseSize;
        script::ItemText sword;
        sword.id = "itm_sword";
        sword.flags = script::kItemTypeOneHanded;
        load_item_kinds({horse, sword});
        // Each record count is taken after its table is loaded, so it matches the ids that now
        // exist.
        script::script_record_counts().item_kinds = script::item_kind_count();
        // A hero who keeps the equipment he was given, so that he rides the horse in his slot.
        script::TroopText rider;
        rider.id = "trp_rider";
        // The skin number sits in the low bits of the flags: the 2 put in here comes back as the
        // agent's skin.
        rider.flags = 0x10 | 0x1000 | kRiderSkin;
        load_troops(rider.text(), 1);
        script::get_troop(kRider).equipment[script::kEquipmentHorse] = script::ItemSlot(kHorse);
        script::script_record_counts().troops = script::troop_count();
        load_props("1\nspr_crate 0 0 none none 0\n");
        script::script_record_counts().scene_prop_kinds = script::scene_prop_kind_count();
        load_site(0, "none", "none", -50.0f, -50.0f, 50.0f, 50.0f);
        campaign::set_game(std::make_unique<campaign::Game>());
        load_scripts("0\n");
    }
    void TearDown() override
    {
        load_scripts("0\n");
        campaign::set_game(nullptr);
        script::trigger_context() = script::TriggerContext();
        MissionOperationTest::TearDown();
    }
    // The agent-scale hook stores its first four parameters in registers
    // 11..14 and answers `answer`.
    void bind_scale_hook(int64_t answer)
    {
        // The script is loaded by name with an empty body, and its block is then filled in
        // directly. It is the only script in the text, so its index is 0.
        load_scripts("1\nzyn_get_agent_scale 0\n0\n");
        script::get_script(0).block = test_support::make_block({
            {script::kOpStoreParameter, {test_support::reg(11), 1}},
            {script::kOpStoreParameter, {test_support::reg(12), 2}},
            {script::kOpStoreParameter, {test_support::reg(13), 3}},
            {script::kOpStoreParameter, {test_support::reg(14), 4}},
            {script::kOpSetTriggerResult, {answer}},
        });
    }
    // Sets the effect frame through its operation: facing +x at the point.
    void set_effect_frame(float x, float y)
    {
        core::Position& frame = pos(kFrameRegister);
        frame.set_identity();
        frame.f = core::Vec4{1.0f, 0.0f, 0.0f, 0.0f};
        // The side axis turns along with the forward axis, a quarter turn about z from identity;
        // otherwise both would point along x.
        frame.s = core::Vec4{0.0f, -1.0f, 0.0f, 0.0f};
        frame.origin = core::Vec4{x, y, 0.0f, 0.0f};
        ASSERT_TRUE(run(script::kOpSetEffectFrame, {kFrameRegister}));
    }
    static mission::Agent& agent(int64_t id) { return the_mission().get_agent(static_cast<int32_t>(id)); }
    static mission::MissionObject& object(int64_t id)
    {
        return the_mission().get_mission_object(static_cast<int32_t>(id));
    }
    // The ids of the agents a server announced, in order.
    std::vector<int32_t> announced_agents() const
    {
        std::vector<int32_t> ids;
        for (const mission::MissionEvent& event : m_network.events)
            if (event.kind == mission::MissionEventKind::agent_spawned)
                ids.push_back(event.agent);
        return ids;
    }
};

TEST_F(EffectFrameSpawnTest, PropsAndItemsLieWhereTheEffectFrameStands)
{
    struct Case {
        const char* what;
        uint32_t opcode;
        std::vector<int64_t> operands;
        int32_t type;
        int32_t kind;
        uint32_t value;  // an item's slot word
        bool timed;
    };
    // The expected values follow from the operands: modifier 3 goes in the top byte of the slot
    // word, 3 << 24 or 0x3000000, and 30 as the last operand makes the item timed. Modifier 43
    // gives the word 0, the same as no modifier, and neither 0 nor -5 makes the item timed.
    const Case cases[] = {
        {"a scene prop", script::kOpSpawnSceneProp, {kCrate, 0}, mission::kObjectAddedProp, kCrate, 0, false},
        {"an item with a modifier that prunes",
         script::kOpSpawnItem,
         {kSword, 3, 30},
         mission::kObjectDroppedItem,
         kSword,
         3u << 24,
         true},
        {"an item that stays", script::kOpSpawnItem, {kSword, 0, 0}, mission::kObjectDroppedItem, kSword, 0, false},
        {"a modifier past the table is left out",
         script::kOpSpawnItem,
         {kSword, 43, -5},
         mission::kObjectDroppedItem,
         kSword,
         0,
         false},
    };
    set_server();
    float x = 3.0f;
    for (const Case& c : cases) {
        // The frame moves 5 along x for each case, from 3 to 18, so an object that took the frame
        // of an earlier case would fail the position check.
        set_effect_frame(x, 4.0f);
        m_network.events.clear();
        // -7 is no object's id, so the liveness check passes only if the operation wrote register
        // 0.
        reg(0) = -7;
        ASSERT_TRUE(run_block({{c.opcode, c.operands}})) << c.what;
        ASSERT_TRUE(the_mission().is_live_mission_object(static_cast<int32_t>(reg(0)))) << c.what;
        const mission::MissionObject& spawned = object(reg(0));
        EXPECT_EQ(spawned.type, c.type) << c.what;
        EXPECT_EQ(spawned.kind, c.kind) << c.what;
        EXPECT_EQ(static_cast<uint32_t>(spawned.value), c.value) << c.what;
        EXPECT_EQ(spawned.timed, c.timed) << c.what;
        EXPECT_FLOAT_EQ(spawned.current_frame.origin.x, x) << c.what;
        EXPECT_FLOAT_EQ(spawned.current_frame.origin.y, 4.0f) << c.what;
        ASSERT_EQ(m_network.events.size(), 1u) << c.what;
        EXPECT_EQ(m_network.events[0].kind, mission::MissionEventKind::object_spawned) << c.what;
        EXPECT_EQ(m_network.events[0].object, reg(0)) << c.what;
        x += 5.0f;
    }
}

TEST_F(EffectFrameSpawnTest, ATroopSpawnsAtTheEffectFrameOnTheHorseItChose)
{
    set_server();
    set_effect_frame(6.0f, -2.0f);
    ASSERT_TRUE(run(script::kOpSpawnTroop, {kRider}));
    mission::Mission& m = the_mission();
    ASSERT_TRUE(m.is_live_agent(static_cast<int32_t>(reg(0))));
    const mission::Agent& rider = agent(reg(0));
    EXPECT_EQ(rider.troop, kRider);
    EXPECT_EQ(rider.skin, kRiderSkin);
    EXPECT_NEAR(rider.position.x, 6.0f, 0.1f) << "stood on the ground near the frame";
    EXPECT_NEAR(rider.position.y, -2.0f, 0.1f);
    EXPECT_NEAR(rider.facing_yaw, -core::kHalfPi, 1e-5f) << "facing the frame's forward axis, +x";
    ASSERT_TRUE(m.is_live_agent(rider.mount));
    // The link holds in both directions: the rider names its mount and the mount names its rider.
    EXPECT_EQ(agent(rider.mount).rider, rider.id());
    EXPECT_EQ(announced_agents(), (std::vector<int32_t>{rider.id(), rider.mount})) << "the rider before its horse";
}

TEST_F(EffectFrameSpawnTest, AScriptsHorseIsScaledByItsSizeAndByTheModulesHook)
{
    set_server();
    set_effect_frame(1.0f, 1.0f);
    ASSERT_TRUE(run(script::kOpSpawnHorse, {kHorse, 5}));
    mission::Mission& m = the_mission();
    ASSERT_TRUE(m.is_live_agent(static_cast<int32_t>(reg(0))));
    const mission::Agent& plain = agent(reg(0));
    EXPECT_EQ(plain.kind, mission::kAgentHorse);
    EXPECT_EQ(plain.rider, -1);
    EXPECT_EQ(plain.horse_item.get_modifier(), 5);
    EXPECT_FLOAT_EQ(plain.scale, kHorseSize / 100.0f) << "no hook: the item's size";
    EXPECT_EQ(announced_agents(), (std::vector<int32_t>{plain.id()}));

    // The hook is bound only after the first horse, so that one shows the item's own size and the
    // next one the hook's answer: 85 becomes 0.85, which replaces the 1.3 and is not multiplied
    // with it.
    bind_scale_hook(85);
    ASSERT_TRUE(run(script::kOpSpawnHorse, {kHorse, 43}));
    const mission::Agent& scaled = agent(reg(0));
    EXPECT_EQ(scaled.horse_item.get_modifier(), 0) << "a modifier past the table is left out";
    EXPECT_FLOAT_EQ(scaled.scale, 0.85f);
    // The hook hears the modifier after the range check: 43 was passed and 0 arrives. The first
    // and last values are -1 because this horse comes with neither a troop nor a player.
    EXPECT_EQ((std::vector<int64_t>{reg(11), reg(12), reg(13), reg(14)}), (std::vector<int64_t>{-1, kHorse, 0, -1}))
        << "the hook hears the troop, the horse item and its modifier, and the network player";
}

TEST_F(EffectFrameSpawnTest, BadIdsSpawnNothingAndLeaveNoAgentInRegisterZero)
{
    // These two go through the fixture's shared refusal check; the agent spawns below have their
    // own loop, because they overwrite register 0 with -1.
    for (const RefusedCase& c : {
             RefusedCase{script::kOpSpawnSceneProp, {5, 0}, "Invalid Scene_prop ID: 5"},
             RefusedCase{script::kOpSpawnItem, {9, 0, 0}, "Invalid Item Kind ID: 9"},
         })
        expect_refused(c);
    struct Case {
        uint32_t opcode;
        std::vector<int64_t> operands;
        std::string error;
    };
    const Case cases[] = {
        {script::kOpSpawnTroop, {3}, "Invalid Troop ID: 3"},
        {script::kOpSpawnHorse, {-1, 0}, "Invalid Item Kind ID: -1"},
    };
    for (const Case& c : cases) {
        clear_log();
        // A known value goes in first, so the -1 found afterwards must have been written by the
        // operation.
        reg(0) = kUntouched;
        ASSERT_TRUE(run_block({{c.opcode, c.operands}})) << c.error;
        EXPECT_TRUE(logged("SCRIPT ERROR: " + c.error)) << c.error;
        EXPECT_EQ(reg(0), -1) << c.error;
    }
    const mission::Mission& m = the_mission();
    // In an empty pool the first live index is not below the count in use, so a walk over the
    // agents would end at once.
    EXPECT_GE(m.agent_pool.first_live_index(), m.agent_pool.count_in_use()) << "no agent spawned";
}

TEST_F(EffectFrameSpawnTest, WithoutTheGameTheEffectFrameStays)
{
    set_effect_frame(2.0f, 2.0f);
    campaign::set_game(nullptr);
    // The register moves to 9, 9 but the frame keeps the x of 2 from the call made while there was
    // a game. The operation still returns true.
    pos(kFrameRegister).origin = core::Vec4{9.0f, 9.0f, 0.0f, 0.0f};
    ASSERT_TRUE(run(script::kOpSetEffectFrame, {kFrameRegister}));
    EXPECT_FLOAT_EQ(script::trigger_context().current_position.origin.x, 2.0f);
}

}  // namespace
}  // namespace zyn::operations
