/*
 * Runs script statements one at a time and checks comparisons, game settings, weather values, key
 * tests and text results. A test puts values in registers or global state, calls run for a
 * statement's true or false result or compute for the number it stores, then reads the settings,
 * registers or log directly. Settings, input state and the current Game are shared by the whole
 * process, so tests set what they depend on first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>

#include "config/config_store.h"
#include "input/game_keys.h"
#include "input/input_state.h"
#include "operations/operation_fixture.h"
#include "ui/manager/ui_manager.h"

namespace zyn::operations {

namespace {

// The input state's keys and script keys and the game keys' bindings, put
// back when the test ends.
class InputGuard {
public:
    // Must be constructed before a test touches the input state, since whatever is there at this
    // point is what the destructor writes back.
    InputGuard()
    {
        const input::InputState& input = input::input_state();
        std::copy(std::begin(input.keys), std::end(input.keys), std::begin(m_keys));
        std::copy(std::begin(input.previous_keys), std::end(input.previous_keys), std::begin(m_previous_keys));
        m_omitted_keys = input.omitted_keys;
        // The two-dimensional table is copied as one flat run of kGameKeyCount * kGameKeySlots
        // elements. This relies on m_bindings having the same dimensions, so that each flat
        // position means the same key and slot on both sides.
        std::copy(&input::game_key_bindings[0][0],
                  &input::game_key_bindings[0][0] + input::kGameKeyCount * input::kGameKeySlots, &m_bindings[0][0]);
    }
    // Runs on every way out of the test's scope, including the early return of a failed ASSERT, so
    // changed keys and bindings don't reach the next test.
    ~InputGuard()
    {
        input::InputState& input = input::input_state();
        std::copy(std::begin(m_keys), std::end(m_keys), std::begin(input.keys));
        std::copy(std::begin(m_previous_keys), std::end(m_previous_keys), std::begin(input.previous_keys));
        input.omitted_keys = m_omitted_keys;
        std::copy(&m_bindings[0][0], &m_bindings[0][0] + input::kGameKeyCount * input::kGameKeySlots,
                  &input::game_key_bindings[0][0]);
    }
    // A copy would restore the same saved state a second time, at the end of its own lifetime, and
    // could overwrite changes made in between.
    InputGuard(const InputGuard&) = delete;
    InputGuard& operator=(const InputGuard&) = delete;

private:
    int32_t m_keys[input::InputState::kKeyCount] = {};
    int32_t m_previous_keys[input::InputState::kKeyCount] = {};
    std::vector<int32_t> m_omitted_keys;
    input::GameKey m_bindings[input::kGameKeyCount][input::kGameKeySlots];
};

// Written to keys and previous_keys for a key that is held; the tests write 0 for a key that is
// up.
constexpr int32_t kKeyDownState = 0x80;

class ComparisonsAndSettingsTest : public OperationTest {};

TEST_F(ComparisonsAndSettingsTest, ComparisonsUseTheFull64BitValues)
{
    struct Case {
        uint32_t opcode;
        int64_t a, b, c;
        bool expected;
    };
    // 0x100000005 and 5 have equal low halves, and 0x100000000 has a low half of 0, so a
    // comparison cut to 32 bits would get both rows wrong. The range includes its lower bound and
    // excludes its upper one: with 3 and 6, 3 is inside and 6 is not.
    const Case cases[] = {
        {script::kOpGreaterOrEqual, 5, 5, 0, true}, {script::kOpGreaterOrEqual, 4, 5, 0, false},
        {script::kOpEqual, 5, 5, 0, true},          {script::kOpEqual, 0x100000005, 5, 0, false},
        {script::kOpGreater, 5, 5, 0, false},       {script::kOpGreater, 0x100000000, 1, 0, true},
        {script::kOpGreater, -1, -2, 0, true},      {script::kOpInRange, 3, 3, 6, true},
        {script::kOpInRange, 6, 3, 6, false},       {script::kOpInRange, 2, 3, 6, false},
    };
    for (const Case& c : cases) {
        context().registers[1] = c.a;
        context().registers[2] = c.b;
        context().registers[3] = c.c;
        // Three operands are passed for every opcode; the two-operand comparisons have 0 in the
        // third.
        EXPECT_EQ(run(c.opcode, {test_support::reg(1), test_support::reg(2), test_support::reg(3)}), c.expected)
            << c.opcode << " " << c.a << " " << c.b;
    }
    EXPECT_FALSE(run(script::kOpAlwaysFalse, {}));
    // kNeg is combined into the opcode word and inverts the result, so the statement that is
    // always false becomes true.
    EXPECT_TRUE(run(script::kOpAlwaysFalse | test_support::kNeg, {}));
}

TEST_F(ComparisonsAndSettingsTest, DamageFactorsByPercentAndByLevel)
{
    struct Case {
        uint32_t set_opcode, get_opcode;
        // Mode 0 means value is a level from 0 to 2, and mode 1 means it is a percentage.
        int64_t value, mode;
        float factor;            // after the set
        int64_t level, percent;  // read back
    };
    // Levels 0, 1 and 2 set the factors 0.25, 0.5 and 1.0. A percentage can fall between them and
    // still reads back as a level: 60 gives 0.6 and level 1, 80 gives 0.8 and level 2.
    const Case cases[] = {
        {script::kOpSetDamageToSelf, script::kOpStoreDamageToSelf, 0, 0, 0.25f, 0, 25},
        {script::kOpSetDamageToSelf, script::kOpStoreDamageToSelf, 1, 0, 0.5f, 1, 50},
        {script::kOpSetDamageToSelf, script::kOpStoreDamageToSelf, 2, 0, 1.0f, 2, 100},
        {script::kOpSetDamageToSelf, script::kOpStoreDamageToSelf, 60, 1, 0.6f, 1, 60},
        {script::kOpSetDamageToSelf, script::kOpStoreDamageToSelf, 80, 1, 0.8f, 2, 80},
        {script::kOpSetDamageToFriends, script::kOpStoreDamageToFriends, 0, 0, 0.25f, 0, 25},
        {script::kOpSetDamageToFriends, script::kOpStoreDamageToFriends, 100, 1, 1.0f, 2, 100},
    };
    for (const Case& c : cases) {
        // A reference to the live setting, so it can be bound before the statement runs and still
        // show the new value afterwards.
        const float& factor = c.set_opcode == script::kOpSetDamageToSelf ? config::settings::battle.fDamageToSelf
                                                                         : config::settings::battle.fDamageToFriends;
        EXPECT_TRUE(run(c.set_opcode, {c.value, c.mode}));
        EXPECT_FLOAT_EQ(factor, c.factor) << c.set_opcode << " " << c.value << " " << c.mode;
        // The register starts at -1, which no row expects, so an opcode that stores nothing fails
        // here. The operand picks the form read back: 0 for the level, 1 for the percentage.
        EXPECT_EQ(compute(c.get_opcode, -1, {0}), c.level) << c.set_opcode << " " << c.value;
        EXPECT_EQ(compute(c.get_opcode, -1, {1}), c.percent) << c.set_opcode << " " << c.value;
    }
}

TEST_F(ComparisonsAndSettingsTest, SettersIgnoreValuesOutsideTheirRange)
{
    // Valid starting values that none of the rejected statements would produce. 0.7, for example,
    // is not the factor of any level, so a level wrongly accepted would show.
    config::settings::battle.fDamageToSelf = 0.7f;
    config::settings::battle.iCombatSpeed = 2;
    config::settings::battle.fBattleSize = 1.0f;
    config::settings::battle_ai.iReduceBattleAi = 1;
    config::settings::campaign_ai.iReduceCampaignAi = 1;
    // Several of these lie just past a limit: level 3, 101 percent and battle size 10001. The
    // accepted 10000 further down marks the other side of that last limit.
    const test_support::TestStatement ignored[] = {
        {script::kOpSetDamageToSelf, {3, 0}},  {script::kOpSetDamageToSelf, {101, 1}},
        {script::kOpSetDamageToSelf, {-1, 1}}, {script::kOpSetCombatSpeed, {5}},
        {script::kOpSetCombatSpeed, {-1}},     {script::kOpSetBattleSize, {10001}},
        {script::kOpSetBattleSize, {-1}},      {script::kOpSetBattleAi, {3}},
        {script::kOpSetCampaignAi, {-1}},
    };
    for (const test_support::TestStatement& s : ignored) {
        // Statements with a single operand get 0 as a second one. An ignored value still counts as
        // success, so the statement returns true.
        EXPECT_TRUE(run(s.word, {s.operands[0], s.operands.size() > 1 ? s.operands[1] : 0})) << s.word;
    }
    EXPECT_FLOAT_EQ(config::settings::battle.fDamageToSelf, 0.7f);
    EXPECT_EQ(config::settings::battle.iCombatSpeed, 2);
    EXPECT_FLOAT_EQ(config::settings::battle.fBattleSize, 1.0f);
    EXPECT_EQ(config::settings::battle_ai.iReduceBattleAi, 1);
    EXPECT_EQ(config::settings::campaign_ai.iReduceCampaignAi, 1);
    // Ignoring a value is silent, unlike the physics step, which reports a script error when it
    // has to raise a value.
    EXPECT_TRUE(log_lines().empty());

    // Battle size is given in thousandths: 10000 is stored as 10.0 and reads back as 10000.
    EXPECT_TRUE(run(script::kOpSetBattleSize, {10000}));
    EXPECT_FLOAT_EQ(config::settings::battle.fBattleSize, 10.0f);
    EXPECT_EQ(compute(script::kOpStoreBattleSize, -1, {}), 10000);
    EXPECT_TRUE(run(script::kOpSetCombatSpeed, {4}));
    EXPECT_EQ(compute(script::kOpStoreCombatSpeed, -1, {}), 4);
    EXPECT_TRUE(run(script::kOpSetBattleAi, {0}));
    EXPECT_EQ(compute(script::kOpStoreBattleAi, -1, {}), 0);
    EXPECT_TRUE(run(script::kOpSetCampaignAi, {2}));
    EXPECT_EQ(compute(script::kOpStoreCampaignAi, -1, {}), 2);
}

TEST_F(ComparisonsAndSettingsTest, PhysicsStepReachesNoConfigurationFile)
{
    // The step is given in hundredths, so 5 becomes 0.05.
    EXPECT_TRUE(run(script::kOpSetMaxDeltaTimeStep, {5}));
    EXPECT_FLOAT_EQ(config::settings::physics.fMaxDeltaTimeStep, 0.05f);
    // Held until the test ends, so that the entry found is also read under the lock.
    std::lock_guard<std::recursive_mutex> lock(config::config_store_mutex());
    const config::ConfigEntry* entry = config::config_store.find("Physics", "fMaxDeltaTimeStep");
    // ASSERT rather than EXPECT, because the next line dereferences the pointer.
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->file_index, config::ConfigStore::kNoFile);
}

TEST_F(ComparisonsAndSettingsTest, APhysicsStepOfZeroOrLessIsRaisedToTheSmallestStepAndReported)
{
    struct Case {
        int64_t fixed_point;
        float step;
        bool reported;
    };
    // The smallest valid input, 1, gives 0.01. Zero and below give 0.001, which is smaller than
    // any whole positive input can produce.
    const Case cases[] = {{0, 0.001f, true}, {-5, 0.001f, true}, {1, 0.01f, false}};
    for (const Case& c : cases) {
        // Keeps the reports of the first two rows from being counted against the third, which
        // expects none.
        clear_log();
        EXPECT_TRUE(run(58, {c.fixed_point})) << c.fixed_point;
        EXPECT_FLOAT_EQ(config::settings::physics.fMaxDeltaTimeStep, c.step) << c.fixed_point;
        // Both texts must occur in the same log line, so an unrelated script error does not count
        // as the report.
        const bool reported = std::any_of(log_lines().begin(), log_lines().end(), [](const std::string& line) {
            return line.find("SCRIPT ERROR") != std::string::npos &&
                   line.find("Physics time step") != std::string::npos;
        });
        EXPECT_EQ(reported, c.reported) << c.fixed_point;
    }
}

TEST_F(ComparisonsAndSettingsTest, TheEngineHookResultIsTheExpandedString)
{
    // Two substitutions are checked at once: {reg3} becomes the value of register 3, and ^ becomes
    // a line break.
    context().registers[3] = 7;
    context().string_registers[2] = "{reg3} arrows^left";
    context().result_string = "old";
    EXPECT_TRUE(run(60, {2}));
    EXPECT_STREQ(context().result_string.c_str(), "7 arrows\nleft");

    // A bad string operand is a script error and leaves the text as it was.
    EXPECT_TRUE(run(60, {128}));
    EXPECT_STREQ(context().result_string.c_str(), "7 arrows\nleft");
    // The failing statement returned true as well, so only the log tells that the operand was
    // refused.
    EXPECT_TRUE(logged("SCRIPT ERROR: Invalid String Register ID: 128"));
}

TEST_F(ComparisonsAndSettingsTest, ModesAndConstants)
{
    // The two modes are set to opposite values so that an opcode reading the wrong one fails.
    config::settings::general.bCheatMode = true;
    config::settings::general.bEditMode = false;
    EXPECT_TRUE(run(script::kOpCheatModeIsOn, {}));
    EXPECT_FALSE(run(script::kOpEditModeIsOn, {}));
    EXPECT_EQ(compute(script::kOpStoreUnlimited, 0, {}), 9999);
}

TEST_F(ComparisonsAndSettingsTest, WeatherValuesInPercentKeptByTheGame)
{
    // No Game: a new game's 50 is read and a set keeps nothing.
    EXPECT_TRUE(run(script::kOpSetWeatherValue1, {80}));
    // The 80 set above is dropped, and the read falls back to 50 instead of failing.
    EXPECT_EQ(compute(script::kOpStoreWeatherValue1, -1, {}), 50);

    campaign::Game& game = install_game();
    EXPECT_EQ(compute(script::kOpStoreWeatherValue2, -1, {}), 50) << "a new game's value";
    // Percentages are stored as fractions and limited at both ends: 150 is held at 0.99 and reads
    // back as 99, while -20 below is held at 0.
    EXPECT_TRUE(run(script::kOpSetWeatherValue1, {150}));
    EXPECT_FLOAT_EQ(game.cloudiness, 0.99f);
    EXPECT_EQ(compute(script::kOpStoreWeatherValue1, -1, {}), 99);
    EXPECT_TRUE(run(script::kOpSetWeatherValue2, {-20}));
    EXPECT_FLOAT_EQ(game.haze, 0.0f);
    EXPECT_FLOAT_EQ(game.cloudiness, 0.99f) << "the values are kept apart";
    EXPECT_TRUE(run(script::kOpSetWeatherValue2, {37}));
    EXPECT_EQ(compute(script::kOpStoreWeatherValue2, -1, {}), 37);
}

TEST_F(ComparisonsAndSettingsTest, KeyTestsCheckRangeThenState)
{
    // Key 30 held since the last frame, key 31 pressed in this one, key 32
    // up; game keys 30 and 31 bound to keys 30 and 31.
    InputGuard guard;
    input::InputState& input = input::input_state();
    // A click needs a key that is down now and was up in the previous frame. Key 30 is down in
    // both, so it is down but not clicked; key 31 has 0 in the previous frame, so it is both.
    input.keys[30] = input.previous_keys[30] = kKeyDownState;
    input.keys[31] = kKeyDownState;
    input.previous_keys[31] = 0;
    input.keys[32] = input.previous_keys[32] = 0;
    for (int32_t game_key : {30, 31}) {
        input::game_key_bindings[game_key][0] = input::GameKey{.key = game_key};
        // The second slot is emptied so that a binding already in the table cannot answer for the
        // game key.
        input::game_key_bindings[game_key][1] = input::GameKey{};
    }
    struct Case {
        uint32_t opcode;
        int64_t key, flag;
        // Whether a Game is installed while the row runs.
        bool game;
        bool expected;
    };
    // Game key 95 is out of range and gives true, just as key 256 does for the plain key tests.
    const Case cases[] = {
        {script::kOpKeyIsDown, 30, 0, false, true},
        {script::kOpKeyIsDown, 31, 0, false, true},  // pressed keys are down too
        {script::kOpKeyIsDown, 32, 0, false, false},
        {script::kOpKeyIsDown, 256, 0, false, true},  // out of range: ends, true
        {script::kOpKeyIsDown, -1, 0, true, true},
        // With a Game the program has no chat line to block them: the key state answers.
        {script::kOpKeyIsDown, 30, 0, true, true},
        {script::kOpKeyIsDown, 32, 1, true, false},
        {script::kOpKeyClicked, 31, 0, false, true},
        {script::kOpKeyClicked, 30, 0, false, false},
        {script::kOpGameKeyIsDown, 30, 0, false, true},
        {script::kOpGameKeyIsDown, 95, 0, false, true},
        {script::kOpGameKeyIsDown, 30, 0, true, true},
        {script::kOpGameKeyClicked, 31, 0, false, true},
        {script::kOpGameKeyClicked, 30, 0, true, false},
    };
    for (const Case& c : cases) {
        // Set anew for every row, with null removing the Game, so that no row depends on the one
        // before it.
        campaign::set_game(c.game ? std::make_unique<campaign::Game>() : nullptr);
        EXPECT_EQ(run(c.opcode, {c.key, c.flag}), c.expected) << c.opcode << " key " << c.key << " game " << c.game;
    }
}

TEST_F(ComparisonsAndSettingsTest, KeyListMouseAndBindingText)
{
    InputGuard guard;
    // Starts from an empty list so that the whole list can be compared below.
    input::input_state().omitted_keys.clear();
    EXPECT_TRUE(run(script::kOpAddScriptKey, {12}));
    EXPECT_TRUE(run(script::kOpAddScriptKey, {256}));
    // Key 256 is out of range: its statement succeeded, yet only 12 was added.
    EXPECT_EQ(input::input_state().omitted_keys, (std::vector<int32_t>{12}));
    EXPECT_TRUE(run(script::kOpClearScriptKeys, {}));
    EXPECT_TRUE(input::input_state().omitted_keys.empty());

    // The UI manager's mouse, as its input step keeps it.
    ui::UiManager& ui = ui::ui_manager();
    // InputGuard does not cover the UI manager, so the mouse position is saved and put back by
    // hand.
    const core::Vec2 saved_mouse = ui.mouse_position;
    ui.mouse_position = {0.25f, 0.75f};
    // The mouse has only x and y. A nonzero z beforehand shows that the statement writes 0 there
    // rather than leaving it alone.
    pos(4).origin.z = 9.0f;
    EXPECT_TRUE(run(script::kOpStoreMousePosition, {4}));
    ui.mouse_position = saved_mouse;
    EXPECT_FLOAT_EQ(pos(4).origin.x, 0.25f);
    EXPECT_FLOAT_EQ(pos(4).origin.y, 0.75f);
    EXPECT_FLOAT_EQ(pos(4).origin.z, 0.0f);

    // The binding's modifier and key by name; out-of-range keys and bindings leave the register.
    input::game_key_bindings[94][1] = input::GameKey{.key = 30, .modifier_count = 1, .modifiers = {29, -1}};
    // Built from the key names themselves, so the test depends only on the form: modifier, plus
    // sign, key. With modifier_count at 1, the second modifier, -1, adds nothing.
    const std::string binding_text = std::string(input::get_key_name(29).c_str()) + "+" +
                                     input::get_key_name(30).c_str();
    // The operands are the string register, the game key and the binding slot.
    EXPECT_TRUE(run(script::kOpStoreGameKeyText, {3, 94, 1}));
    EXPECT_EQ(context().string_registers[3], binding_text.c_str());
    // Each of these two statements breaks one limit: game key 95 is past the last key, and slot 2
    // is past the last slot of the valid key 5. Both still return true.
    EXPECT_TRUE(run(script::kOpStoreGameKeyText, {3, 95, 0}));
    EXPECT_TRUE(run(script::kOpStoreGameKeyText, {3, 5, 2}));
    EXPECT_EQ(context().string_registers[3], binding_text.c_str());
}

}  // namespace

}  // namespace zyn::operations
