// Game keys: the defined table, the binding files, conflict removal when
// binding, the key tests over the input state, and the binding texts.

#include "core/files/current_module.h"
#include "input/game_keys.h"
#include "input/input_state.h"
#include "support/file_text.h"
#include "support/source_dir.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace zyn::input {

namespace {

// Each test starts from the default bindings, with no key held and a module folder inside a
// temporary home. The binding table, input state and module selection are globals, so SetUp resets
// them and TearDown clears or restores them; otherwise one test's bindings would show up in the
// next.
class GameKeysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_selection = core::module_selection();
        // The selection has to be in place before define_game_keys, which takes custom key
        // defaults from the template in module_path.
        core::module_selection().current_module_name = "TestModule";
        core::module_selection().module_path = core::EngineString((home.path() + "/module/").c_str());
        clear_input();
        clear_game_keys();
        define_game_keys();
    }
    void TearDown() override
    {
        clear_game_keys();
        clear_input();
        core::module_selection() = saved_selection;
    }

    // Zeroes both frames. Pressed and released compare keys with previous_keys, so a leftover in
    // either would fake a change of state.
    static void clear_input()
    {
        InputState& input = input_state();
        std::memset(input.keys, 0, sizeof(input.keys));
        std::memset(input.previous_keys, 0, sizeof(input.previous_keys));
    }

    std::string documents() const { return home.path() + "/.local/share/Torvane Kaldrin ZYN2/"; }

    core::EngineString write(const std::string& name, const std::string& bytes) const
    {
        return core::EngineString(home.write_file(name, bytes).c_str());
    }

    test_support::TempHome home;
    core::ModuleSelection saved_selection;
};

// Group numbers are bit sets: 3 is 1 + 2 and overlaps with groups 1 and 2, but not with 4 or 8.
// That is why 17 can be the default of MoveForward (3), SpectatorCameraMoveForward (4) and
// MapMoveForward (8) at once.
TEST_F(GameKeysTest, DefinitionsFollowTheTable)
{
    struct Case {
        int32_t index;
        const char* name;
        int32_t group, key, modifier_count, modifier;
    };
    const Case cases[] = {
        {0, "MoveForward", 3, 17, 0, -1},
        {6, "Attack", 3, 224, 0, -1},
        {8, "Kick", 1, 18, 0, -1},
        {14, "EquipPrimaryWeapon", 3, 238, 0, -1},
        {17, "SheathPrimaryWeapon", 3, 43, 0, -1},
        {28, "Order6", 3, 64, 0, -1},
        {29, "ControlEveryone", 3, 11, 0, -1},
        {30, "ControlGroup1", 3, 2, 0, -1},
        {38, "ControlGroup9", 3, 10, 0, -1},
        {39, "ControlReverse", 3, 13, 0, -1},
        {41, "Chat", 7, 20, 0, -1},
        {48, "QuickSave", 7, 88, 0, -1},
        {49, "Crouch", 1, 44, 0, -1},
        {53, "WalkToggle", 3, -1, 0, -1},
        {54, "RearHorse", 2, 36, 1, 29},
        {56, "HideTooltips", 7, 24, 1, 29},
        {59, "Dismount", 2, -1, 0, -1},
        {60, "CommandLine", 7, -1, 0, -1},
        {63, "SpectatorCameraMoveForward", 4, 17, 0, -1},
        {68, "SpectatorCameraSlower", 4, 42, 0, -1},
        {69, "MapMoveForward", 8, 17, 0, -1},
        {73, "MapWait", 8, 57, 0, -1},
        {74, "TakeScreenshot", 15, 183, 0, -1},
        {75, "Custom1", 0, -1, 0, -1},
        {94, "Custom20", 0, -1, 0, -1},
    };
    for (const Case& c : cases) {
        const GameKey& slot0 = game_key_bindings[c.index][0];
        EXPECT_STREQ(game_key_names[c.index].c_str(), c.name) << c.index;
        EXPECT_EQ(game_key_groups[c.index], c.group) << c.name;
        EXPECT_EQ(slot0.key, c.key) << c.name;
        EXPECT_EQ(slot0.modifier_count, c.modifier_count) << c.name;
        EXPECT_EQ(slot0.modifiers[0], c.modifier) << c.name;
        EXPECT_EQ(game_key_bindings[c.index][1].key, -1) << c.name;
    }
    std::vector<std::string> names;
    for (int32_t k = 0; k < kGameKeyCount; ++k)
        names.emplace_back(game_key_names[k].c_str());
    // Sorting puts equal names side by side for adjacent_find and an empty name at the front, so
    // two checks cover the whole table.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end()) << "names are unique";
    EXPECT_FALSE(names.front().empty());

    // The language table is empty here: every text is the missing-key marker.
    EXPECT_STREQ(game_key_texts[0].c_str(), "STR NOT FOUND: ui_move_forward");
    EXPECT_STREQ(game_key_texts[9].c_str(), "STR NOT FOUND: ui_use_ranged_weapon_as_melee");
    EXPECT_STREQ(game_key_texts[94].c_str(), "STR NOT FOUND: ui_custom_key_20");
    EXPECT_STREQ(game_key_texts[30].c_str(), "STR NOT FOUND: ui_group_value_control")
        << "a text without the number's conversion is shown as written";
}

// Six lines are two slots times a main key and two modifiers. Keys 0 to 74 go to controls.ini, 75
// * 6 = 450 lines, and the 20 custom keys go to the module's own file, 120 lines. Unassigned
// values are written as -1 instead of being left out.
TEST_F(GameKeysTest, SavedFilesHoldSixLinesPerKeyInByteOrder)
{
    save_game_keys();
    struct Case {
        std::string path;
        size_t lines;
        std::vector<std::string> includes;
    };
    const Case cases[] = {
        {documents() + "controls.ini",
         75 * 6,
         {"MoveForward[0]=17", "MoveForward[0][0]=-1", "MoveForward[0][1]=-1", "MoveForward[1]=-1", "RearHorse[0]=36",
          "RearHorse[0][0]=29", "RearHorse[0][1]=-1", "ControlGroup9[0]=10"}},
        {documents() + "TestModule/module_controls.ini", 20 * 6, {"Custom1[0]=-1", "Custom20[1][1]=-1"}},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> lines = test_support::split_crlf_lines(test_support::read_file_text(c.path));
        EXPECT_EQ(lines.size(), c.lines) << c.path;
        EXPECT_TRUE(std::is_sorted(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) {
            return a.substr(0, a.find('=')) < b.substr(0, b.find('='));
        })) << c.path;
        for (const std::string& line : lines)
            EXPECT_EQ(line.find(' '), std::string::npos) << line;
        for (const std::string& want : c.includes)
            EXPECT_NE(std::find(lines.begin(), lines.end(), want), lines.end()) << want;
    }
    EXPECT_EQ(test_support::split_crlf_lines(test_support::read_file_text(documents() + "controls.ini")).front(),
              "Attack[0]=224");
}

// The four changes cover a second slot, a second modifier, a custom key and a default key that
// gains a modifier, so both saved files take part.
TEST_F(GameKeysTest, SavedBindingsReadBackOverTheDefaults)
{
    const int32_t ctrl[] = {29};
    const int32_t ctrl_shift[] = {29, 42};
    ASSERT_TRUE(set_game_key_binding(5, 1, 200, 0, nullptr));
    ASSERT_TRUE(set_game_key_binding(54, 0, 36, 2, ctrl_shift));
    ASSERT_TRUE(set_game_key_binding(77, 0, 48, 1, ctrl));
    ASSERT_TRUE(set_game_key_binding(0, 0, 17, 1, ctrl));
    GameKey expected[kGameKeyCount][kGameKeySlots];
    // Taken after the bindings are set, so it also holds what conflict removal did to other keys.
    std::memcpy(expected, game_key_bindings, sizeof(expected));
    save_game_keys();

    // Back to defaults first: RearHorse has one modifier again, which proves that the two compared
    // below were read from the files and not left in memory.
    clear_game_keys();
    define_game_keys();
    ASSERT_EQ(game_key_bindings[54][0].modifier_count, 1);
    load_game_keys();
    for (int32_t k = 0; k < kGameKeyCount; ++k) {
        for (int32_t s = 0; s < kGameKeySlots; ++s) {
            const GameKey& got = game_key_bindings[k][s];
            const GameKey& want = expected[k][s];
            EXPECT_EQ(got.key, want.key) << k << "/" << s;
            ASSERT_EQ(got.modifier_count, want.modifier_count) << k << "/" << s;
            for (int32_t m = 0; m < got.modifier_count; ++m)
                EXPECT_EQ(got.modifiers[m], want.modifiers[m]) << k << "/" << s;
        }
    }
}

// Only modifier_count says how many modifiers apply: a file without RearHorse leaves key 36 with
// count 0, while modifiers[0] still holds the default 29. With -2 as the main key the modifier
// lines have no effect either, so MoveForward stays at 17 with modifiers[0] at -1.
TEST_F(GameKeysTest, ReadingRules)
{
    struct Case {
        const char* name;
        const char* file;
        int32_t index, slot;
        int32_t key, modifier_count, modifier0;
    };
    const Case cases[] = {
        {"-2 keeps the default main key without modifiers", "MoveForward[0]=-2\nMoveForward[0][0]=29\n", 0, 0, 17, 0,
         -1},
        {"-2 on a key with a default modifier", "RearHorse[0]=-2\nRearHorse[0][0]=29\n", 54, 0, 36, 0, 29},
        {"blanks around = and a CR LF", "MoveForward[0] = 20 \r\n MoveForward[0][0] =29\r\n", 0, 0, 20, 1, 29},
        {"byte-order mark", "\xEF\xBB\xBFMoveForward[0]=21\n", 0, 0, 21, 0, -1},
        {"text that is no number gives 0", "MoveForward[0]=abc\n", 0, 0, 0, 0, -1},
        {"any negative is unassigned", "MoveForward[0]=-7\n", 0, 0, -7, 0, -1},
        {"a missing entry keeps the main key but not its modifiers", "MoveForward[0]=20\n", 54, 0, 36, 0, 29},
        {"a modifier below 0 is skipped, the next one kept", "Jump[1]=57\nJump[1][0]=-1\nJump[1][1]=42\n", 5, 1, 57, 1,
         42},
        {"a later line replaces an earlier one", "MoveForward[0]=20\nMoveForward[0]=22\n", 0, 0, 22, 0, -1},
        {"a line with all three comment markers is cut", "# ; // MoveForward[0]=5\n", 0, 0, 17, 0, -1},
        {"a main key above 255 is not a key", "MoveForward[0]=300\n", 0, 0, -1, 0, -1},
        {"a modifier above 255 is dropped", "MoveForward[0]=20\nMoveForward[0][0]=999\nMoveForward[0][1]=42\n", 0, 0,
         20, 1, 42},
        {"a huge number saturates and is still no key", "MoveForward[0]=99999999999999999999\n", 0, 0, -1, 0, -1},
    };
    for (const Case& c : cases) {
        clear_game_keys();
        define_game_keys();
        read_game_key_file(write("bindings.ini", c.file), 0, kFixedGameKeyCount);
        const GameKey& got = game_key_bindings[c.index][c.slot];
        EXPECT_EQ(got.key, c.key) << c.name;
        EXPECT_EQ(got.modifier_count, c.modifier_count) << c.name;
        EXPECT_EQ(got.modifiers[0], c.modifier0) << c.name;
    }

    // A missing file differs from a file with missing entries: the latter resets RearHorse's
    // modifier count to 0, this leaves it at 1.
    clear_game_keys();
    define_game_keys();
    read_game_key_file(core::EngineString((home.path() + "/missing.ini").c_str()), 0, kFixedGameKeyCount);
    EXPECT_EQ(game_key_bindings[54][0].modifier_count, 1) << "a missing file changes nothing";
}

// The sources are layered: define_game_keys takes custom defaults from the module template, then
// load_game_keys puts the user's files over them. Each file is read for its own kind of key only,
// so the MoveForward line in the template and the Custom2 line in controls.ini change nothing.
TEST_F(GameKeysTest, ModuleTemplateGivesTheCustomDefaultsAndTheUserFileOverrides)
{
    write("module/module_controls_template.ini", "Custom1[0]=37\nCustom2[0]=38\nCustom2[0][0]=29\nMoveForward[0]=20\n");
    clear_game_keys();
    define_game_keys();
    EXPECT_EQ(game_key_bindings[75][0].key, 37);
    EXPECT_EQ(game_key_bindings[76][0].key, 38);
    EXPECT_EQ(game_key_bindings[76][0].modifier_count, 1);
    EXPECT_EQ(game_key_bindings[0][0].key, 17) << "the template holds custom keys only";

    write(".local/share/Torvane Kaldrin ZYN2/TestModule/module_controls.ini", "Custom1[0]=48\n");
    write(".local/share/Torvane Kaldrin ZYN2/controls.ini", "Custom2[0]=49\nJump[0]=28\n");
    load_game_keys();
    // Custom1 goes from 37 to 48 through the user file; Custom2 has no line there and keeps its
    // main key 38.
    EXPECT_EQ(game_key_bindings[75][0].key, 48);
    EXPECT_EQ(game_key_bindings[76][0].key, 38) << "controls.ini holds fixed keys only";
    EXPECT_EQ(game_key_bindings[5][0].key, 28);
}

TEST_F(GameKeysTest, TheSampleModuleShipsCustomDefaults)
{
    // Set before the table is defined again, since SetUp already defined it with the temporary
    // module's path. Nothing was saved in this test, so the texts come from the module's own file:
    // 37 reads as K, and 38 with modifier 29 as Left Ctrl+L.
    core::module_selection().module_path = core::EngineString(
        (test_support::source_dir() + "/game/Modules/Sample/").c_str());
    clear_game_keys();
    define_game_keys();
    load_game_keys();
    EXPECT_STREQ(get_game_key_text(75, 0).c_str(), "K");
    EXPECT_STREQ(get_game_key_text(76, 0).c_str(), "Left Ctrl+L");
}

// Two keys conflict when their group bits overlap and both the main key and the ordered modifiers
// are equal. The key that held the combination before gives up that slot, and a binding left in
// slot 1 moves to slot 0, so that slot 0 fills first. Group 0 overlaps with nothing, which lets
// two custom keys hold 17 together.
TEST_F(GameKeysTest, BindingRemovesTheCombinationFromKeysOfASharedGroupOnly)
{
    struct Expect {
        int32_t index, slot, key;
    };
    struct Case {
        const char* name;
        std::vector<std::vector<int32_t>> bindings;  // index, slot, key, then the modifiers
        std::vector<Expect> expected;
    };
    // In the case where slot 1 moves up, MoveForward first gets 200 in slot 1; binding 17 to Jump
    // then takes its slot 0, so 200 moves there and slot 1 becomes -1.
    const Case cases[] = {
        {"W on Jump clears MoveForward but not the camera or map keys",
         {{5, 0, 17}},
         {{5, 0, 17}, {0, 0, -1}, {63, 0, 17}, {69, 0, 17}}},
        {"slot 1 of a key without slot 0 lands in slot 0", {{53, 1, 37}}, {{53, 0, 37}, {53, 1, -1}}},
        {"slot 1 moves up when slot 0 is taken away", {{0, 1, 200}, {5, 0, 17}}, {{0, 0, 200}, {0, 1, -1}, {5, 0, 17}}},
        {"the same key with a modifier is another combination", {{5, 0, 17, 29}}, {{5, 0, 17}, {0, 0, 17}}},
        {"groups sharing the mounted bit", {{55, 0, 36, 29}}, {{55, 0, 36}, {54, 0, -1}}},
        {"modifiers must match in order", {{55, 0, 36, 29, 42}, {56, 0, 36, 42, 29}}, {{55, 0, 36}, {56, 0, 36}}},
        {"custom keys share with no one", {{75, 0, 17}, {76, 0, 17}}, {{75, 0, 17}, {76, 0, 17}, {0, 0, 17}}},
        {"the target's own other slot gives up the combination", {{0, 1, 17}}, {{0, 0, 17}, {0, 1, -1}}},
    };
    for (const Case& c : cases) {
        clear_game_keys();
        define_game_keys();
        for (const std::vector<int32_t>& b : c.bindings) {
            // The first three values are not modifiers: {5, 0, 17, 29} gives a count of 1. With no
            // modifiers nullptr is passed, because b[3] would lie past the end of the vector.
            const int32_t count = static_cast<int32_t>(b.size()) - 3;
            ASSERT_TRUE(set_game_key_binding(b[0], b[1], b[2], count, count > 0 ? &b[3] : nullptr)) << c.name;
        }
        for (const Expect& e : c.expected)
            EXPECT_EQ(game_key_bindings[e.index][e.slot].key, e.key) << c.name << ": " << e.index << "/" << e.slot;
    }
}

// The limits are indexes 0 to 94, slots 0 and 1, no key code below 0 or above 255, and at most two
// modifiers. Each call here breaks one of them.
TEST_F(GameKeysTest, BindingRejectsValuesOutOfRange)
{
    const int32_t bad_modifier[] = {300};
    const int32_t ok_modifiers[] = {29, 42, 54};
    EXPECT_FALSE(set_game_key_binding(-1, 0, 17, 0, nullptr));
    EXPECT_FALSE(set_game_key_binding(95, 0, 17, 0, nullptr));
    EXPECT_FALSE(set_game_key_binding(5, 2, 17, 0, nullptr));
    EXPECT_FALSE(set_game_key_binding(5, 0, 256, 0, nullptr));
    EXPECT_FALSE(set_game_key_binding(5, 0, -1, 0, nullptr));
    EXPECT_FALSE(set_game_key_binding(5, 0, 17, 3, ok_modifiers));
    EXPECT_FALSE(set_game_key_binding(5, 0, 17, 1, bad_modifier));
    // The checks have to come before conflict removal: a rejected call with 17 would otherwise
    // have taken that key from MoveForward.
    EXPECT_EQ(game_key_bindings[0][0].key, 17) << "nothing was unbound";
    EXPECT_EQ(game_key_bindings[5][0].key, 57);
}

// Index 54 is J with Left Ctrl. The edge comes from the main key alone, while the modifier is
// tested in the current frame: Ctrl pressed after J makes the binding down but not pressed, and
// letting go of both at once is not a release.
TEST_F(GameKeysTest, ModifiersMustBeHeldWhenTheMainKeyGoesDown)
{
    constexpr int32_t kCtrl = 29;
    constexpr int32_t kJ = 36;
    struct Case {
        const char* name;
        bool ctrl_before, ctrl_now, j_before, j_now;
        bool down, pressed, released;
    };
    const Case cases[] = {
        {"J goes down while Left Ctrl is held", true, true, false, true, true, true, false},
        {"both go down in one frame", false, true, false, true, true, true, false},
        {"J without Left Ctrl", false, false, false, true, false, false, false},
        {"Left Ctrl after J", false, true, true, true, true, false, false},
        {"J goes up while Left Ctrl is held", true, true, true, false, false, false, true},
        {"J goes up with Left Ctrl", true, false, true, false, false, false, false},
    };
    InputState& input = input_state();
    for (const Case& c : cases) {
        clear_input();
        input.previous_keys[kCtrl] = c.ctrl_before ? 0x80 : 0;
        input.keys[kCtrl] = c.ctrl_now ? 0x80 : 0;
        input.previous_keys[kJ] = c.j_before ? 0x80 : 0;
        input.keys[kJ] = c.j_now ? 0x80 : 0;
        EXPECT_EQ(is_game_key_down(54), c.down) << c.name;
        EXPECT_EQ(is_game_key_pressed(54), c.pressed) << c.name;
        EXPECT_EQ(is_game_key_released(54), c.released) << c.name;
    }

    clear_input();
    ASSERT_TRUE(set_game_key_binding(5, 1, 37, 0, nullptr));
    input.keys[37] = 0x80;
    EXPECT_TRUE(is_game_key_pressed(5)) << "the second binding counts too";
    EXPECT_FALSE(is_game_key_pressed(-1));
    EXPECT_FALSE(is_game_key_pressed(95));

    // Key 255 is held, so a code of 300 cut down to the last entry would wrongly count as down.
    GameKey stray;
    stray.key = 300;
    input.keys[255] = 0x80;
    EXPECT_FALSE(stray.is_down()) << "a code beyond the table is never down";
}

// Jump keeps its default 57 in slot 0, which stays up throughout, so the answers for index 5 can
// only come from slot 1.
TEST_F(GameKeysTest, EitherSlotAndEveryModifierDecide)
{
    constexpr int32_t kCtrl = 29;
    constexpr int32_t kShift = 42;
    constexpr int32_t kK = 37;
    constexpr int32_t kL = 38;
    InputState& input = input_state();

    // A key bound in the second slot, held down over two frames.
    ASSERT_TRUE(set_game_key_binding(5, 1, kK, 0, nullptr));
    clear_input();
    input.previous_keys[kK] = 0x80;
    input.keys[kK] = 0x80;
    EXPECT_TRUE(is_game_key_down(5)) << "held in the second slot";
    EXPECT_FALSE(is_game_key_pressed(5));
    input.keys[kK] = 0;
    EXPECT_TRUE(is_game_key_released(5)) << "let go in the second slot";

    // A binding with two modifiers needs both.
    const int32_t both[2] = {kCtrl, kShift};
    ASSERT_TRUE(set_game_key_binding(6, 0, kL, 2, both));
    struct Case {
        const char* name;
        bool ctrl, shift;
        bool down;
    };
    const Case cases[] = {
        {"both modifiers", true, true, true},
        {"only the first", true, false, false},
        {"only the second", false, true, false},
        {"none", false, false, false},
    };
    for (const Case& c : cases) {
        clear_input();
        input.keys[kCtrl] = c.ctrl ? 0x80 : 0;
        input.keys[kShift] = c.shift ? 0x80 : 0;
        // L was up in the frame before, as clear_input zeroed it, so pressed must agree with down
        // in every row.
        input.keys[kL] = 0x80;
        EXPECT_EQ(is_game_key_down(6), c.down) << c.name;
        EXPECT_EQ(is_game_key_pressed(6), c.down) << c.name;
    }
}

// Modifiers come first in stored order, then the main key, joined by +. An empty slot has two
// texts: slot 0 shows the no-key message, slot 1 just a slash.
TEST_F(GameKeysTest, BindingTexts)
{
    const int32_t ctrl_shift[] = {29, 42};
    ASSERT_TRUE(set_game_key_binding(5, 0, 57, 2, ctrl_shift));
    struct Case {
        int32_t index, slot;
        const char* text;
        bool unassigned;
    };
    const Case cases[] = {
        {54, 0, "Left Ctrl+J", false},   {0, 0, "W", false}, {5, 0, "Left Ctrl+Left Shift+Space", false},
        {6, 0, "Left Mouse Btn", false}, {0, 1, "/", true},  {53, 0, "STR NOT FOUND: ui_no_key_assigned", true},
    };
    for (const Case& c : cases) {
        core::EngineString text;
        // Starts as the opposite of the expected answer, so the check fails if get_binding_text
        // leaves it unwritten.
        bool unassigned = !c.unassigned;
        get_binding_text(c.index, c.slot, text, unassigned);
        EXPECT_STREQ(text.c_str(), c.text) << c.index << "/" << c.slot;
        EXPECT_EQ(unassigned, c.unassigned) << c.index << "/" << c.slot;
        EXPECT_STREQ(get_game_key_text(c.index, c.slot).c_str(), c.text);
    }
}

// Part 0 is the main key and parts 1 and 2 the modifiers, so 54/0 reads 36, 29, -1. An unassigned
// field is still found, with the value -1; an index, slot or part out of range is not found.
TEST_F(GameKeysTest, BindingFieldsAsScriptsReadThem)
{
    struct Case {
        int32_t index, slot, part;
        bool found;
        int32_t value;
    };
    const Case cases[] = {
        {54, 0, 0, true, 36}, {54, 0, 1, true, 29}, {54, 0, 2, true, -1}, {54, 1, 0, true, -1},
        {54, 0, 3, false, 0}, {54, 2, 0, false, 0}, {95, 0, 0, false, 0}, {-1, 0, 0, false, 0},
    };
    for (const Case& c : cases) {
        int32_t value = 0;
        EXPECT_EQ(get_game_key_binding_field(c.index, c.slot, c.part, value), c.found);
        if (c.found) {
            EXPECT_EQ(value, c.value) << c.index << "/" << c.slot << "/" << c.part;
        }
    }
}

}  // namespace

}  // namespace zyn::input
