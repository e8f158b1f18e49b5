// The extension set's operations on the battle's script values, a missile
// contact trigger's stuck missiles, a prop's mesh buffers and sound, and
// the ground ahead of an agent, run by the script machine on a mission with
// a scene.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "config/application_settings.h"
#include "core/files/text_file_reader.h"
#include "core/math/light.h"
#include "extension/extension_operation_executor.h"
#include "mission/missiles/missile.h"
#include "mission/missiles/missile_field.h"
#include "mission/objects/mission_object.h"
#include "operations/extension_operations.h"
#include "operations/mission_operation_fixture.h"
#include "platform/audio/audio_system.h"
#include "resources/meshes/mesh.h"
#include "resources/meshes/meta_mesh.h"
#include "scene/entities/entity.h"
#include "script/items/item_kind.h"
#include "script/triggers/trigger_context.h"
#include "sound/sound_switches.h"
#include "sound/sound_system.h"
#include "support/settings_guard.h"
#include "support/sound_files.h"
#include "ui/window_stack/battle_window_state.h"

namespace zyn::extension {

namespace {

using test_support::TestStatement;

// Inside the fixtures the plain name reg is the accessor for a register's value, as in reg(0) =
// kUntouched. This constant is the operand that tells a statement to write to that register.
constexpr int64_t kRegister0 = test_support::reg(0);  // register 0 as an operand
// Used both as a prop id and as an agent id. The tests never create that many of either, and the
// expected error texts end in this number.
constexpr int32_t kNoInstance = 99;
constexpr int32_t kShooter = 5;  // an owner id; the missiles' sweep needs no live agent for it
constexpr int32_t kOtherShooter = 6;
// Written into the arrow's trigger text and also passed directly to run_statement_block, so both
// ways of running the operation use the same code.
constexpr int32_t kContactTrigger = -52;

// Installs the extension set over a mission with a scene and one kind of prop, and puts back the
// script state its tests change. The missile and sound fixtures below build on it.
class BattleValuesTest : public operations::MissionOperationTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first, since the prop kinds and the script context used below are
        // set up on top of it.
        MissionOperationTest::SetUp();
        operations::set_extension_operations(&extension_operation_executor());
        load_props("1\nspr_crate 0 0 none none 0\n");
        m_saved_multiplier = script::script_context().fixed_point_multiplier;
    }
    void TearDown() override
    {
        // Script state is put back and the extension set removed before the base fixture is torn
        // down, the reverse of the order in SetUp.
        script::script_context().fixed_point_multiplier = m_saved_multiplier;
        // One test sets this agent by hand, and a leftover value would name a shooter to the tests
        // that follow.
        script::trigger_context().current_agent = -1;
        operations::set_extension_operations(nullptr);
        MissionOperationTest::TearDown();
    }

    // Returns the instance id, which scripts pass as an operand and prop() turns back into the
    // object.
    static int32_t add_prop()
    {
        return the_mission().add_mission_object(mission::kObjectAddedProp, 0, 0, frame_at(0, 0, 0), -1, -1);
    }
    static mission::MissionObject& prop(int32_t id) { return the_mission().get_mission_object(id); }

    int32_t m_saved_multiplier = 1;
    test_support::SettingsGuard<ui::BattleWindowState> m_window{ui::battle_window_state()};
};

// The window's value is stored as it is, while the mission's float is multiplied by the fixed
// point multiplier and rounded.
TEST_F(BattleValuesTest, TheWindowsAndTheMissionsValuesReachScripts)
{
    // With 100, 2.5 is stored as 250 and -1.234 as -123. 0.016 gives 1.6 and is stored as 2, so
    // the result is rounded to the nearest whole number and not cut off.
    script::script_context().fixed_point_multiplier = 100;
    ui::battle_window_state().script_value = 42;
    EXPECT_TRUE(run_block({{script::kOpStoreBattleWindowValue, {kRegister0}}}));
    EXPECT_EQ(reg(0), 42);

    struct Case {
        float value;
        int64_t stored;
    };
    const Case cases[] = {{2.5f, 250}, {-1.234f, -123}, {0.0f, 0}, {0.016f, 2}};
    for (const Case& c : cases) {
        the_mission().script_float_value = c.value;
        // Reset for each case, so that a store that did nothing cannot pass on the result of the
        // case before.
        reg(0) = kUntouched;
        EXPECT_TRUE(run_block({{script::kOpStoreMissionFloatValue, {kRegister0}}}));
        EXPECT_EQ(reg(0), c.stored) << c.value;
    }

    // Without a mission the statement still succeeds but leaves the register alone, so a script
    // keeps the value it had.
    mission::mission_holder().destroy_mission();
    reg(0) = kUntouched;
    EXPECT_TRUE(run_block({{script::kOpStoreMissionFloatValue, {kRegister0}}}));
    EXPECT_EQ(reg(0), kUntouched) << "no mission, no value";
    mission::mission_holder().create_mission();
}

// Missiles over a flat terrain, of the Sample's kinds: a bow and arrows whose
// contact trigger ends its shooter's stuck missiles.
class StuckMissileTest : public BattleValuesTest {
protected:
    // These indices follow the order of the list given to load_item_kinds and have to change with
    // it.
    static constexpr int32_t kBow = 0;
    static constexpr int32_t kArrows = 1;

    void SetUp() override
    {
        BattleValuesTest::SetUp();
        // Starts the mission clock at 100 units instead of zero. The ull suffix makes the
        // multiplication 64 bits wide.
        core::clock_ticks[core::kMissionClock] = 100ull * static_cast<uint64_t>(core::kClockTicksPerUnit);
        load_item_kinds({mission::make_test_bow(), mission::make_test_arrows()});
        core::TextFileReader reader;
        // The text holds the number of triggers, the trigger's code, and then its statement block,
        // here the one operation under test.
        open_text(reader, "1\n" + std::to_string(kContactTrigger) + "\n" +
                              script::block_text({{script::kOpEndTriggerAgentMissiles, {}}}));
        // The trigger is attached to the arrows and not to the bow, so it has to be found through
        // the missile's own item kind.
        script::get_item_kind(kArrows).triggers.read(reader, "Item");
        ASSERT_TRUE(script::get_item_kind(kArrows).triggers.has_trigger(kContactTrigger));

        // The site spans 100 units each way from the origin, which leaves every launch in these
        // tests, from x = 0 to x = 35, well inside it.
        load_site(0, "none", "none", -100.0f, -100.0f, 100.0f, 100.0f);
        mission::lay_flat_missile_field(the_mission());
    }

    // An arrow of the shooter, launched from (x, 0, 2) down into the ground.
    static mission::Missile& launch(int32_t shooter, float x)
    {
        mission::Mission& m = the_mission();
        // The direction has length 1. On a straight line from a height of 2 it meets the ground
        // after 2.5 units, at y = 1.5, so the flight is short.
        const int32_t id = m.launch_missile(false, core::Vec4{x, 0.0f, 2.0f, 0.0f}, core::Vec4{0.0f, 0.6f, -0.8f, 0.0f},
                                            script::ItemSlot(kBow, 0), script::ItemSlot(kArrows, 0), shooter, 20.0f,
                                            20.0f, -1);
        EXPECT_GE(id, 0);
        return m.get_missile(id);
    }
    static void fly(mission::Missile& missile)
    {
        // Ends as soon as the missile leaves the flying state, and after 50 steps, one second in
        // all, if it never does.
        for (int32_t frame = 0; frame < 50 && missile.state == mission::kMissileFlying; ++frame) {
            // The mission clock moves by the same 0.02 s as the flight step, so that times read
            // from the clock agree with the distance flown.
            advance_seconds(0.02f);
            missile.update_flight(0.02f);
        }
    }
    // The shooter's missile stuck as the state says, with its entity shown.
    static mission::Missile& stuck(int32_t shooter, int32_t state, float x)
    {
        // The state is set by hand and the missile never flies, so its contact trigger does not
        // run. A missile set up this way cannot end the others early.
        mission::Missile& missile = launch(shooter, x);
        missile.state = state;
        missile.stuck_object = 0;
        // A missile may have no entity. Where there is one it is shown, so that the operation
        // hiding it can be seen.
        if (missile.entity)
            missile.entity->visible = true;
        return missile;
    }
};

// Five missiles are set up as stuck, then a real arrow of kShooter hits the ground and its trigger
// runs the operation. Only that shooter's missiles in the ground or in a prop may end; those in an
// agent or a shield stay.
TEST_F(StuckMissileTest, AnArrowsContactTriggerEndsItsShootersMissilesInTheGroundAndInProps)
{
    struct Case {
        const char* what;
        int32_t shooter;
        int32_t state;
        int32_t state_after;
    };
    const Case cases[] = {
        {"in the ground", kShooter, mission::kMissileInScene, mission::kMissileEnded},
        {"in a prop", kShooter, mission::kMissileInObject, mission::kMissileEnded},
        {"in an agent", kShooter, mission::kMissileInBone, mission::kMissileInBone},
        {"in a shield", kShooter, mission::kMissileInShield, mission::kMissileInShield},
        {"another shooter's, in the ground", kOtherShooter, mission::kMissileInScene, mission::kMissileInScene},
    };
    // These pointers lead into the mission's missile pool and are read after one more launch, so
    // the pool must not move its missiles when it hands out a slot.
    std::vector<mission::Missile*> missiles;
    float x = 10.0f;
    for (const Case& c : cases)
        missiles.push_back(&stuck(c.shooter, c.state, x += 5.0f));

    mission::Missile& arrow = launch(kShooter, 0.0f);
    // Counted before the flight, because an arrow that strikes the ground could otherwise leave an
    // object behind; an equal count afterwards shows that none was added.
    const int32_t spent_before = the_mission().mission_object_pool.live_count();
    fly(arrow);
    EXPECT_EQ(arrow.state, mission::kMissileEnded) << "the arrow that struck the ground too";
    EXPECT_EQ(the_mission().mission_object_pool.live_count(), spent_before) << "and it left no pick-up item";
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(missiles[i]->state, cases[i].state_after);
        if (missiles[i]->entity) {
            // An ended missile must be hidden and the others must still be shown.
            EXPECT_EQ(missiles[i]->entity->visible, cases[i].state_after != mission::kMissileEnded);
        }
    }
    EXPECT_FALSE(logged("SCRIPT ERROR"));
}

// The operation depends on the code of the trigger being run, not just on the trigger context
// naming an agent.
TEST_F(StuckMissileTest, OutsideAContactTriggerNothingEnds)
{
    mission::Missile& missile = stuck(kShooter, mission::kMissileInScene, 10.0f);
    // Names the missile's own shooter, so the trigger code is the only thing missing when the
    // block runs without one. It stays set for the second run, which passes the code.
    script::trigger_context().current_agent = kShooter;
    EXPECT_TRUE(run_block({{script::kOpEndTriggerAgentMissiles, {}}}));
    EXPECT_EQ(missile.state, mission::kMissileInScene);
    // The same statement under the contact trigger's code does end it.
    script::StatementBlock block = test_support::make_block({{script::kOpEndTriggerAgentMissiles, {}}});
    script::run_statement_block(block, kContactTrigger, 0, 0, nullptr, nullptr);
    EXPECT_EQ(missile.state, mission::kMissileEnded);
}

// What is freed depends on whether the entity has meshes: with them, their bone matrices go and
// the light stays; without them, the light goes.
TEST_F(BattleValuesTest, FreeingAPropsMeshBuffersDropsItsSkinMatricesOrItsLight)
{
    const int32_t crate = add_prop();
    scene::Entity& entity = *prop(crate).entity;
    auto own = std::make_unique<resources::Mesh>();
    own->bone_matrices = std::make_unique<core::Matrix4[]>(2);
    // Ownership moves to the entity two lines on, so the mesh is reached through this reference
    // afterwards. It must not be used once clear_meshes has run.
    resources::Mesh& own_mesh = *own;
    entity.add_mesh(std::move(own));
    auto meta = std::make_unique<resources::MetaMesh>();
    auto lod = std::make_unique<resources::Mesh>();
    // The second mesh sits inside a meta mesh, which shows that the operation reaches nested
    // meshes as well as the entity's own.
    lod->bone_matrices = std::make_unique<core::Matrix4[]>(2);
    resources::Mesh& lod_mesh = *lod;
    meta->add_mesh(1, std::move(lod));
    entity.add_meta_mesh(std::move(meta));
    entity.attach_light(std::make_unique<core::Light>());
    // Taken after the light is attached, so the count includes it, and dropping the light has to
    // bring it down by one.
    const size_t lights = the_mission().scene->lights.size();

    EXPECT_TRUE(run_block({{script::kOpFreePropMeshBuffers, {crate}}}));
    EXPECT_EQ(own_mesh.bone_matrices, nullptr);
    EXPECT_EQ(lod_mesh.bone_matrices, nullptr);
    EXPECT_NE(entity.light, nullptr) << "an entity with meshes keeps its light";
    EXPECT_EQ(the_mission().scene->lights.size(), lights);

    // Removing the meshes makes the same statement take its other path, the one that drops the
    // light.
    entity.clear_meshes();
    EXPECT_TRUE(run_block({{script::kOpFreePropMeshBuffers, {crate}}}));
    EXPECT_EQ(entity.light, nullptr);
    EXPECT_EQ(the_mission().scene->lights.size(), lights - 1) << "the light left the scene's list";
    EXPECT_TRUE(run_block({{script::kOpFreePropMeshBuffers, {crate}}})) << "nothing left to free";
    EXPECT_FALSE(logged("SCRIPT ERROR"));

    expect_refused({script::kOpFreePropMeshBuffers, {kNoInstance}, "Invalid Scene_prop Instance ID: 99"});
}

// The prop's sound on the silent mixer, its play position set through the
// audio system.
class PropSoundTest : public BattleValuesTest {
protected:
    void SetUp() override
    {
        BattleValuesTest::SetUp();
        // Stays empty when the variable is not set, so TearDown can tell an unset variable from an
        // empty one. The text is copied because setenv may invalidate what getenv returned.
        if (const char* audio = std::getenv("ZYN2_AUDIO"))
            m_saved_audio = audio;
        // Set ahead of sound_system().start(), so that the system comes up on the silent mixer.
        setenv("ZYN2_AUDIO", "silent", 1);
        m_saved_switches = sound::sound_switches();
        sound::sound_switches() = {.sound = true, .music = true};
        config::settings::sound = config::settings::SoundSettings();
        m_tone = std::filesystem::path(testing::TempDir()) / "prop_tone.wav";
        // The length of 2 seconds is the basis for the percentages: 500 ms into the tone is 25
        // percent.
        ASSERT_TRUE(test_support::write_tone_file(m_tone.string(), test_support::SoundFileKind::wav_pcm16,
                                                  test_support::ToneSpec{.sample_rate = 8000, .seconds = 2.0}));
        sound::sound_system().start();
        ASSERT_NE(sound::sound_system().audio(), nullptr);
    }
    void TearDown() override
    {
        // The sound system lets go of its audio before the tone file is deleted and the
        // environment variable is put back.
        sound::sound_system().release();
        sound::sound_switches() = m_saved_switches;
        std::filesystem::remove(m_tone);
        if (m_saved_audio)
            setenv("ZYN2_AUDIO", m_saved_audio->c_str(), 1);
        else
            unsetenv("ZYN2_AUDIO");
        BattleValuesTest::TearDown();
    }

    // Plays the tone; the channel's index.
    int32_t play_tone(platform::ChannelHandle& channel)
    {
        // The audio system must be running, which SetUp asserts. The caller's handle is filled in
        // too, since the test needs it later to move and stop the channel.
        platform::AudioSystem& audio = *sound::sound_system().audio();
        platform::SoundHandle sound;
        EXPECT_EQ(audio.create_sound(m_tone.string(), 0, sound), platform::AudioResult::ok);
        EXPECT_EQ(audio.play_sound(sound, false, channel), platform::AudioResult::ok);
        int32_t index = -1;
        EXPECT_EQ(audio.get_channel_index(channel, index), platform::AudioResult::ok);
        return index;
    }

    std::filesystem::path m_tone;
    std::optional<std::string> m_saved_audio;
    sound::SoundSwitches m_saved_switches;
    test_support::SettingsGuard<config::settings::SoundSettings> m_sound{config::settings::sound};
};

// The operation finds the sound through the channel index kept on the prop and divides the play
// position by the sound's length. It gives -1 when the prop has no playing channel.
TEST_F(PropSoundTest, ProgressInPercentOfThePropsSoundAndMinusOneWithoutOne)
{
    const int32_t crate = add_prop();
    platform::ChannelHandle channel;
    const int32_t index = play_tone(channel);
    ASSERT_GE(index, 0);
    platform::AudioSystem& audio = *sound::sound_system().audio();

    reg(0) = kUntouched;
    // The tone is already playing at this point but is not linked to the prop, so a playing
    // channel alone must not count.
    EXPECT_TRUE(run_block({{script::kOpStorePropSoundProgress, {kRegister0, crate}}}));
    EXPECT_EQ(reg(0), -1) << "the prop plays no sound";

    prop(crate).sound_channel.set(index);
    struct Case {
        uint32_t milliseconds;
        int64_t percent;
    };
    // 1990 ms of 2000 is 99.5 percent and is stored as 99: the fraction is dropped, so a sound
    // that has not finished does not read as 100.
    for (const Case c : {Case{0, 0}, Case{500, 25}, Case{1990, 99}}) {
        ASSERT_EQ(audio.set_channel_position(channel, c.milliseconds, platform::TimeUnit::milliseconds),
                  platform::AudioResult::ok);
        EXPECT_TRUE(run_block({{script::kOpStorePropSoundProgress, {kRegister0, crate}}}));
        EXPECT_EQ(reg(0), c.percent) << c.milliseconds;
    }

    ASSERT_EQ(audio.stop_channel(channel), platform::AudioResult::ok);
    // Set again after the stop, so that the prop still points at a channel. The -1 must then come
    // from asking the sound system and not from an empty index.
    prop(crate).sound_channel.set(index);  // an index the channel's end has not cleared
    EXPECT_TRUE(run_block({{script::kOpStorePropSoundProgress, {kRegister0, crate}}}));
    EXPECT_EQ(reg(0), -1) << "the sound system says the channel does not play";
    EXPECT_FALSE(logged("SCRIPT ERROR"));

    expect_refused(
        {script::kOpStorePropSoundProgress, {kRegister0, kNoInstance}, "Invalid Scene_prop Instance ID: 99"});
}

// The point lies 0.4 ahead of the agent along its facing. Its height is that of the floor there,
// or the agent's own height where the floor has ended.
TEST_F(BattleValuesTest, TheGroundAheadOfAnAgentIsTheRegistersOrigin)
{
    load_props("1\nspr_floor 0 0 none none 0\n");
    // The cases place the floor's edges at x = -2 and x = 2, and the prop itself stands at a
    // height of 0.3.
    script::get_scene_prop_kind(0).body = &make_square_body(2.0f, 0.0f);
    (void)the_mission().add_mission_object(mission::kObjectAddedProp, 0, 0, frame_at(0, 0, 0.3f), -1, -1);
    mission::Agent& agent = add_agent();

    struct Case {
        const char* what;
        core::Vec4 position;
        core::Vec4 facing;
        core::Vec4 expected;
    };
    // From x = -2.2 at height 0 the point falls at -1.8, on the floor, so it rises to 0.3. From
    // 1.9 it falls at 2.3, past the edge, and keeps the agent's 0.3.
    const Case cases[] = {
        {"onto the floor", {0, 0, 0.3f, 0}, {0, 1, 0, 0}, {0, 0.4f, 0.3f, 0}},
        {"up onto the floor", {-2.2f, 0, 0, 0}, {1, 0, 0, 0}, {-1.8f, 0, 0.3f, 0}},
        {"past the floor's edge, at the agent's height", {1.9f, 0, 0.3f, 0}, {1, 0, 0, 0}, {2.3f, 0, 0.3f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        agent.position = c.position;
        agent.facing = c.facing;
        pos(2).set_identity();
        // Turns the axes away from the identity, so that finding the identity afterwards means the
        // operation wrote the whole frame and not just the origin.
        pos(2).rotate_z(1.0f);
        EXPECT_TRUE(run_block({{script::kOpStoreLookAheadPoint, {2, agent.id()}}}));
        EXPECT_NEAR(pos(2).origin.x, c.expected.x, 1e-4f);
        EXPECT_NEAR(pos(2).origin.y, c.expected.y, 1e-4f);
        EXPECT_NEAR(pos(2).origin.z, c.expected.z, 1e-4f);
        EXPECT_FLOAT_EQ(pos(2).f.y, 1.0f) << "the axes are the identity";
        EXPECT_FLOAT_EQ(pos(2).s.x, 1.0f);
    }
    EXPECT_FALSE(logged("SCRIPT ERROR"));

    // An origin that no case produces, there to show that a refused agent leaves the register as
    // it was.
    pos(2).origin = core::Vec4{7, 7, 7, 0};
    expect_refused({script::kOpStoreLookAheadPoint, {2, kNoInstance}, "Invalid Agent ID: 99"});
    EXPECT_EQ(pos(2).origin.x, 7.0f);
    // The refusal just checked has logged an invalid agent id, which would make the last
    // expectation fail if it were still there.
    clear_log();
    // Both operands are bad here, and only the register may be named, which shows which of the two
    // is looked at first.
    run_block({{script::kOpStoreLookAheadPoint, {200, kNoInstance}}});
    EXPECT_TRUE(logged("SCRIPT ERROR: Invalid Register ID: 200"));
    EXPECT_FALSE(logged("Invalid Agent ID")) << "the register is checked first";
}

}  // namespace

}  // namespace zyn::extension
