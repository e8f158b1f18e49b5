// The character file: export then import restores the character, the
// experience a file gives is held below the 62nd boundary and the level
// follows the rule of gaining levels, missing keys change nothing, and the
// file's path stays inside the characters folder whatever the name.

#include "windows/character/character_file.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "campaign/game.h"
#include "campaign/troops/troop_experience.h"
#include "config/campaign_settings.h"
#include "core/user/user_paths.h"
#include "platform/fs/file_system.h"
#include "script/record_fixture.h"
#include "script/records/skill.h"
#include "script/records/troop.h"
#include "support/settings_guard.h"
#include "support/temp_home.h"

namespace zyn::windows {

namespace {

// Gives each test one player troop, three named skills, a campaign game and a temporary home
// folder, so exported files stay out of the user's own folders.
class CharacterFileTest : public script::RecordTest {
protected:
    void SetUp() override
    {
        RecordTest::SetUp();
        // Ten is the maximum that a later test runs into when it imports a skill level of 40.
        set_all_skill_max_levels(10);
        // The file uses skill names as its keys, so the tests rely on these. Two of them contain a
        // space, which brings in the change from space to underscore.
        auto& table = script::skills();
        table[0].name = "Ironclad Will";
        table[1].name = "Leadership";
        table[27].name = "Weapon Master";
        test_support::TroopText player;
        player.id = "trp_player";
        player.name = "Player";
        load_troops(player.text(), 1);
        campaign::set_game(std::make_unique<campaign::Game>());
        // get_character_file_path takes no troop, so the game has to say which one is the
        // player's.
        campaign::game()->player_troop = 0;
    }
    void TearDown() override
    {
        campaign::set_game(nullptr);
        RecordTest::TearDown();
    }
    static script::Troop& player() { return script::get_troop(0); }

    test_support::TempHome m_home;
    // These settings are process-wide and one test changes the level boundary multiplier in them,
    // so the fixture guards them.
    test_support::SettingsGuard<config::settings::CampaignSettings> m_campaign{config::settings::campaign};
};

}  // namespace

TEST_F(CharacterFileTest, ExportThenImportRestoresNameSkillsProficienciesAndFaceKeys)
{
    script::Troop& troop = player();
    troop.name = "Aldric of the Marsh";
    troop.renamed = 1;
    troop.experience = 4800;
    // The level has no line of its own in the file. Import works it out from the experience, and
    // 4800 has to come back as level 6.
    troop.level = 6;
    troop.gold = 1234;
    troop.attribute_points = 2;
    troop.skill_points = 3;
    troop.proficiency_points = 17;
    troop.attributes = {14, 9, 11, 8};
    troop.set_skill_level(0, 4);
    troop.set_skill_level(27, 7);
    // Whole numbers on purpose: the file drops fractions, so 35.5 would not survive the round
    // trip. The 999 sits at the upper limit that import enforces.
    troop.proficiencies = {120.0f, 35.0f, 80.0f, 999.0f, 0.0f, 62.0f, 1.0f};
    // The keys cover a value using all sixteen hexadecimal digits, a tiny one, one with just the
    // top bit set, which a signed 64-bit number could not hold, and one with leading zeros.
    troop.face_key_1 = {0xFEDCBA9876543210ull, 0x1ull, 0x8000000000000000ull, 0x00000000FFFFFFFFull};
    // The path is built from the troop's name, so it is taken before the troop is wiped below.
    const core::EngineString path = get_character_file_path();
    ASSERT_TRUE(export_character_file(troop, path));

    // Wiping the record means that a value found after the import can only have come from the
    // file.
    troop = script::Troop{};
    troop.id = "trp_player";
    ASSERT_EQ(import_character_file(troop, path), CharacterImport::imported);
    EXPECT_STREQ(troop.name.c_str(), "Aldric of the Marsh");
    EXPECT_EQ(troop.experience, 4800);
    EXPECT_EQ(troop.level, 6);
    EXPECT_EQ(troop.gold, 1234);
    EXPECT_EQ(troop.attribute_points, 2);
    EXPECT_EQ(troop.skill_points, 3);
    EXPECT_EQ(troop.proficiency_points, 17);
    EXPECT_EQ(troop.attributes, (std::array<int32_t, 4>{14, 9, 11, 8}));
    EXPECT_EQ(troop.get_skill_level(0), 4);
    // This skill was never raised, so its line in the file must read back as 0.
    EXPECT_EQ(troop.get_skill_level(1), 0);
    EXPECT_EQ(troop.get_skill_level(27), 7);
    EXPECT_EQ(troop.proficiencies, (std::array<float, 7>{120.0f, 35.0f, 80.0f, 999.0f, 0.0f, 62.0f, 1.0f}));
    EXPECT_EQ(troop.face_key_1,
              (std::array<uint64_t, 4>{0xFEDCBA9876543210ull, 0x1ull, 0x8000000000000000ull, 0x00000000FFFFFFFFull}));
}

TEST_F(CharacterFileTest, TheFileHoldsItsLinesInOrderEachFollowedByABlank)
{
    script::Troop& troop = player();
    troop.name = "Ma Ra";
    troop.experience = 600;
    troop.attributes = {5, 6, 7, 8};
    troop.set_skill_level(1, 2);
    // The fraction is cut off, not rounded: 55.7 is written as 55.
    troop.proficiencies[0] = 55.7f;
    // Face keys are written in lowercase hexadecimal without a prefix or leading zeros, so 0xABC
    // becomes "abc".
    troop.face_key_1 = {0xABCull, 0, 0, 0x123456789ABCDEF0ull};
    // The text starts with a blank and has one after each line break, including the last, so an
    // empty line holds a single blank. Spaces in the name and in skill names become underscores,
    // as in Ma_Ra and Ironclad_Will.
    const std::string expected =
        " charfile_version = 1\n name = Ma_Ra\n xp = 600\n money = 0\n \n attribute_points = 0\n skill_points = 0\n"
        " weapon_points = 0\n \n strength = 5\n agility = 6\n intelligence = 7\n charisma = 8\n \n"
        " Ironclad_Will = 0\n Leadership = 2\n Weapon_Master = 0\n \n one_handed_weapons = 55\n"
        " two_handed_weapons = 0\n polearms = 0\n archery = 0\n crossbows = 0\n throwing = 0\n firearms = 0\n \n"
        " face_key_1 = abc\n face_key_2 = 0\n face_key_3 = 0\n face_key_4 = 123456789abcdef0\n ";
    EXPECT_EQ(write_character_text(troop), expected);
}

TEST_F(CharacterFileTest, ImportedExperienceStaysBelowTheTopBoundaryAndTheLevelFollowsTheGainingRule)
{
    struct Case {
        const char* xp;
        int32_t experience;
        int32_t level;
    };
    const int32_t boundary_5 = script::kExperienceTable[5];
    // The cases keep bare pointers to the text, so both strings are named variables that live as
    // long as the table.
    const std::string exact = std::to_string(boundary_5);
    const std::string below = std::to_string(boundary_5 - 1);
    // Experience is limited first and the level follows from the result. 1000000000 is above the
    // ceiling and becomes 644046016 - 1 = 644046015, which is level 62. The twenty-digit number
    // does not fit in 64 bits, yet must end at the same ceiling instead of wrapping round.
    const Case cases[] = {
        {"1000000000", 644046015, 62},       // the top boundary as a float is 644046016
        {exact.c_str(), boundary_5, 5},      // exactly at a boundary: that level, as when gaining it
        {below.c_str(), boundary_5 - 1, 4},  // one short of it: the level below
        {"-50", 0, 1},                       // below zero: nothing
        {"600", 600, 2},                     // the first boundary past level 1
        {"12abc", 12, 1},                    // the number its digits begin
        {"abc", 0, 1},                       // no number at all
        {"99999999999999999999", 644046015, 62},
    };
    for (const Case& c : cases) {
        script::Troop& troop = player();
        // Reaching a level in play may bring points, but an import must not: the 7 set here has to
        // remain even when the level jumps to 62.
        troop.skill_points = 7;
        core::KeyValueMap entries;
        entries.emplace(core::EngineString("xp"), core::EngineString(c.xp));
        apply_character_entries(troop, entries);
        EXPECT_EQ(troop.experience, c.experience) << c.xp;
        EXPECT_EQ(troop.level, c.level) << c.xp;
        EXPECT_EQ(troop.skill_points, 7) << "no points are granted for " << c.xp;
        // The gaining rule agrees at the imported experience.
        EXPECT_GE(troop.experience, campaign::get_level_boundary(troop.level)) << c.xp;
    }
}

TEST_F(CharacterFileTest, TheLevelBoundaryMultiplierScalesTheBoundariesAndTheCeiling)
{
    config::settings::campaign.fLevelBoundaryMultiplier = 2.0f;
    // The ceiling is one below the doubled top boundary: 2 * 644046016 - 1 = 1288092031, which
    // still fits in a signed 32-bit integer.
    EXPECT_EQ(highest_imported_experience(), 2 * 644046016 - 1);
    // With the multiplier at 2, level 3 begins at twice its table value, and one point less is
    // still level 2.
    EXPECT_EQ(level_for_experience(2 * script::kExperienceTable[3]), 3);
    EXPECT_EQ(level_for_experience(2 * script::kExperienceTable[3] - 1), 2);
}

TEST_F(CharacterFileTest, AFileWithSomeKeysChangesOnlyThoseAndClampsWhatItMust)
{
    script::Troop& troop = player();
    troop.name = "Keep";
    troop.gold = 77;
    troop.attributes = {5, 5, 5, 5};
    troop.set_skill_level(0, 3);
    // Seven different values, so a number written to the wrong weapon shows up. Polearms is the
    // third entry and archery the fourth.
    troop.proficiencies = {10, 20, 30, 40, 50, 60, 70};
    troop.face_key_1 = {1, 2, 3, 4};
    core::KeyValueMap entries;
    // Attributes have a floor of zero, so -4 becomes 0; the other three keep their 5 because the
    // file does not name them.
    entries.emplace(core::EngineString("agility"), core::EngineString("-4"));
    // Proficiencies are held between 0 and 999: 5000 becomes 999, and the -3 for archery becomes
    // 0.
    entries.emplace(core::EngineString("polearms"), core::EngineString("5000"));
    entries.emplace(core::EngineString("archery"), core::EngineString("-3"));
    // The key matches the skill "Weapon Master" with its space written as an underscore; the 40 is
    // then cut to the maximum of 10.
    entries.emplace(core::EngineString("Weapon_Master"), core::EngineString("40"));
    entries.emplace(core::EngineString("face_key_3"), core::EngineString("ffffffffffffffff"));
    // Underscores are read back as spaces, the reverse of what the export does.
    entries.emplace(core::EngineString("name"), core::EngineString("Old_Tom"));
    apply_character_entries(troop, entries);
    EXPECT_STREQ(troop.name.c_str(), "Old Tom");
    EXPECT_EQ(troop.gold, 77);
    EXPECT_EQ(troop.attributes, (std::array<int32_t, 4>{5, 0, 5, 5}));
    EXPECT_EQ(troop.get_skill_level(0), 3);
    EXPECT_EQ(troop.get_skill_level(27), 10) << "held at the skill's maximum";
    EXPECT_EQ(troop.proficiencies, (std::array<float, 7>{10, 20, 999, 0, 50, 60, 70}));
    EXPECT_EQ(troop.face_key_1, (std::array<uint64_t, 4>{1, 2, 0xFFFFFFFFFFFFFFFFull, 4}));
}

TEST_F(CharacterFileTest, AFileThatCannotBeReadChangesNothing)
{
    script::Troop& troop = player();
    troop.gold = 5;
    // The folder is a fresh temporary one, so this file does not exist. The result must be
    // `unreadable`, with the troop left as it was.
    EXPECT_EQ(import_character_file(troop, core::get_characters_path().concat_cstr("missing.txt")),
              CharacterImport::unreadable);
    EXPECT_EQ(import_character_file(troop, core::EngineString()), CharacterImport::unreadable);
    EXPECT_EQ(troop.gold, 5);
}

TEST_F(CharacterFileTest, ThePathIsTheDisplayNameInTheCharactersFolder)
{
    script::Troop& troop = player();
    troop.name = "Wanderer";
    troop.renamed = 1;
    const std::string folder = core::get_characters_path().c_str();
    EXPECT_NE(folder.find("Characters/"), std::string::npos);
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // folder's path begins with the temporary home.
    EXPECT_EQ(folder.rfind(m_home.path(), 0), 0u) << folder;
    EXPECT_EQ(std::string(get_character_file_path().c_str()), folder + "Wanderer.txt");
}

TEST_F(CharacterFileTest, HostileNamesKeepTheFileInsideTheCharactersFolder)
{
    struct Case {
        std::string name;
        std::string file;
    };
    // Far longer than the limit, so the file name must be cut to kCharacterFileNameBytes; the
    // ".txt" is added on top of that.
    const std::string long_name(500, 'w');
    // Each replaced character becomes one underscore, so a name keeps its length: "../x" turns
    // into "___x". Dots, slashes, backslashes, the colon and control characters are replaced in
    // these rows, while an ordinary space stays. An empty name still gives a file name, "_".
    const Case cases[] = {
        {"../x", "___x"},
        {"a/b", "a_b"},
        {"..\\..\\boot", "______boot"},
        {"..", "__"},
        {".hidden", "_hidden"},
        {"C:evil", "C_evil"},
        {std::string("tab\there\nnew\x7f", 13), "tab_here_new_"},
        {"", "_"},
        {"Plain Name", "Plain Name"},
        {long_name, std::string(kCharacterFileNameBytes, 'w')},
    };
    const std::string folder = core::get_characters_path().c_str();
    for (const Case& c : cases) {
        script::Troop& troop = player();
        troop.name.assign_standard_string(c.name);
        troop.renamed = 1;
        const std::string path = get_character_file_path().c_str();
        EXPECT_EQ(path, folder + c.file + ".txt") << c.name;
        // The search starts behind the folder part, so a slash found there would mean that the
        // name had added a path step.
        EXPECT_EQ(path.find('/', folder.size()), std::string::npos) << c.name;
        ASSERT_TRUE(export_character_file(troop, get_character_file_path())) << c.name;
        EXPECT_TRUE(platform::file_exists(folder + c.file + ".txt")) << c.name;
    }
    // This is where the first case's file would land if its name were used unchanged, one level
    // above the characters folder.
    EXPECT_FALSE(platform::file_exists(folder + "../x.txt"));
}

TEST_F(CharacterFileTest, ALongUtf8NameIsCutBetweenCharacters)
{
    std::string name;
    for (int32_t i = 0; i < 100; ++i)
        name += "\xC3\xA9";  // two bytes each
    script::Troop& troop = player();
    // The single "x" moves the two-byte characters to odd offsets. Whole characters then end after
    // 1 + 2n bytes, so an even limit falls in the middle of one.
    troop.name.assign_standard_string("x" + name);
    troop.renamed = 1;
    const core::EngineString file = character_file_name(troop.name);
    // The cut steps back one byte from the limit instead of keeping half a character.
    EXPECT_EQ(file.get_length(), kCharacterFileNameBytes - 1);
    // 0xA9 is the second byte of the repeated character, so the name ends on a complete one; a
    // plain cut at the limit would end on 0xC3.
    EXPECT_EQ(static_cast<unsigned char>(file.c_str()[file.get_length() - 1]), 0xA9);
}

}  // namespace zyn::windows
