// The mission debug window on a started battle, through the program's window
// stack: it opens paused, P pauses and resumes the mission, a right click on
// an agent selects it and shows its AI state, a click on the sky deselects,
// the camera keys fly it, Ctrl+R goes back to the battle window, and a
// picked entity that leaves the scene is no longer touched; the module's
// presentation for the window runs while it is open.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "config/battle_settings.h"
#include "core/context/script_registers.h"
#include "core/files/text_file_reader.h"
#include "core/tasks/game_clock.h"
#include "input/game_keys.h"
#include "input/input_state.h"
#include "mission/ai/agent_ai.h"
#include "mission/flat_site_battle_fixture.h"
#include "mission/mission.h"
#include "resources/bodies/body.h"
#include "resources/renderer/render_view.h"
#include "scene/entities/entity.h"
#include "scene/scene.h"
#include "script/records/presentation_kind.h"
#include "script/script_fixture.h"
#include "support/settings_guard.h"
#include "ui/manager/ui_manager.h"
#include "ui/widget_container.h"
#include "ui/widgets/scene_view_widget.h"
#include "windows/ai_state_names.h"
#include "windows/mission_debug_window.h"
#include "ui/window_stack/presentation.h"
#include "ui/window_stack/window_stack.h"

namespace zyn::windows {
namespace {

// Drives the debug window one frame at a time against a real mission. Each battle test opens the
// window through the window stack, writes key and mouse state into the global input arrays, lets
// the top window update once, then reads the window's fields, the tooltip lines and the mission.
// The fixture shares clocks, game-key tables, script registers, presentations and the UI manager
// with the rest of the process, so it saves or clears them around each test. Frames do not move
// the application clock, so tests that depend on it advance it by hand. The last test needs no
// battle and checks the words for AI numbers from a table.
constexpr float kFrame = 0.05f;
constexpr int32_t kKeyP = 0x19;
constexpr int32_t kKeyR = 0x13;
constexpr int32_t kKeyLeftCtrl = 0x1D;
constexpr int32_t kKeyW = 0x11;
// Mouse buttons share the key array with the keyboard, so a click goes through frame_with just as
// a key press does.
constexpr int32_t kRightButton = input::InputState::kFirstMouseButtonCode + 1;
constexpr int32_t kForwardGameKey = 63;
constexpr int32_t kFasterGameKey = 67;
constexpr int32_t kKeyLeftShift = 0x2A;
// The capsule's axis runs from 1.3 to 2.3 above the agent's origin, and with the radius it covers
// 1.0 to 2.6. The chest at 1.8 is the middle of the axis, (1.3 + 2.3) / 2, so a level ray at that
// height meets the body squarely.
constexpr float kManRadius = 0.3f;
constexpr float kManLow = 1.3f;
constexpr float kManHigh = 2.3f;
constexpr float kChest = 1.8f;

// Puts a running battle of soldiers with pickable bodies under a registered but still closed debug
// window. A test that changes further global state has to put it back itself or add it to the
// saved members here.
class MissionDebugWindowTest : public mission::FlatSiteBattleTest {
protected:
    void SetUp() override
    {
        FlatSiteBattleTest::SetUp();
        // Application clock first, mission clock second; TearDown reads the pair back by the same
        // positions.
        m_saved_clocks = {core::clock_ticks[core::kApplicationClock], core::clock_ticks[core::kMissionClock]};
        for (size_t i = 0; i < m_saved_keys.size(); ++i)
            m_saved_keys[i] = SavedGameKey::of(kCameraGameKeys[i]);
        // Index 1 is the script's parameter 2, which picking an agent overwrites.
        m_saved_param = core::script_registers().trigger_params[1];
        release_keys();
        prepare_soldier_against_soldier();
        mission::Mission& m = the_mission();
        m.start();
        // The test's troops have no skin, so their figures were made at
        // scale 0: each is a man of scale 1 from the first frame on, with
        // the body such a man has.
        for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use();
             m.agent_pool.next_live_index(id))
            m.get_agent(id).scale = 1.0f;
        m.update(kFrame, true);
        for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use();
             m.agent_pool.next_live_index(id)) {
            scene::Entity* entity = m.get_agent(id).entity;
            // The capsule has a man's heights, so agents that are not human keep the body they
            // have, and agents without an entity have nothing to carry one.
            if (!entity || !m.get_agent(id).is_human())
                continue;
            entity->collision_body = std::make_unique<resources::CapsuleBody>(kManRadius,
                                                                              core::Vec4{0.0f, 0.0f, kManLow, 0.0f},
                                                                              core::Vec4{0.0f, 0.0f, kManHigh, 0.0f});
            // The order matters: the new body first, then bounds computed from it, then the entity
            // taken out of the scene and linked again. Linking before the sync would hand the
            // scene bounds that do not match the capsule the right click has to hit.
            entity->sync_bounds_from_body();
            m.scene->unlink_entity(*entity);
            m.scene->link_entity(*entity);
        }
        // With no records left over, the window opens without a presentation unless a test reads
        // some itself.
        script::clear_presentations();
        ui::window_stack().register_window(ui::WindowId::mission_debug, std::make_unique<MissionDebugWindow>());
    }
    void TearDown() override
    {
        // The windows go first, while the presentations, the UI manager and the mission they work
        // with still exist; closing the debug window can still reach into the mission's scene for
        // its pick.
        ui::window_stack().delete_game_windows();
        script::clear_presentations();
        ui::ui_manager().reset();
        release_keys();
        for (size_t i = 0; i < m_saved_keys.size(); ++i)
            m_saved_keys[i].restore(kCameraGameKeys[i]);
        core::script_registers().trigger_params[1] = m_saved_param;
        FlatSiteBattleTest::TearDown();
        // Written after the base teardown, so the values left behind do not depend on what that
        // teardown does to the clocks.
        core::clock_ticks[core::kApplicationClock] = m_saved_clocks[0];
        core::clock_ticks[core::kMissionClock] = m_saved_clocks[1];
    }

    // Clears this frame's and the last frame's state together. A key left set in previous_keys
    // would make the next press look like a key still held. The mouse position is not touched.
    static void release_keys()
    {
        input::InputState& input = input::input_state();
        std::fill(std::begin(input.keys), std::end(input.keys), 0);
        std::fill(std::begin(input.previous_keys), std::end(input.previous_keys), 0);
    }
    // One frame of the window on top with these keys just pressed (and held
    // ones kept down); every key is up again afterwards unless held.
    static void frame_with(const std::vector<int32_t>& pressed, const std::vector<int32_t>& held = {})
    {
        // A held key is set in both arrays, so it is down without being newly pressed; a pressed
        // key is set only in the current one, which makes the change from up to down. Passing R as
        // pressed and left Ctrl as held therefore gives one fresh R under a Ctrl that was already
        // down.
        input::InputState& input = input::input_state();
        for (int32_t code : held)
            input.keys[code] = input.previous_keys[code] = 0x80;
        for (int32_t code : pressed)
            input.keys[code] = 0x80;
        // The update goes to whichever window is on top, so after a switch the same helper drives
        // the new one.
        ui::window_stack().update_top_window(kFrame);
        release_keys();
    }
    static MissionDebugWindow& open_window()
    {
        // Opening runs inside switch_to, so its effects can be checked before any frame. The cast
        // relies on SetUp having registered this type under the id. The stack owns the window, and
        // tests go on reading the reference after switching to the battle window.
        ui::window_stack().switch_to(ui::WindowId::mission_debug);
        return *static_cast<MissionDebugWindow*>(ui::window_stack().window(ui::WindowId::mission_debug));
    }
    // Stands the camera 8 behind the agent at chest height, looking at it,
    // and puts the mouse over its chest.
    static void aim_at(MissionDebugWindow& window, const mission::Agent& agent)
    {
        // With yaw and pitch at 0 the camera looks level along +y, so standing 8 back on y puts
        // the agent straight ahead.
        window.camera_position = agent.position + core::Vec4{0.0f, -8.0f, kChest, 0.0f};
        window.yaw = 0.0f;
        window.pitch = 0.0f;
        // Turning rates left from earlier frames would swing the view off the agent in the next
        // one.
        window.yaw_rate = window.pitch_rate = 0.0f;
        // A zero time step applies the new position and angles without flying on. It has to come
        // before world_to_screen, which would otherwise project through the old camera.
        window.update_camera(0.0f);
        const core::Vec3 chest{agent.position.x, agent.position.y, agent.position.z + kChest};
        ui::ui_manager().mouse_position = window.scene_view->world_to_screen(chest);
    }
    [[nodiscard]] static std::vector<std::string> tooltip_lines()
    {
        std::vector<std::string> lines;
        const ui::UiManager& ui = ui::ui_manager();
        for (int32_t i = 0; i < ui.get_tooltip_line_count(); ++i)
            lines.emplace_back(ui.get_tooltip_line(i).c_str());
        return lines;
    }

    std::array<uint64_t, 2> m_saved_clocks{};
    // The game keys a test defines, put back afterwards.
    struct SavedGameKey {
        input::GameKey binding;
        int32_t group = 0;
        core::EngineString text;
        core::EngineString name;
        static SavedGameKey of(int32_t key)
        {
            // The values fill the fields in declaration order, so reordering the fields means
            // reordering this list.
            return {input::game_key_bindings[key][0], input::game_key_groups[key], input::game_key_texts[key],
                    input::game_key_names[key]};
        }
        void restore(int32_t key) const
        {
            input::game_key_bindings[key][0] = binding;
            input::game_key_groups[key] = group;
            input::game_key_texts[key] = text;
            input::game_key_names[key] = name;
        }
    };
    // Positions here pair with those in m_saved_keys. A test that defines another game key must
    // add it here and enlarge that array to match.
    static constexpr std::array<int32_t, 2> kCameraGameKeys = {kForwardGameKey, kFasterGameKey};
    std::array<SavedGameKey, 2> m_saved_keys;
    int64_t m_saved_param = 0;
};

TEST_F(MissionDebugWindowTest, ItOpensPausedAndPResumesAndPausesTheBattle)
{
    mission::Mission& m = the_mission();
    MissionDebugWindow& window = open_window();
    ASSERT_EQ(ui::window_stack().ids().back(), ui::window_slot(ui::WindowId::mission_debug));
    ASSERT_NE(window.paused_label, nullptr);
    EXPECT_TRUE(window.paused);
    EXPECT_EQ(std::string(window.paused_label->get_text().c_str()), "PAUSED");
    EXPECT_FALSE(window.paused_label->is_hidden());

    const int32_t frames = m.frame_counter;
    frame_with({});
    EXPECT_EQ(m.frame_counter, frames) << "a paused battle does not move";

    frame_with({kKeyP});
    EXPECT_FALSE(window.paused);
    EXPECT_TRUE(window.paused_label->is_hidden());
    frame_with({});
    // Two frames have run since P went down, yet the counter is up by one: the frame that takes
    // the key press does not move the battle itself, the next one does.
    EXPECT_EQ(m.frame_counter, frames + 1) << "running again";

    frame_with({kKeyP});
    EXPECT_TRUE(window.paused);
    EXPECT_FALSE(window.paused_label->is_hidden());
    // Read after the pausing frame, so it makes no difference whether that frame still moved the
    // battle.
    const int32_t paused_at = m.frame_counter;
    frame_with({}, {kKeyP});  // held, not pressed again
    EXPECT_TRUE(window.paused);
    EXPECT_EQ(m.frame_counter, paused_at);
}

TEST_F(MissionDebugWindowTest, ARightClickOnAnAgentShowsItsAiStateAndTheSkyDeselects)
{
    mission::Mission& m = the_mission();
    MissionDebugWindow& window = open_window();
    mission::Agent* agent = human_of_team(0);
    ASSERT_NE(agent, nullptr);
    // Both fields are written directly so the tooltip's words are known in advance: melee for the
    // behaviour and, from 2, parrying for the combat state.
    agent->ai.behaviour = mission::kBehaviorMelee;
    agent->ai.combat_state = 2;
    aim_at(window, *agent);
    const core::Vec2 mouse = ui::ui_manager().mouse_position;
    // The screen runs from 0 to 1 across and 0 to 0.75 up. Checking the aim here makes a bad
    // projection fail with its coordinates rather than as a pick that missed.
    ASSERT_TRUE(mouse.x > 0.0f && mouse.x < 1.0f && mouse.y > 0.0f && mouse.y < 0.75f) << mouse.x << " " << mouse.y;

    frame_with({kRightButton});
    EXPECT_EQ(window.selected_agent, agent->id());
    ASSERT_NE(agent->entity, nullptr);
    EXPECT_EQ(window.picked_entity, agent->entity->id);
    const std::vector<std::string> lines = tooltip_lines();
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "[" + std::to_string(agent->id()) + "] " + agent->get_name().c_str());
    // Searching backwards from position 0 can match only at the start, so this checks the prefix
    // and leaves the coordinates open.
    EXPECT_EQ(lines[1].rfind("Position: ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2], "AI behavior: melee");
    EXPECT_EQ(lines[3], "AI combat state: parrying");
    EXPECT_EQ(core::script_registers().trigger_params[1], agent->id()) << "the presentation's parameter 2";
    // The slot holds the entity's id plus one, so 0 can mean that there is none; the lookup below
    // takes the one off again.
    ASSERT_GT(m.debug_view[0], 0) << "the path entity was made";
    const scene::Entity* path = m.scene->find_entity(m.debug_view[0] - 1);
    ASSERT_NE(path, nullptr);
    EXPECT_TRUE(path->visible);

    // The lines follow the agent's state, once a second.
    agent->ai.behaviour = mission::kBehaviorRunAway;
    frame_with({});
    EXPECT_EQ(tooltip_lines()[2], "AI behavior: melee") << "not yet due";
    // 1.1 seconds is just past the one-second refresh, so the next frame rebuilds the lines.
    core::advance_clock(core::kApplicationClock, 1.1f);
    frame_with({});
    EXPECT_EQ(tooltip_lines()[2], "AI behavior: run away");

    // The mouse at the top of the view points at the sky.
    ui::ui_manager().mouse_position = core::Vec2(0.5f, 0.74f);
    frame_with({kRightButton});
    EXPECT_EQ(window.selected_agent, -1);
    EXPECT_EQ(window.picked_entity, -1);
    EXPECT_TRUE(tooltip_lines().empty());
    // Deselecting hides the path entity and leaves it in the scene, so the pointer found earlier
    // can still be read.
    EXPECT_FALSE(path->visible);
}

TEST_F(MissionDebugWindowTest, APickedEntityThatLeavesTheSceneIsNoLongerTouched)
{
    // The guard puts the corpse limit back when the test ends, including when an assertion leaves
    // it early.
    test_support::SettingsGuard<int32_t> corpses{config::settings::battle.iMaxNumCorpses};
    config::settings::battle.iMaxNumCorpses = 0;  // the body fades at once
    mission::Mission& m = the_mission();
    MissionDebugWindow& window = open_window();
    mission::Agent* agent = human_of_team(1);
    ASSERT_NE(agent, nullptr);
    // Copied now, because the agent pointer must not be followed once the agent has been removed.
    const int32_t agent_id = agent->id();
    aim_at(window, *agent);
    frame_with({kRightButton});
    ASSERT_EQ(window.selected_agent, agent_id);
    const int32_t entity = window.picked_entity;
    ASSERT_GE(entity, 0);

    // The agent leaves; its body fades out of the scene while the battle runs.
    m.remove_agent(agent_id, false);
    // The window opens paused, so P has to start the battle first. The 80 frames after it are 80 x
    // 0.05 = 4 seconds for the body to fade.
    frame_with({kKeyP});
    for (int32_t i = 0; i < 80; ++i)
        frame_with({});
    ASSERT_EQ(m.scene->find_entity(entity), nullptr);
    EXPECT_EQ(window.picked_entity, entity) << "the pick is kept as an id";
    // A new pick and the close would give the old pick its colour back: nothing is left to touch.
    ui::ui_manager().mouse_position = core::Vec2(0.5f, 0.74f);
    frame_with({kRightButton});
    EXPECT_EQ(window.picked_entity, -1);
    // The second half covers closing instead of picking anew: another agent is picked and removed,
    // the battle still running from the P above, and the window closes on an id whose entity has
    // had the same 4 seconds to go.
    aim_at(window, *human_of_team(0));
    frame_with({kRightButton});
    m.remove_agent(window.selected_agent, false);
    for (int32_t i = 0; i < 80; ++i)
        frame_with({});
    ui::window_stack().switch_to(ui::WindowId::battle);
    EXPECT_EQ(window.picked_entity, -1) << "closing forgets the pick";
}

TEST_F(MissionDebugWindowTest, CtrlRGoesBackToTheBattleWindowAndRAloneDoesNot)
{
    open_window();
    frame_with({kKeyR});
    EXPECT_EQ(ui::window_stack().ids().back(), ui::window_slot(ui::WindowId::mission_debug));
    frame_with({kKeyR}, {kKeyLeftCtrl});
    EXPECT_EQ(ui::window_stack().ids().back(), ui::window_slot(ui::WindowId::battle));
}

TEST_F(MissionDebugWindowTest, ItRunsTheModulesPresentationWhileOpenAndStopsItOnClose)
{
    // The window's presentation sets global variable 5 when it starts and
    // records the milliseconds since then every frame; another record comes first.
    core::TextFileReader reader;
    // The file holds two records: prsnt_other with no triggers, and the window's own with two. The
    // -60 block assigns 42 to global variable 5, and the -61 block traces register 0.
    open_text(reader,
              "presentationsfile version 1\n2\nprsnt_other 0 0\n0\nprsnt_zyn_mission_debug_window 0 0\n2\n-60\n" +
                  script::block_text({{script::kTestAssign, {test_support::gvar(5), 42}}}) + "-61\n" +
                  script::block_text({{script::kTestTrace, {test_support::reg(0)}}}));
    script::read_presentations(reader);
    m_executor.trace.clear();

    MissionDebugWindow& window = open_window();
    // Seen before any frame has run, so the start trigger fires during opening.
    EXPECT_EQ(core::script_registers().get_global_variable(5), 42);
    EXPECT_EQ(ui::running_presentation(), &window.presentation);
    // Record ids count from 0, so the second record is 1; a window that took the first record
    // would show 0.
    EXPECT_EQ(window.presentation.kind_id, 1);
    ASSERT_NE(window.presentation.root, nullptr);
    EXPECT_EQ(window.presentation.root->parent, window.screen_root) << "hosted by the screen root";
    EXPECT_EQ(window.presentation.add_overlay(std::make_unique<ui::Widget>()), 0);

    frame_with({});
    core::advance_clock(core::kApplicationClock, 0.5f);
    frame_with({});
    // The first frame comes with the clock unmoved since opening, hence 0; the second follows an
    // advance of half a second, hence 500.
    EXPECT_EQ(m_executor.trace, (std::vector<int64_t>{0, 500}));

    // Back to the battle: the presentation stops with its overlays.
    frame_with({kKeyR}, {kKeyLeftCtrl});
    ASSERT_EQ(ui::window_stack().ids().back(), ui::window_slot(ui::WindowId::battle));
    EXPECT_EQ(ui::running_presentation(), nullptr);
    EXPECT_EQ(window.presentation.root, nullptr);
    EXPECT_EQ(window.presentation.overlay_count(), 0);

    // Opening again starts it afresh.
    core::script_registers().global_variables[5] = 0;
    open_window();
    EXPECT_EQ(core::script_registers().get_global_variable(5), 42);
    EXPECT_EQ(ui::running_presentation(), &window.presentation);
    EXPECT_EQ(window.presentation.add_overlay(std::make_unique<ui::Widget>()), 0) << "overlay ids start at 0 again";
}

TEST_F(MissionDebugWindowTest, AModuleWithoutThePresentationOpensTheWindowWithNone)
{
    core::TextFileReader reader;
    // The one record present would trace a 1 on starting, so an empty trace shows that it was not
    // used as a stand-by.
    open_text(reader, "presentationsfile version 1\n1\nprsnt_other 0 0\n1\n-60\n" +
                          script::block_text({{script::kTestTrace, {1}}}));
    script::read_presentations(reader);
    m_executor.trace.clear();
    MissionDebugWindow& window = open_window();
    frame_with({});
    EXPECT_EQ(window.presentation.root, nullptr);
    EXPECT_EQ(ui::running_presentation(), nullptr);
    EXPECT_TRUE(m_executor.trace.empty()) << "no other record runs in its place";
}

TEST_F(MissionDebugWindowTest, HoldingForwardFliesTheCameraAndItsSpeedIsClampedBeforeEachStep)
{
    input::define_game_key(kForwardGameKey, input::kGameKeyOnFoot, core::EngineString("forward"),
                           core::EngineString("key_camera_forward"), kKeyW, -1);
    input::define_game_key(kFasterGameKey, input::kGameKeyOnFoot, core::EngineString("faster"),
                           core::EngineString("key_camera_faster"), kKeyLeftShift, -1);
    MissionDebugWindow& window = open_window();
    struct Case {
        const char* what;
        bool faster;
        float start_speed;
        float after_one_step;
        float settled;  // the step's gain over the decay's loss: h / (5 dt)
    };
    // With 0.05-second frames, plain flight gains 25 x 0.05 = 1.25 a step. From 100 the speed is
    // cut to 20 and then raised to 21.25, so it may end a step above the limit. It settles where
    // the gain equals the loss of a quarter per step: 1.25 / 0.25 = 5. With the faster key the
    // gain is 3.75, which settles at 15.
    const Case cases[] = {
        {"a speed over the limit is cut to 20 before the step", false, 100.0f, 20.0f + 25.0f * kFrame, 5.0f},
        {"faster", true, 0.0f, 75.0f * kFrame, 15.0f},
    };
    for (const Case& c : cases) {
        // Both cases share one window, so position, angles, rates and speed are all set again
        // before each.
        window.camera_position = core::Vec4{10.0f, 10.0f, 5.0f, 0.0f};
        window.yaw = window.pitch = window.yaw_rate = window.pitch_rate = 0.0f;
        window.forward_speed = c.start_speed;
        const core::Vec4 start = window.camera_position;
        const std::vector<int32_t> keys = c.faster ? std::vector<int32_t>{kKeyW, kKeyLeftShift}
                                                   : std::vector<int32_t>{kKeyW};
        // The keys are given as held: flight follows keys that are down and needs no fresh press.
        frame_with({}, keys);
        EXPECT_NEAR(window.forward_speed, c.after_one_step, 1e-4f) << c.what;
        for (int32_t i = 0; i < 200; ++i)
            frame_with({}, keys);
        EXPECT_NEAR(window.forward_speed, c.settled, 1e-3f) << c.what;
        const core::Vec4 moved = window.camera_position - start;
        EXPECT_GT(moved.to_vec3().length(), 10.0f) << c.what;
        EXPECT_NEAR(moved.z, 0.0f, 1e-3f) << "level flight at pitch 0";
        EXPECT_NEAR(the_mission().camera_frame.origin.y, window.camera_position.y, 1e-4f)
            << "the mission's camera follows";
    }
    frame_with({});
    // Letting go sets the speed to exactly 0 within one frame instead of letting it decay.
    EXPECT_EQ(window.forward_speed, 0.0f) << "no movement key stops the camera";
}

TEST(AiStateNamesTest, EveryNumberHasItsWordAndStrangeOnesAreInvalid)
{
    struct Case {
        core::EngineString got;
        const char* expected;
    };
    // The rows take both ends of each range, the numbers just outside, and the gaps inside, such
    // as combat states 5 and 6. The flag of ai_combat_state_name can change the word: 7 is
    // blocking without it and seeking with it. In the look flags 0x20 turns looking into aiming,
    // 0x1 names a position and 0x2 an agent, and with both set (0x3) the position wins.
    const Case cases[] = {
        {ai_behavior_name(0), "hold"},
        {ai_behavior_name(4), "melee"},
        {ai_behavior_name(8), "maneuver horseback"},
        {ai_behavior_name(13), "hold"},
        {ai_behavior_name(15), "run away"},
        {ai_behavior_name(16), "invalid"},
        {ai_behavior_name(-1), "invalid"},
        {ai_combat_state_name(0, false), "free"},
        {ai_combat_state_name(4, true), "releasing"},
        {ai_combat_state_name(5, false), "invalid"},
        {ai_combat_state_name(6, true), "invalid"},
        {ai_combat_state_name(7, false), "blocking"},
        {ai_combat_state_name(7, true), "seeking"},
        {ai_combat_state_name(8, false), "ranged maneauvering"},
        {ai_combat_state_name(9, false), "invalid"},
        {ai_ranged_target_state_name(0), "not in sight"},
        {ai_ranged_target_state_name(3), "wrong angle"},
        {ai_ranged_target_state_name(4), "invalid"},
        {ai_look_flags_text(0), "looking at nothing"},
        {ai_look_flags_text(0x21), "aiming at position"},
        {ai_look_flags_text(0x3), "looking at position"},
        {ai_look_flags_text(0x22), "aiming at agent"},
        {ai_move_flags_text(0), "walking to nowhere"},
        {ai_move_flags_text(0x2 | 0x20 | 0x80 | 0x200), "running to agent, approaching, charging"},
        {ai_move_flags_text(0x1 | 0x200), "walking to position, charging"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.got.c_str(), c.expected);
}

}  // namespace
}  // namespace zyn::windows
