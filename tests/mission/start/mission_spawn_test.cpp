// Spawning one agent: health from the troop or the horse item, the
// player's agent, the rider and its horse, the arrival messages, the
// template's spawn event and the scale the module may give an agent.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/context/script_registers.h"
#include "core/files/text_file_reader.h"
#include "core/log/log.h"
#include "mission/mission.h"
#include "mission/mission_fixture.h"
#include "script/interpreter/script.h"
#include "script/items/item_kind.h"
#include "script/records/mission_template.h"
#include "script/records/troop.h"
#include "script/triggers/trigger_context.h"
#include "support/test_statements.h"

namespace zyn::mission {
namespace {

// Troop numbers are positions in the text that SetUp loads, hero first, so these two must follow
// that order. kHorse is likewise the index of the one item kind loaded there.
constexpr int32_t kHero = 0;
constexpr int32_t kMissionSpawnSoldier = 1;
constexpr int32_t kHorse = 0;

// The hook is a free function with no state of its own, so the messages go to a global. It
// outlives each test, which is why SetUp empties it.
std::vector<std::string> g_messages;
void record_message(const core::EngineString& text, uint32_t) { g_messages.emplace_back(text.c_str()); }

class MissionSpawnTest : public MissionTest {
protected:
    void SetUp() override
    {
        MissionTest::SetUp();
        script::ItemText horse;
        horse.id = "itm_horse";
        horse.flags = script::kItemTypeHorse;
        horse.hit_points = 90;
        horse.body_armor = 12;
        load_item_kinds({horse});
        script::TroopText hero;
        hero.id = "trp_hero";
        hero.flags = 0x10;
        // Maximum health is expected to be the first attribute plus 35: 15 + 35 = 50 for the hero
        // and 10 + 35 = 45 for the soldier.
        hero.attributes[0] = 15;
        script::TroopText soldier;
        soldier.id = "trp_soldier";
        soldier.attributes[0] = 10;
        soldier.inventory = {{kHorse, 0}};
        // The count must match the number of troop records joined in the text, and their order
        // gives kHero and kMissionSpawnSoldier their numbers.
        load_troops(hero.text() + soldier.text(), 2);
        g_messages.clear();
        core::set_screen_message_hook(&record_message);
    }
    void TearDown() override
    {
        // Unhooked before the base teardown, so nothing that runs there can still add to
        // g_messages.
        core::set_screen_message_hook(nullptr);
        MissionTest::TearDown();
    }

    // Builds a request at the identity frame whose command group equals its team. Fields not set
    // here keep their SpawnRequest defaults, and a test changes what it needs, such as the origin
    // or the entry, before spawning.
    static SpawnRequest request_for(int32_t troop, int32_t team)
    {
        SpawnRequest request;
        request.frame.set_identity();
        request.troop = troop;
        request.team = team;
        request.command_group = team;
        return request;
    }
};

TEST_F(MissionSpawnTest, AHeroKeepsItsWoundsAndASoldierComesWhole)
{
    Mission& m = the_mission();
    // 30 lies below the hero's maximum of 50, so the test can tell health taken from the troop
    // record from health filled up at spawning.
    script::get_troop(kHero).hit_points = 30.0f;
    script::ItemSlot horse;
    const Agent& hero = m.get_agent(m.spawn_agent(request_for(kHero, 0), horse));
    EXPECT_FLOAT_EQ(hero.health, 30.0f);
    EXPECT_FLOAT_EQ(hero.max_health, 15.0f + 35.0f);
    const Agent& soldier = m.get_agent(m.spawn_agent(request_for(kMissionSpawnSoldier, 1), horse));
    EXPECT_FLOAT_EQ(soldier.health, 10.0f + 35.0f);
    EXPECT_EQ(soldier.health_ceiling, 45);
    EXPECT_TRUE(soldier.is_alive());
    EXPECT_EQ(soldier.controller, kControllerAi);
}

TEST_F(MissionSpawnTest, ThePlayersTroopSpawnsThePlayersAgentAndTheLastOneTakesOver)
{
    Mission& m = the_mission();
    campaign().player_troop = kHero;
    script::ItemSlot horse;
    SpawnRequest request = request_for(kHero, 0);
    // An origin away from zero shows that the stored spawn position comes from the request and is
    // not just a cleared vector.
    request.frame.origin = core::Vec4{3.0f, 4.0f, 0.0f, 0.0f};
    const int32_t first = m.spawn_agent(request, horse);
    EXPECT_EQ(m.player_agent, first);
    EXPECT_TRUE(m.player_spawned);
    EXPECT_EQ(m.player_spawn_position, (core::Vec4{3.0f, 4.0f, 0.0f, 0.0f}));
    EXPECT_EQ(m.get_agent(first).controller, kControllerLocalPlayer);
    const int32_t second = m.spawn_agent(request, horse);
    EXPECT_EQ(m.player_agent, second);
}

TEST_F(MissionSpawnTest, ARiderSpawnsOnTheHorseItsTroopChose)
{
    Mission& m = the_mission();
    // A hero who keeps the equipment he was given rides the horse in his slot.
    script::get_troop(kHero).flags |= 0x1000;
    script::get_troop(kHero).equipment[script::kEquipmentHorse] = script::ItemSlot(kHorse);
    // The call returns the rider's id, not the horse's; the horse is reached through the rider's
    // mount.
    const int32_t rider = m.spawn_agent_with_horse(request_for(kHero, 1));
    ASSERT_TRUE(m.is_live_agent(rider));
    const Agent& man = m.get_agent(rider);
    ASSERT_TRUE(m.is_live_agent(man.mount));
    const Agent& horse = m.get_agent(man.mount);
    EXPECT_EQ(horse.kind, kAgentHorse);
    EXPECT_EQ(horse.rider, rider);
    // The horse belongs to no team even though its rider was requested for team 1.
    EXPECT_EQ(horse.team, -1);
    // A horse's health comes from the item's hit points, not from the attribute plus 35 used for
    // troops.
    EXPECT_FLOAT_EQ(horse.health, 90.0f);
    // All three ratings start from the item's single body armour value of 12.
    EXPECT_EQ(horse.horse_ratings, (std::array<uint32_t, 3>{12, 12, 12}));
}

TEST_F(MissionSpawnTest, OnlyTheFirstArrivalAfterTheAnnouncementIsShown)
{
    Mission& m = the_mission();
    m.reset();  // teams 0 and 1 hostile
    campaign().player_troop = kHero;
    script::ItemSlot horse;
    (void)m.spawn_agent(request_for(kHero, 0), horse);
    // Both flags are raised after the player has spawned, so his own arrival cannot use up the
    // friendly announcement. Each flag then serves one message: the first soldier of a side clears
    // it and the second arrives silently, so four spawns leave two messages.
    m.announce_enemy_arrivals = true;
    m.announce_friendly_arrivals = true;
    (void)m.spawn_agent(request_for(kMissionSpawnSoldier, 1), horse);
    (void)m.spawn_agent(request_for(kMissionSpawnSoldier, 1), horse);
    (void)m.spawn_agent(request_for(kMissionSpawnSoldier, 0), horse);
    (void)m.spawn_agent(request_for(kMissionSpawnSoldier, 0), horse);
    ASSERT_EQ(g_messages.size(), 2u);
    EXPECT_NE(g_messages[0].find("ui_new_enemies_have_arrived"), std::string::npos);
    EXPECT_NE(g_messages[1].find("ui_reinforcements_have_arrived"), std::string::npos);
    EXPECT_FALSE(m.announce_enemy_arrivals);
    EXPECT_FALSE(m.announce_friendly_arrivals);
}

// Records, for every statement the template's spawn event runs, the
// script's current agent and the event's two parameters.
class SpawnEventRecorder final : public script::OperationExecutor {
public:
    struct Seen {
        int32_t current_agent;
        int64_t agent_param;
        int64_t entry_param;
        bool operator==(const Seen&) const = default;
    };
    // Stands in for the script machine's operations and reads the global registers while the event
    // is still running. Statements run under other trigger codes are not recorded, and every
    // statement succeeds.
    script::OperationResult run_operation(const script::Statement&, int64_t*, int32_t trigger_code, bool) override
    {
        if (trigger_code == kSpawnEventCode) {
            const core::ScriptRegisters& registers = core::script_registers();
            seen.push_back(
                {script::trigger_context().current_agent, registers.trigger_params[0], registers.trigger_params[1]});
        }
        return script::OperationResult::kTrue;
    }
    // Must equal the event code written in the template text of SpawnScriptsTest, or nothing is
    // recorded.
    static constexpr int32_t kSpawnEventCode = -25;
    std::vector<Seen> seen;
};

// A template whose spawn event (-25) runs one statement, and a module script
// bound to the agent-scale hook whose block the test gives.
class SpawnScriptsTest : public MissionSpawnTest {
protected:
    void SetUp() override
    {
        MissionSpawnTest::SetUp();
        core::TextFileReader templates;
        // One template with no groups and one event, whose first block is empty and whose second
        // holds a single statement. One statement means one record for each agent's event.
        open_text(templates, "1\nmt_battle Battle 0 0 Battle\n0\n1\n-25 0 0\n" + script::block_text({}) +
                                 script::block_text({{script::kTestSucceed, {}}}));
        script::read_mission_templates(templates);
        the_mission().template_no = 0;
        // The hook begins with an empty block and so gives no answer until hook_answers replaces
        // it.
        load_scripts("1\nzyn_get_agent_scale 0\n0\n");
    }
    void TearDown() override
    {
        // A test may have installed a recorder that lived in its own body and is gone by now, so
        // the fixture's executor goes back first.
        script::set_operation_executor(&m_executor);
        load_scripts("0\n");
        script::clear_mission_templates();
        // The spawn event test sets the current agent by hand, and this keeps that value from
        // reaching later tests.
        script::trigger_context() = script::TriggerContext();
        MissionSpawnTest::TearDown();
    }
    // The hook answers `answer` as its trigger result.
    static void hook_answers(int64_t answer)
    {
        // Script 0 is the one loaded in SetUp. Its block is replaced in place, so the answer holds
        // for later spawns until the next call.
        script::get_script(0).block = test_support::make_block({{script::kTestSetResult, {answer}}});
    }
    // Spawns a horse without a rider: the request names a horse item and no troop. The length is
    // written to the shared item kind first, because the scale is taken from it at spawning.
    static int32_t spawn_horse_of_length(int32_t length)
    {
        script::get_item_kind(kHorse).weapon_length = length;
        SpawnRequest request;
        request.frame.set_identity();
        request.horse_item = script::ItemSlot(kHorse);
        script::ItemSlot unused;
        return the_mission().spawn_agent(request, unused);
    }
};

TEST_F(SpawnScriptsTest, TheSpawnEventRunsWithTheNewAgentAsTheCurrentAgent)
{
    Mission& m = the_mission();
    script::get_troop(kHero).flags |= 0x1000;
    script::get_troop(kHero).equipment[script::kEquipmentHorse] = script::ItemSlot(kHorse);
    SpawnEventRecorder recorder;
    script::set_operation_executor(&recorder);
    // A value set before the spawn: if the event ran without switching the current agent, the
    // records would show 77 instead of the new ids.
    script::trigger_context().current_agent = 77;
    SpawnRequest request = request_for(kHero, 1);
    request.entry = 5;
    const int32_t rider = m.spawn_agent_with_horse(request);
    ASSERT_TRUE(m.is_live_agent(rider));
    const int32_t horse = m.get_agent(rider).mount;
    ASSERT_TRUE(m.is_live_agent(horse));
    EXPECT_EQ(recorder.seen, (std::vector<SpawnEventRecorder::Seen>{{rider, rider, 5}, {horse, horse, 5}}))
        << "each agent's event sees that agent, the rider's before its horse's";
}

TEST_F(SpawnScriptsTest, AHorseIsScaledByItsItemsSizeUnlessTheModuleAnswersAScale)
{
    struct Case {
        const char* what;
        int32_t length;      // the horse item's size, centimetres
        int64_t answer;      // the hook's trigger result
        int32_t multiplier;  // the script machine's fixed-point multiplier
        float scale;
    };
    // A positive answer is divided by the multiplier, so 150 / 100 gives 1.5 and 900 / 1000 gives
    // 0.9. With an answer of 0 or below the size in centimetres is divided by 100, so 120 gives
    // 1.2, and a size of 0 counts as 1.0.
    const Case cases[] = {
        {"a size of 0 is full size", 0, 0, 100, 1.0f},
        {"a large horse", 120, 0, 100, 1.2f},
        {"a pony", 80, 0, 100, 0.8f},
        {"a negative answer keeps the size", 120, -50, 100, 1.2f},
        {"the module's answer", 120, 150, 100, 1.5f},
        {"the module's answer in thousandths", 80, 900, 1000, 0.9f},
    };
    Mission& m = the_mission();
    for (const Case& c : cases) {
        hook_answers(c.answer);
        core::script_registers().fixed_point_multiplier = c.multiplier;
        const int32_t horse = spawn_horse_of_length(c.length);
        ASSERT_TRUE(m.is_live_agent(horse)) << c.what;
        EXPECT_FLOAT_EQ(m.get_agent(horse).scale, c.scale) << c.what;
    }
}

TEST_F(SpawnScriptsTest, TheModuleMayScaleAHuman)
{
    Mission& m = the_mission();
    script::ItemSlot horse;
    const int32_t plain = m.spawn_agent(request_for(kMissionSpawnSoldier, 0), horse);
    EXPECT_FLOAT_EQ(m.get_agent(plain).scale, 0.0f) << "no skin, and the hook answers nothing";
    // 110 becomes 1.1 with a multiplier of 100, which this test does not set itself. The agent
    // already spawned is left alone; a second one is spawned to take the new answer.
    hook_answers(110);
    const int32_t scaled = m.spawn_agent(request_for(kMissionSpawnSoldier, 0), horse);
    EXPECT_FLOAT_EQ(m.get_agent(scaled).scale, 1.1f);
}

}  // namespace
}  // namespace zyn::mission
