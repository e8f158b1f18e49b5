// A missile's frame on a flat field: the water and ground triggers of its
// ammunition with the values they are given, the hit sound of an arrow
// that never passed the camera, the pitch of a pass-by, the pick-up item's
// lifetime and the scene's height bounds, and the end a server sends.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "config/battle_settings.h"
#include "core/context/game_context.h"
#include "core/context/script_registers.h"
#include "mission/agent/agent_sound_fixture.h"
#include "mission/agent/combat/combat_hooks.h"
#include "mission/missiles/missile.h"
#include "mission/missiles/missile_field.h"
#include "mission/objects/mission_object_fixture.h"
#include "script/interpreter/script_host.h"
#include "script/items/item_kind.h"
#include "script/script_fixture.h"
#include "script/triggers/trigger_context.h"
#include "support/seam_guard.h"
#include "support/settings_guard.h"

namespace zyn::mission {
namespace {

constexpr int32_t kBow = 0;
constexpr int32_t kTriggeredArrows = 1;  // with water (-104) and contact (-52) triggers
constexpr int32_t kWaterTrigger = -104;
constexpr int32_t kContactTrigger = -52;
constexpr int32_t kUnderWater = 10;

// Stands in for the ammunition's scripts: what each trigger was given.
class MissileTriggerLog final : public script::OperationExecutor {
public:
    struct Run {
        int32_t code;
        int64_t params[6];
        float position_z;
    };
    script::OperationResult run_operation(const script::Statement&, int64_t*, int32_t trigger_code, bool) override
    {
        Run run{trigger_code, {}, script::trigger_context().current_position.origin.z};
        for (size_t i = 0; i < 6; ++i)
            run.params[i] = core::script_registers().trigger_params[i];
        runs.push_back(run);
        return script::OperationResult::kTrue;
    }
    [[nodiscard]] std::vector<int32_t> codes() const
    {
        std::vector<int32_t> out;
        for (const Run& run : runs)
            out.push_back(run.code);
        return out;
    }
    std::vector<Run> runs;
};

class MissileFlightTest : public PlacedObjectTest {
protected:
    void SetUp() override
    {
        PlacedObjectTest::SetUp();
        core::clock_ticks[core::kMissionClock] = 100ull * static_cast<uint64_t>(core::kClockTicksPerUnit);
        script::ItemText arrows = make_test_arrows();
        arrows.triggers = "2\n-104 " + script::block_text({{script::kTestTrace, {0}}}) + "-52 " +
                          script::block_text({{script::kTestTrace, {0}}});
        load_item_kinds({make_test_bow(), arrows});
        load_site(0, "none", "none", -100.0f, -100.0f, 100.0f, 100.0f);
        give_scene();
        lay_flat_missile_field(the_mission());
        m_executor_guard.emplace(script::operation_executor_seam(), &m_log);
    }
    void TearDown() override
    {
        m_executor_guard.reset();
        PlacedObjectTest::TearDown();
    }

    static Missile& launch_from(const core::Vec4& at, const core::Vec4& direction, float speed, int32_t shooter = -1)
    {
        Mission& m = the_mission();
        const int32_t id = m.launch_missile(false, at, direction, script::ItemSlot(kBow, 0),
                                            script::ItemSlot(kTriggeredArrows, 0), shooter, speed, speed, -1);
        EXPECT_GE(id, 0);
        return m.get_missile(id);
    }
    // An arrow from (0, 0, 2) falling steeply onto the ground 1.5 ahead.
    static Missile& launch_down(int32_t shooter = -1)
    {
        return launch_from(core::Vec4{0.0f, 0.0f, 2.0f, 0.0f}, core::Vec4{0.0f, 0.6f, -0.8f, 0.0f}, 20.0f, shooter);
    }
    static void fly(Missile& missile, float seconds)
    {
        constexpr float kFrame = 0.02f;
        for (float t = 0.0f; t < seconds && missile.state == kMissileFlying; t += kFrame) {
            advance_seconds(kFrame);
            missile.update_flight(kFrame);
        }
    }
    static std::vector<const MissionObject*> pick_up_items()
    {
        const Mission& m = *mission();
        std::vector<const MissionObject*> out;
        for (int32_t id = m.mission_object_pool.first_live_index(); id < m.mission_object_pool.count_in_use();
             m.mission_object_pool.next_live_index(id))
            if (m.get_mission_object(id).type == kObjectSpentMissile)
                out.push_back(&m.get_mission_object(id));
        return out;
    }
    // A shooter standing well away from the arrow's path.
    static int32_t far_shooter(float prune_time)
    {
        Agent& shooter = add_agent();
        shooter.position = core::Vec4{50.0f, -50.0f, 0.0f, 0.0f};
        shooter.frame.origin = shooter.position;
        shooter.missile_prune_time = prune_time;
        return shooter.id();
    }

    MissileTriggerLog m_log;
    std::optional<test_support::SeamGuard<script::OperationExecutor>> m_executor_guard;
};

// Diving into water runs the water trigger once, at the water's height,
// with the missile's values; the ground's contact then reports the
// missile as under water. Over dry ground only the contact runs, with the
// sweep's code, or -1 without a live shooter.
TEST_F(MissileFlightTest, TheAmmunitionsWaterAndContactTriggersAndWhatTheyAreGiven)
{
    struct Case {
        const char* name;
        float water_level;
        bool shooter;
        std::vector<int32_t> codes;
        int64_t contact_code;  // the contact trigger's second value
    };
    const Case cases[] = {
        {"dry ground, no shooter", -50.0f, false, {kContactTrigger}, -1},
        {"dry ground, a live shooter", -50.0f, true, {kContactTrigger}, kSweepNothing},
        {"shallow water, no shooter", 1.0f, false, {kWaterTrigger, kContactTrigger}, kUnderWater},
        {"shallow water, a live shooter", 1.0f, true, {kWaterTrigger, kContactTrigger}, kUnderWater},
    };
    Mission& m = the_mission();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_log.runs.clear();
        m.water_level = c.water_level;
        const int32_t shooter = c.shooter ? far_shooter(180.0f) : -1;
        Missile& missile = launch_down(shooter);
        fly(missile, 1.0f);
        ASSERT_EQ(m_log.codes(), c.codes);
        const MissileTriggerLog::Run& contact = m_log.runs.back();
        EXPECT_EQ(contact.params[0], shooter);
        EXPECT_EQ(contact.params[1], c.contact_code);
        if (c.codes.size() == 2) {
            const MissileTriggerLog::Run& water = m_log.runs.front();
            EXPECT_FLOAT_EQ(water.position_z, c.water_level) << "the dive is placed on the water";
            const int64_t expected[6] = {shooter, kBow, 0, kTriggeredArrows, 0, missile.index};
            for (size_t i = 0; i < 6; ++i)
                EXPECT_EQ(water.params[i], expected[i]) << "value " << i;
            EXPECT_EQ(missile.above_water, 0);
        }
    }
}

// The contact trigger runs only for a missile inside the scene with
// -20 <= z < 999.
TEST_F(MissileFlightTest, TheContactTriggerRunsOnlyAboveTheSceneFloor)
{
    struct Case {
        float z;  // of the launch, already below the ground
        bool runs;
    };
    const Case cases[] = {{-19.9f, true}, {-20.1f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.z);
        m_log.runs.clear();
        Missile& missile = launch_from(core::Vec4{0.0f, 0.0f, c.z, 0.0f}, core::Vec4{0.0f, 0.0f, 1.0f, 0.0f}, 1.0f);
        fly(missile, 0.02f);
        EXPECT_NE(missile.state, kMissileFlying) << "it struck the ground from below";
        EXPECT_EQ(m_log.codes(), c.runs ? std::vector<int32_t>{kContactTrigger} : std::vector<int32_t>{});
    }
}

// An arrow that struck without ever passing the camera sounds its incoming
// hit; the pass-by's pitch grows with the arrow's speed.
TEST_F(MissileFlightTest, TheHitSoundOfAnArrowThatNeverPassedAndThePassBysPitch)
{
    ProgramSilentSound sound({"snd_arrow_pass_by", "snd_incoming_arrow_hit_ground", "snd_outgoing_arrow_hit_ground"});
    Mission& m = the_mission();
    m.camera_frame.origin = core::Vec4{0.0f, 10.0f, 1.0f, 0.0f};  // beyond where it lands
    Missile& falling = launch_down();
    fly(falling, 1.0f);
    EXPECT_EQ(falling.sound_mode, kMissileApproaching);
    EXPECT_EQ(sound.playing("snd_incoming_arrow_hit_ground").size(), 1u);
    EXPECT_TRUE(sound.playing("snd_outgoing_arrow_hit_ground").empty());
    EXPECT_TRUE(sound.playing("snd_arrow_pass_by").empty());

    sound.stop_all();
    m.camera_frame.origin = core::Vec4{0.0f, 6.0f, 1.0f, 0.0f};  // just beside the path, below it
    constexpr float kSpeed = 30.0f;
    Missile& passing = launch_from(core::Vec4{0.0f, 0.0f, 2.0f, 0.0f}, core::Vec4{0.0f, 0.995f, -0.0995f, 0.0f},
                                   kSpeed);
    advance_seconds(0.02f);
    passing.update_flight(0.02f);
    const std::vector<platform::MixerChannel> pass_by = sound.playing("snd_arrow_pass_by");
    ASSERT_EQ(pass_by.size(), 1u);
    const float pitch = pass_by[0].frequency / ProgramSilentSound::kSampleRate;
    EXPECT_GE(pitch, 0.92f + 0.01f * kSpeed - 1e-3f);
    EXPECT_LE(pitch, 1.0f + 0.01f * kSpeed + 1e-3f);
}

// The arrow left in the ground lasts as long as its live shooter's prune
// time, else the battle's setting.
TEST_F(MissileFlightTest, ThePickUpItemLastsAsLongAsTheShootersPruneTime)
{
    test_support::SettingsGuard<config::settings::BattleSettings> battle{config::settings::battle};
    config::settings::battle.fMissileItemPruneTime = 120.0f;
    struct Case {
        const char* name;
        bool shooter;
        float lifetime;
    };
    const Case cases[] = {{"a live shooter's 30 s", true, 30.0f}, {"no shooter: the setting's 120 s", false, 120.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<const MissionObject*> seen = pick_up_items();
        const size_t before = seen.size();
        Missile& missile = launch_down(c.shooter ? far_shooter(30.0f) : -1);
        fly(missile, 1.0f);
        const std::vector<const MissionObject*> items = pick_up_items();
        ASSERT_EQ(items.size(), before + 1);
        const MissionObject* item_ptr = nullptr;
        for (const MissionObject* candidate : items)
            if (std::find(seen.begin(), seen.end(), candidate) == seen.end())
                item_ptr = candidate;
        ASSERT_NE(item_ptr, nullptr);
        const MissionObject& item = *item_ptr;
        EXPECT_TRUE(item.timed);
        EXPECT_NEAR(item.expiry.get_elapsed_seconds(), -c.lifetime, 0.1f) << "set as it landed";
    }
}

// A pick-up item is left only where the arrow came to rest inside the
// scene with -20 <= z < 999.
TEST_F(MissileFlightTest, APickUpItemIsLeftOnlyWithinTheScenesHeights)
{
    struct Case {
        float x;
        float z;  // of the stuck frame
        bool left;
    };
    const Case cases[] = {
        {0.0f, -20.0f, true},  {0.0f, -20.01f, false}, {0.0f, 998.9f, true},
        {0.0f, 999.0f, false}, {150.0f, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " " << c.z);
        const size_t before = pick_up_items().size();
        Missile& missile = launch_down();
        missile.stick_in_scene(core::Vec4{0.0f, 1.0f, 0.0f, 0.0f});
        missile.stuck_frame.origin = core::Vec4{c.x, 1.0f, c.z, 0.0f};
        missile.update_flight(0.0f);
        EXPECT_EQ(missile.state, kMissileEnded);
        EXPECT_EQ(pick_up_items().size(), before + (c.left ? 1u : 0u));
    }
}

// A server tells its clients where a missile came to rest; a single
// player's mission sends nothing.
TEST_F(MissileFlightTest, AServerSendsWhereTheMissileCameToRest)
{
    struct Case {
        core::NetworkMode mode;
        bool sent;
    };
    const Case cases[] = {{core::NetworkMode::single_player, false}, {core::NetworkMode::standalone_server, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        core::game_context().network_mode = c.mode;
        m_network.events.clear();
        Missile& missile = launch_down();
        const int32_t id = missile.index;
        missile.stick_in_scene(core::Vec4{0.0f, 1.5f, 0.0f, 0.0f});
        missile.update_flight(0.0f);
        int32_t ends = 0;
        for (const MissionEvent& event : m_network.events)
            ends += event.missile == id && event.kind != MissionEventKind::object_spawned ? 1 : 0;
        EXPECT_EQ(ends, c.sent ? 1 : 0);
    }
}

}  // namespace
}  // namespace zyn::mission
