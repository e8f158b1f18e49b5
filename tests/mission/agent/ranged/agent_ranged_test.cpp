// The ranged weapon step under scripted input: a crossbow's reload from
// start to completion with its mission-template triggers, the refusal
// messages once per press, the bow's launch speed from skill and weather,
// and the shot spread's bounds.

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "mission/agent/combat/agent_combat_fixture.h"
#include "mission/agent/agent_pending_steps.h"
#include "mission/agent/agent_sound_fixture.h"
#include "config/battle_settings.h"
#include "core/files/text_file_reader.h"
#include "core/random/crt_random.h"
#include "core/text/language_table.h"
#include "mission/agent/ranged/ranged_control.h"
#include "script/records/mission_template.h"
#include "script/items/item_kind.h"
#include "script/records/troop.h"

namespace zyn::mission {
namespace {

// Drives ranged combat on fixture agents and checks the outcome of each press. Most tests arm an
// agent with item slots, hold input bits in action_controls, step frames, then read the attack
// phase, the slots' used amounts and either the script trace, the playing sounds or the screen
// log. The last ones skip the input and call the speed, spread, aim error and ammunition methods
// directly. The fixture loads items and reload triggers first, since agents name items by index,
// and puts the global battle settings back afterwards.
constexpr int32_t kAgentRangedBow = 0;
// Item constants are positions in the list SetUp passes to load_items: arrows second, so 1, and
// the sword last, so 4. Reordering that list without changing these arms the agents with the wrong
// items.
constexpr int32_t kArrows = 1;
constexpr int32_t kAgentRangedCrossbow = 2;
constexpr int32_t kBolts = 3;
constexpr int32_t kSword = 4;
// The traced codes are the trigger numbers -105 and -106 without their sign, so an expected trace
// reads as the order in which the triggers ran.
constexpr int32_t kReloadStarted = 105;
constexpr int32_t kReloadEnded = 106;
constexpr int32_t kPowerDraw = 33;

class AgentRangedTest : public AgentCombatTest {
protected:
    void SetUp() override
    {
        AgentCombatTest::SetUp();
        script::ItemText bow;
        bow.id = "itm_bow";
        bow.flags = script::kItemTypeBow;
        bow.capabilities = 0x1000;
        // This 50 is a factor in the launch speeds expected further down, as is the bow's
        // difficulty of 2 through the power draw it allows.
        bow.missile_speed = 50;
        bow.difficulty = 2;
        bow.speed_rating = 100;
        bow.thrust_damage = 20;
        script::ItemText arrows;
        arrows.id = "itm_arrows";
        arrows.flags = script::kItemTypeArrows;
        // Slots store rounds used, not rounds left, so an arrow slot made with 30 is spent and one
        // made with 10 still has 20.
        arrows.max_ammo = 30;
        arrows.weapon_length = 95;
        script::ItemText crossbow;
        crossbow.id = "itm_crossbow";
        crossbow.flags = script::kItemTypeCrossbow;
        crossbow.capabilities = 0x4000;
        // With a load of one, a used amount of 1 means an empty crossbow and 0 a loaded one.
        crossbow.max_ammo = 1;
        crossbow.speed_rating = 100;
        script::ItemText bolts;
        bolts.id = "itm_bolts";
        bolts.flags = script::kItemTypeBolts;
        bolts.max_ammo = 10;
        script::ItemText sword;
        sword.id = "itm_sword";
        sword.flags = script::kItemTypeOneHanded;
        load_items({bow, arrows, crossbow, bolts, sword});

        // The reload triggers trace their code and the agent they name.
        std::ostringstream text;
        // The 2 that ends the header is the number of triggers that follow. Each has its number,
        // two zeros, an empty block and then the block that traces, so a change in the number of
        // triggers must change the count too.
        text << "1\nmt_range Range 0 0 Range\n0\n2\n"
             << "-105 0 0\n"
             << script::block_text({}) << trace_block(kReloadStarted) << "-106 0 0\n"
             << script::block_text({}) << trace_block(kReloadEnded);
        core::TextFileReader reader;
        open_text(reader, text.str());
        script::read_mission_templates(reader);
        // No agent is the player by default; the refusal test names its own agent here, as it
        // reads the messages on the player's screen.
        the_mission().player_agent = -1;
    }
    // Undoes this fixture's own work before the base class takes down what it rests on. It runs
    // even when an ASSERT ends a test early, so changed settings don't reach the next test.
    void TearDown() override
    {
        script::clear_mission_templates();
        restore_battle();
        AgentCombatTest::TearDown();
    }

    static std::string trace_block(int32_t code) { return script::block_text({{script::kTestTrace, {code}}}); }

    // A crossbowman on foot: the crossbow in slot 0, bolts in slot 1.
    Agent& add_crossbowman(int32_t bolts_used)
    {
        // bolts_used counts spent bolts, so 0 gives a full slot of 10. A test that wants a reload
        // must still mark the crossbow in slot 0 as empty.
        Agent& agent = add_human();
        wield(agent, 0, 0, kAgentRangedCrossbow);
        agent.items[1] = script::ItemSlot(kBolts, static_cast<uint32_t>(bolts_used));
        return agent;
    }

    // Copied while the fixture is constructed, which is before SetUp and the test body, so it
    // holds the settings from before any change made here.
    config::settings::BattleSettings m_saved_battle = config::settings::battle;
    void restore_battle() { config::settings::battle = m_saved_battle; }
};

TEST_F(AgentRangedTest, AnEmptyCrossbowReloadsOneBoltWithTheReloadTriggers)
{
    Agent& agent = add_crossbowman(0);
    agent.items[0].set_amount_byte(1);  // fired: empty
    agent.action_controls = kInputAttackThrust;
    step(agent);
    ASSERT_EQ(agent.attack.attack_phase, kRangedReloading);
    EXPECT_EQ(agent.channels[kUpperChannel].action, 184) << "the crossbow reload on foot";
    EXPECT_EQ(m_executor.trace, (std::vector<int64_t>{kReloadStarted}));

    // The reload plays out with the input held.
    for (int32_t frame = 0; frame < 60 && agent.attack.attack_phase == kRangedReloading; ++frame)
        step(agent);
    // The loop also gives up after 60 frames, so this check is what tells a finished reload from
    // one that never ends.
    EXPECT_EQ(agent.attack.attack_phase, kRangedIdle);
    // The two amounts move in opposite directions: the crossbow's used count falls from 1 to 0
    // while the bolts' rises from 0 to 1.
    EXPECT_EQ(agent.items[0].get_used_amount(), 0) << "loaded";
    EXPECT_EQ(agent.items[1].get_used_amount(), 1) << "one bolt taken";
    EXPECT_EQ(m_executor.trace, (std::vector<int64_t>{kReloadStarted, kReloadEnded}));
}

TEST_F(AgentRangedTest, AReloadCancelledByMovingRaisesTheEndTriggerAndTakesNothing)
{
    Agent& agent = add_crossbowman(0);
    agent.items[0].set_amount_byte(1);
    agent.action_controls = kInputAttackThrust;
    step(agent);
    ASSERT_EQ(agent.attack.attack_phase, kRangedReloading);
    // The attack stays held, so the forward input is the one change between the two frames and
    // must be what cancels the reload.
    agent.action_controls = kInputAttackThrust | kInputForward;
    step(agent);
    EXPECT_EQ(agent.attack.attack_phase, kRangedIdle);
    EXPECT_EQ(agent.items[0].get_used_amount(), 1) << "still empty";
    EXPECT_EQ(agent.items[1].get_used_amount(), 0);
    // A cancelled reload leaves the same trace as a completed one. A script that needs to know
    // which it was has to look at the ammunition.
    EXPECT_EQ(m_executor.trace, (std::vector<int64_t>{kReloadStarted, kReloadEnded}));
}

// The crossbow's reload sound, started by the reload's own sound event,
// ends when the reload is cancelled and when the hand no longer holds the
// crossbow; a reload that goes on keeps it.
TEST_F(AgentRangedTest, TheReloadSoundStopsOnACancelAndWhenTheHandLosesTheCrossbow)
{
    ProgramSilentSound sound({"snd_reload_crossbow"});
    struct Case {
        const char* what;
        uint32_t input;  // held in the next frame
        int32_t hand;    // the slot wielded in the next frame: 0 the crossbow, -1 nothing, 2 a sword
        bool still_playing;
    };
    const Case cases[] = {
        {"the reload goes on", kInputAttackThrust, 0, true},
        {"cancelled by a block", kInputAttackThrust | kInputDefendHold, 0, false},
        {"cancelled by walking", kInputAttackThrust | kInputForward, 0, false},
        {"the hand holds nothing", kInputAttackThrust, -1, false},
        {"the hand holds a sword", kInputAttackThrust, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Agent& agent = add_crossbowman(0);
        agent.items[0].set_amount_byte(1);
        // Gives the case with hand 2 a real weapon to switch to; the other cases carry the sword
        // unused.
        agent.items[2] = script::ItemSlot(kSword, 0u);
        agent.action_controls = kInputAttackThrust;
        step(agent);
        ASSERT_EQ(agent.attack.attack_phase, kRangedReloading);
        // Raises the sound event by hand on the action now playing, so the test doesn't depend on
        // when the animation would reach it.
        fire_sequence_event(agent, kUpperChannel, agent.channels[kUpperChannel].action, 0, 0);
        // Without this check the cases that expect silence would pass even if the sound had never
        // started.
        ASSERT_EQ(sound.playing("snd_reload_crossbow").size(), 1u);
        agent.action_controls = c.input;
        agent.wielded[0] = c.hand;
        step(agent);
        EXPECT_EQ(sound.playing("snd_reload_crossbow").size(), c.still_playing ? 1u : 0u);
        // The cases share one sound object, so a sound left from the case that goes on would be
        // counted in the next one.
        sound.stop_all();
    }
}

TEST_F(AgentRangedTest, AJumpingShooterStartsNoShotOrReloadWhileTheRangedSwitchBarsIt)
{
    constexpr int32_t kJumpAction = 3;
    struct Case {
        const char* what;
        int32_t weapon;
        bool ranged_switch;  // [Battle] bNoAttackingWhileJumpingRanged
        int32_t lower;       // lower-body action while the attack is pressed
        int32_t phase;       // melee state after the press
    };
    // Both weapons are tried in a jump with the switch on and off. The last row keeps the switch
    // on but stands still, which shows that the switch alone bars nothing.
    const Case cases[] = {
        {"a bow drawn in a jump with the switch on", kAgentRangedBow, true, kJumpAction, kRangedIdle},
        {"an empty crossbow reloaded in a jump with the switch on", kAgentRangedCrossbow, true, kJumpAction,
         kRangedIdle},
        {"a bow drawn in a jump with the switch off", kAgentRangedBow, false, kJumpAction, kRangedAiming},
        {"an empty crossbow reloaded in a jump with the switch off", kAgentRangedCrossbow, false, kJumpAction,
         kRangedReloading},
        {"a bow drawn standing with the switch on", kAgentRangedBow, true, -1, kRangedAiming},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        config::settings::battle.bNoAttackingWhileJumpingRanged = c.ranged_switch;
        Agent& agent = add_human();
        wield(agent, 0, 0, c.weapon);
        if (c.weapon == kAgentRangedCrossbow) {
            // A press on a loaded crossbow would not ask for a reload, so it must be empty for the
            // reloading rows to mean anything.
            agent.items[0].set_amount_byte(1);  // fired: empty
            agent.items[1] = script::ItemSlot(kBolts, 0);
        } else {
            agent.items[1] = script::ItemSlot(kArrows, 0);
        }
        if (c.lower >= 0) {
            ASSERT_TRUE(agent.set_action(kLowerChannel, c.lower));
        }
        play(agent, 0.0f);
        agent.action_controls = kInputAttackThrust;
        step(agent);
        EXPECT_EQ(agent.attack.attack_phase, c.phase);
    }
}

TEST_F(AgentRangedTest, ARefusalShowsItsMessageOncePerPress)
{
    struct Case {
        const char* what;
        int32_t weapon;
        int32_t ammo;       // -1: none carried
        int32_t ammo_used;  // of the ammunition slot
        const char* message;
    };
    const Case cases[] = {
        {"empty crossbow, no bolts", kAgentRangedCrossbow, -1, 0, "ui_you_are_not_carrying_any_bolts"},
        {"empty crossbow, bolts spent", kAgentRangedCrossbow, kBolts, 10, "ui_no_more_bolts"},
        {"bow, no arrows", kAgentRangedBow, -1, 0, "ui_you_are_not_carrying_any_arrows"},
        {"bow, arrows spent", kAgentRangedBow, kArrows, 30, "ui_no_more_arrows"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Agent& agent = add_human();
        the_mission().player_agent = agent.id();
        wield(agent, 0, 0, c.weapon);
        if (c.weapon == kAgentRangedCrossbow)
            agent.items[0].set_amount_byte(1);
        if (c.ammo >= 0)
            agent.items[1] = script::ItemSlot(c.ammo, static_cast<uint32_t>(c.ammo_used));
        // The log outlives each case, and messages from the one before would spoil the count of
        // two.
        m_log->clear();
        agent.action_controls = kInputAttackThrust;
        // Five held frames, one released and one pressed again make six frames with the attack
        // down but two presses. A message per frame would give six.
        for (int32_t frame = 0; frame < 5; ++frame)
            step(agent);
        agent.action_controls = 0;
        step(agent);
        agent.action_controls = kInputAttackThrust;
        step(agent);
        ASSERT_EQ(m_log->screen().size(), 2u) << "once for each of the two presses";
        EXPECT_EQ(m_log->screen()[0].text, core::localize(core::EngineString(c.message)).c_str());
        EXPECT_EQ(m_log->screen()[0].argb, 0xfffffefbu);
        EXPECT_EQ(agent.attack.attack_phase, kRangedIdle);
    }
}

TEST_F(AgentRangedTest, ABowLaunchesFasterWithPowerDrawAndSlowerInRain)
{
    set_all_skill_max_levels(10);
    script::TroopText archer;
    archer.id = "trp_archer";
    archer.skills = {{kPowerDraw, 4}};
    load_troops(archer.text(), 1);
    Agent& agent = add_human();
    agent.troop = 0;
    wield(agent, 0, 0, kAgentRangedBow);
    agent.items[1] = script::ItemSlot(kArrows, 0);
    // Difficulty 2 allows 6 levels of power draw; the troop has 4: 1 + 0.12 x 4.
    EXPECT_FLOAT_EQ(agent.get_missile_speed(), std::sqrt(1.48f) * 50.0f * 1.2f);
    the_mission().weather.precipitation = scene::Weather::kPrecipitationRain;
    // The rain factor sits under the root, so 0.9 costs about 5 percent of the speed, not 10:
    // roughly 73.0 falls to 69.2.
    EXPECT_FLOAT_EQ(agent.get_missile_speed(), std::sqrt(1.48f * 0.9f) * 50.0f * 1.2f);
    the_mission().weather.precipitation = -1;
    agent.items[0] = script::ItemSlot();
    EXPECT_FLOAT_EQ(agent.get_missile_speed(), 12.0f) << "no item: base 10 x 1.2";
}

TEST_F(AgentRangedTest, TheShotNeverLeavesTheSpreadConeAndFollowsTheAimWithoutSpread)
{
    Agent& agent = add_human();
    // The aim has length 1 (0.36 + 0.64), so its dot product with a unit shot is the cosine of the
    // angle between them.
    const core::Vec4 aim{0.6f, 0.8f, 0.0f, 0.0f};
    const core::Vec4 exact = agent.apply_shot_spread(0.0f, aim);
    EXPECT_NEAR(exact.x, aim.x, 1e-6f);
    EXPECT_NEAR(exact.y, aim.y, 1e-6f);
    EXPECT_NEAR(exact.z, 0.0f, 1e-6f);
    const float spread = 0.1f;
    for (int32_t shot = 0; shot < 200; ++shot) {
        const core::Vec4 d = agent.apply_shot_spread(spread, aim);
        EXPECT_NEAR(d.dot3(d), 1.0f, 1e-5f);
        // Rounding can lift the dot product just above 1, where acos gives NaN and the comparison
        // would fail, hence the min.
        EXPECT_LE(std::acos(std::min(d.dot3(aim), 1.0f)), spread + 1e-4f);
    }
}

// The AI's aim error: with nothing moving and no weapon, (g + 1) x 0.65 / 20
// at the default AI level (g = 1), and at night 0.001 more per metre to the
// target. The same draws spread both, so night scales each component alike.
TEST_F(AgentRangedTest, AtNightTheAisAimErrorGrowsWithTheDistance)
{
    Agent& archer = add_agent();
    Agent& target = add_agent(kAgentHuman, 1);
    target.position = core::Vec4{0.0f, 100.0f, 0.0f, 0.0f};
    the_mission().weather.fog_distance = 0.0f;
    // The generator's state is global; it is saved here and put back after both calls, so the
    // fixed seed doesn't carry over into other tests.
    const uint32_t state = core::crt_rand_state();
    const auto error_with = [&](bool day) {
        campaign().daytime = day;
        // Seeding again before each call gives day and night the same draws, which leaves the
        // night term as the one difference.
        core::crt_srand(7);
        return archer.aim_error(target);
    };
    const core::Vec4 day = error_with(true);
    const core::Vec4 night = error_with(false);
    core::crt_set_rand_state(state);
    campaign().daytime = true;
    // By day this is 0.065. The target stands 100 metres off, so night adds 0.1 and the scale is
    // 0.165 / 0.065, about 2.54.
    const float by_day = 2.0f * 0.65f / 20.0f;
    const float scale = (by_day + 100.0f * 0.001f) / by_day;
    // A zero component would satisfy the scaling checks below whatever the scale, so the day's
    // error must not be zero.
    EXPECT_NE(day.x, 0.0f);
    EXPECT_NEAR(night.x, day.x * scale, 1e-6f);
    EXPECT_NEAR(night.y, day.y * scale, 1e-6f);
    EXPECT_NEAR(night.z, day.z * scale, 1e-6f);
    EXPECT_LE(std::fabs(day.x), 0.5f * by_day);
}

TEST_F(AgentRangedTest, AmmunitionIsFoundInTheFirstSlotWithRoundsAndCounted)
{
    Agent& agent = add_human();
    wield(agent, 0, 0, kAgentRangedBow);
    agent.items[1] = script::ItemSlot(kArrows, 30);  // spent
    agent.items[2] = script::ItemSlot(kArrows, 10);  // 20 left
    const AmmoFound found = agent.find_ammo(-1);
    EXPECT_EQ(found.slot, 2);
    EXPECT_EQ(found.left, 20);
    // Carried is the capacity of both arrow slots, 30 + 30, spent rounds included, while left
    // counts the 20 in the slot found.
    EXPECT_EQ(found.carried, 60);
    EXPECT_EQ(agent.consume_ammo(3), 3);
    // Taking three raises the used amount from 10 to 13, which leaves 17 in the slot.
    EXPECT_EQ(agent.items[2].get_used_amount(), 13);
    agent.set_ammo_amount(kArrows, 25);
    EXPECT_EQ(agent.count_ammo(), 25);
    agent.refill_ammo();
    // A refill restores the slot that began spent as well, so the count reaches the full 60 and
    // not just the 20 there at the start.
    EXPECT_EQ(agent.count_ammo(), 60);
}

}  // namespace
}  // namespace zyn::mission
