// Using a scene prop through the mission's own frame: a soldier of a started
// battle over a flat site stands before a door whose kind has a use trigger
// (-44), a start trigger (-47) and a stop trigger (-48). Starting the use
// runs the start trigger at once; the frames that follow complete the use
// with the use trigger once the kind's use time (over the soldier's factor)
// has passed, unless the soldier stops, dies or lets go of the use key first.
// The player's own start fills the battle HUD's bar while the window's use
// request stands, and a server tells a network player whose agent began.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/context/game_context.h"
#include "core/context/script_registers.h"
#include "core/files/text_file_reader.h"
#include "core/tasks/game_clock.h"
#include "mission/agent/combat/combat_controls.h"
#include "mission/flat_site_battle_fixture.h"
#include "mission/mission.h"
#include "mission/mission_entity_owners.h"
#include "mission/objects/mission_object.h"
#include "resources/bodies/body.h"
#include "script/interpreter/operand.h"
#include "script/records/scene_prop_kind.h"
#include "script/script_fixture.h"

namespace zyn::mission {
namespace {

constexpr float kPropUseFrame = 0.02f;
constexpr int64_t kUsedMark = 44;
constexpr int64_t kStartMark = 47;
constexpr int64_t kStopMark = 48;
constexpr int32_t kUseSecondsShift = 28;  // a kind's whole seconds of use, bits 28..35 of its flags
constexpr int32_t kDoorKind = 0;
constexpr int32_t kBenchKind = 1;  // no use trigger: not a prop to use
constexpr float kDoorX = 10.0f;
constexpr float kDoorY = 1.0f;

int64_t register_operand(int32_t index) { return script::make_operand(script::kTagRegister, index); }

// A trigger of the code that traces its mark, then registers 0 and 1.
std::string tracing_trigger(int32_t code, int64_t mark)
{
    return std::to_string(code) + "\n" +
           script::block_text({{script::kTestTrace, {mark}},
                               {script::kTestTrace, {register_operand(0)}},
                               {script::kTestTrace, {register_operand(1)}}});
}

class PropUseMissionTest : public FlatSiteBattleTest {
protected:
    void TearDown() override
    {
        FlatSiteBattleTest::TearDown();
        script::clear_scene_prop_kinds();
        mission_entity_owners().clear();
    }

    // spr_door, used in `use_seconds` whole seconds, and spr_bench, which
    // has a start trigger but no use trigger; both a 2 x 2 panel standing
    // upright across the x axis. Then the battle starts and the door stands
    // at (kDoorX, kDoorY), the soldier of team 0 a metre before it, held by
    // the test's keys rather than his AI. A battle already fought is
    // cleared first.
    void start_battle_at_the_door(uint64_t use_seconds)
    {
        the_mission().clear();
        script::clear_scene_prop_kinds();
        prepare_soldier_against_soldier();
        const std::string door = "spr_door " + std::to_string(use_seconds << kUseSecondsShift) + " 0 none none 3\n" +
                                 tracing_trigger(-44, kUsedMark) + tracing_trigger(-47, kStartMark) +
                                 tracing_trigger(-48, kStopMark);
        const std::string bench = "spr_bench 0 0 none none 1\n" + tracing_trigger(-47, kStartMark);
        core::TextFileReader reader;
        open_text(reader, "2\n" + door + bench);
        script::read_scene_prop_kinds(reader);
        script::get_scene_prop_kind(kDoorKind).body = &upright_panel();
        script::get_scene_prop_kind(kBenchKind).body = &upright_panel();
        Mission& m = the_mission();
        m.start();
        door_id = add_prop(kDoorKind, kDoorX);
        soldier = human_of_team(0);
        ASSERT_NE(soldier, nullptr);
        place(*soldier, kDoorX, kDoorY - 1.0f);
        soldier->controller = kControllerRemotePlayer;
        ASSERT_NE(human_of_team(1), nullptr);
        place(*human_of_team(1), kDoorX + 30.0f, kDoorY + 20.0f);  // far from the door
        human_of_team(1)->controller = kControllerRemotePlayer;
        m_executor.trace.clear();
    }
    int32_t add_prop(int32_t kind, float x)
    {
        core::Position frame;
        frame.set_identity();
        frame.origin = core::Vec4{x, kDoorY, 0.0f, 0.0f};
        return the_mission().add_mission_object(kObjectAddedProp, kind, 0, frame, -1, -1);
    }
    // A panel in the x/z plane, 2 wide and 2 high, owned by the test.
    resources::BodyResource& upright_panel()
    {
        auto resource = std::make_unique<resources::BodyResource>();
        const core::Vec4 corners[] = {{-1, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 2, 0}, {-1, 0, 2, 0}};
        resource->body = std::make_unique<resources::FaceBody>(corners, 4);
        m_bodies.push_back(std::move(resource));
        return *m_bodies.back();
    }
    // Frames with the use key held (or not) until the mission clock has run
    // `seconds` on.
    void run_frames(float seconds, bool holding_use = true)
    {
        const int32_t frames = static_cast<int32_t>(seconds / kPropUseFrame + 0.5f);
        for (int32_t i = 0; i < frames; ++i) {
            soldier->action_controls = holding_use ? kInputUseProp : 0;
            the_mission().update(kPropUseFrame, true);
        }
    }
    [[nodiscard]] std::vector<int64_t> marks(int64_t mark) const
    {
        std::vector<int64_t> found;
        const std::vector<int64_t>& trace = m_executor.trace;
        for (size_t i = 0; i + 2 < trace.size(); i += 3)
            if (trace[i] == mark)
                found.insert(found.end(), {trace[i], trace[i + 1], trace[i + 2]});
        return found;
    }
    [[nodiscard]] std::vector<int64_t> traced(int64_t mark, int32_t object) const
    {
        return {mark, soldier->id(), object};
    }

    int32_t door_id = -1;
    Agent* soldier = nullptr;
    std::vector<std::unique_ptr<resources::BodyResource>> m_bodies;
};

TEST_F(PropUseMissionTest, TheStartTriggerRunsAtOnceAndTheUseTriggerOnceTheUseTimeHasPassed)
{
    ASSERT_NO_FATAL_FAILURE(start_battle_at_the_door(2));
    Mission& m = the_mission();
    soldier->action_controls = kInputUseProp;
    m.start_using_scene_prop(soldier->id(), door_id, false);
    EXPECT_EQ(soldier->used_prop, door_id);
    EXPECT_EQ(m_executor.trace, traced(kStartMark, door_id)) << "the start trigger, with the soldier and the door";

    run_frames(1.9f);
    EXPECT_TRUE(marks(kUsedMark).empty()) << "still at it before the use time";
    EXPECT_EQ(soldier->used_prop, door_id);
    run_frames(0.2f);
    EXPECT_EQ(marks(kUsedMark).size(), 3u) << "the use trigger ran once";
    EXPECT_EQ(core::script_registers().trigger_params[0], soldier->id());
    EXPECT_EQ(core::script_registers().trigger_params[1], door_id);
    EXPECT_EQ(soldier->used_prop, -1) << "the use is over";
    EXPECT_TRUE(marks(kStopMark).empty()) << "a completed use is no stop";
    run_frames(0.5f);
    EXPECT_EQ(marks(kUsedMark).size(), 3u) << "and it does not run again";
}

TEST_F(PropUseMissionTest, TheUseTimeIsTheKindsOverTheAgentsFactor)
{
    struct Case {
        const char* what;
        uint64_t kind_seconds;
        float factor;
        float not_yet;  // seconds of frames after which the use still runs
        float done;     // seconds of frames after which it completed
    };
    const Case cases[] = {
        {"three seconds", 3, 1.0f, 2.9f, 3.1f},
        {"three seconds twice as fast", 3, 2.0f, 1.4f, 1.6f},
        {"no use time: the next step", 0, 1.0f, 0.0f, kPropUseFrame},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(start_battle_at_the_door(c.kind_seconds));
        soldier->factors[kFactorPropUseTime] = c.factor;
        soldier->action_controls = kInputUseProp;
        the_mission().start_using_scene_prop(soldier->id(), door_id, false);
        run_frames(c.not_yet);
        EXPECT_TRUE(marks(kUsedMark).empty());
        EXPECT_EQ(soldier->used_prop, door_id);
        run_frames(c.done - c.not_yet);
        EXPECT_EQ(marks(kUsedMark), traced(kUsedMark, door_id));
        EXPECT_EQ(soldier->used_prop, -1);
    }
}

// Stopping, dying and letting go of the use key end the use with the stop
// trigger; the use trigger never runs.
TEST_F(PropUseMissionTest, StoppingDyingOrLettingGoEndsTheUseWithoutItsTrigger)
{
    enum class End { stop, death, key_released };
    struct Case {
        const char* what;
        End end;
    };
    const Case cases[] = {{"stopped", End::stop}, {"killed", End::death}, {"the key let go", End::key_released}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(start_battle_at_the_door(2));
        Mission& m = the_mission();
        soldier->action_controls = kInputUseProp;
        m.start_using_scene_prop(soldier->id(), door_id, false);
        run_frames(0.5f);
        bool holding = true;
        switch (c.end) {
        case End::stop:
            m.start_using_scene_prop(soldier->id(), door_id, true);
            break;
        case End::death:
            soldier->die(-1, 0);
            break;
        case End::key_released:
            holding = false;
            break;
        }
        run_frames(0.1f, holding);
        EXPECT_EQ(soldier->used_prop, -1);
        EXPECT_EQ(marks(kStopMark), traced(kStopMark, door_id)) << "the stop trigger, once";
        run_frames(2.0f, holding);
        EXPECT_TRUE(marks(kUsedMark).empty()) << "the use never completes";
    }
}

// A start that may not be taken changes nothing and runs no trigger.
TEST_F(PropUseMissionTest, AUseThatCannotStartChangesNothing)
{
    ASSERT_NO_FATAL_FAILURE(start_battle_at_the_door(2));
    Mission& m = the_mission();
    const int32_t bench = add_prop(kBenchKind, kDoorX - 0.5f);
    Agent* enemy = human_of_team(1);
    struct Case {
        const char* what;
        std::function<void()> arrange;
        int32_t object;
        std::function<void()> undo;
    };
    const Case cases[] = {
        {"a kind without a use trigger", [] {}, bench, [] {}},
        {"out of reach", [&] { place(*soldier, kDoorX, kDoorY - 6.0f); }, door_id,
         [&] { place(*soldier, kDoorX, kDoorY - 1.0f); }},
        {"another uses it", [&] { enemy->used_prop = door_id; }, door_id, [&] { enemy->used_prop = -1; }},
        {"on its cooldown", [&] { m.get_mission_object(door_id).use_cooldown.reset_delayed(1.0f); }, door_id,
         [&] { m.get_mission_object(door_id).use_cooldown.reset(); }},
        {"a dead man", [&] { soldier->status = kAgentKilled; }, door_id, [&] { soldier->status = kAgentAlive; }},
        {"no such object", [] {}, 4000, [] {}},
    };
    for (const Case& c : cases) {
        c.arrange();
        m.start_using_scene_prop(soldier->id(), c.object, false);
        EXPECT_EQ(soldier->used_prop, -1) << c.what;
        EXPECT_TRUE(m_executor.trace.empty()) << c.what;
        c.undo();
    }
    m.start_using_scene_prop(soldier->id(), door_id, false);
    EXPECT_EQ(soldier->used_prop, door_id) << "with everything in order, the same start is taken";
}

// The player's own start: the HUD's bar starts at 0 with its timer at the
// end of the use, while the battle window's request stands, which the start
// answers; the completed use empties the bar.
TEST_F(PropUseMissionTest, ThePlayersOwnStartRunsTheHudsBarWhileTheWindowAskedForIt)
{
    for (const bool requested : {true, false}) {
        SCOPED_TRACE(requested ? "requested" : "not requested");
        ASSERT_NO_FATAL_FAILURE(start_battle_at_the_door(2));
        Mission& m = the_mission();
        m.player_agent = soldier->id();
        m.prop_use_progress = -1.0f;
        m.prop_use_requested = requested;
        soldier->action_controls = kInputUseProp;
        m.start_using_scene_prop(soldier->id(), door_id, false);
        EXPECT_EQ(soldier->used_prop, door_id) << "the use starts either way";
        EXPECT_EQ(marks(kStartMark), traced(kStartMark, door_id)) << "once";
        EXPECT_FALSE(m.prop_use_requested);
        EXPECT_EQ(m.prop_use_progress, requested ? 0.0f : -1.0f);
        if (requested) {
            EXPECT_NEAR(m.prop_use_progress_timer.get_elapsed_seconds(), -2.0f, 1e-3f);
        }
        m.prop_use_progress = 0.5f;  // as the window's frames move it on
        run_frames(2.1f);
        EXPECT_EQ(soldier->used_prop, -1);
        EXPECT_EQ(m.prop_use_progress, -1.0f) << "the bar empties with the use";
        m.player_agent = -1;
    }
}

// The player's agent that falls while using a prop takes the HUD's bar
// with it; another soldier's death leaves the player's bar as it was.
TEST_F(PropUseMissionTest, ThePlayersDeathEmptiesTheHudsBar)
{
    for (const bool player : {true, false}) {
        SCOPED_TRACE(player ? "the player's agent" : "another soldier");
        ASSERT_NO_FATAL_FAILURE(start_battle_at_the_door(2));
        Mission& m = the_mission();
        m.player_agent = player ? soldier->id() : human_of_team(1)->id();
        m.prop_use_requested = true;
        soldier->action_controls = kInputUseProp;
        m.start_using_scene_prop(soldier->id(), door_id, false);
        m.prop_use_progress = 0.5f;  // as the window's frames move it on
        soldier->die(-1, 0);
        EXPECT_EQ(soldier->used_prop, -1);
        EXPECT_EQ(m.prop_use_progress, player ? -1.0f : 0.5f);
        m.player_agent = -1;
    }
}

// A server's start for a network player's agent tells that player, and only
// it; the server's own player and single player send nothing.
TEST_F(PropUseMissionTest, AServerTellsThePlayerWhoseAgentBegan)
{
    struct Case {
        const char* what;
        core::NetworkMode mode;
        int32_t network_player;
        bool player_agent;
        bool told;
    };
    const Case cases[] = {
        {"a client's agent", core::NetworkMode::hosted_server, 3, false, true},
        {"the host's own agent", core::NetworkMode::hosted_server, 0, true, false},
        {"an AI soldier", core::NetworkMode::hosted_server, -1, false, false},
        {"single player", core::NetworkMode::single_player, 3, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        core::game_context().network_mode = core::NetworkMode::single_player;
        ASSERT_NO_FATAL_FAILURE(start_battle_at_the_door(2));
        Mission& m = the_mission();
        core::game_context().network_mode = c.mode;
        soldier->network_player = c.network_player;
        m.player_agent = c.player_agent ? soldier->id() : -1;
        m_network.events.clear();
        m.start_using_scene_prop(soldier->id(), door_id, false);
        EXPECT_EQ(soldier->used_prop, door_id);
        std::vector<MissionEvent> told;
        for (const MissionEvent& event : m_network.events)
            if (event.kind == MissionEventKind::prop_used)
                told.push_back(event);
        ASSERT_EQ(told.size(), c.told ? 1u : 0u);
        if (c.told) {
            EXPECT_EQ(told[0].player, c.network_player);
            EXPECT_EQ(told[0].object, door_id);
        }
        m.player_agent = -1;
    }
    core::game_context().network_mode = core::NetworkMode::single_player;
}

}  // namespace
}  // namespace zyn::mission
