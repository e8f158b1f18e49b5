// The tests on module names and the small lookups beside them.

#include "core/files/current_module.h"

#include "core/text/attribute_names.h"
#include "core/text/find_string.h"
#include "core/terrain_codes.h"
#include "support/temp_home.h"
#include "platform/fs/file_system.h"

#include <gtest/gtest.h>

namespace zyn::core {

namespace {

TEST(ModuleNamesTest, WorkshopSuffix)
{
    // Only the suffix at the very end is cut, once. A name without it gives an empty string, not
    // the name itself, so a caller can't use the result unchecked.
    EXPECT_STREQ(strip_workshop_suffix(EngineString("Realm (Steam Workshop)")).c_str(), "Realm");
    EXPECT_STREQ(strip_workshop_suffix(EngineString("Realm")).c_str(), "");
    EXPECT_STREQ(strip_workshop_suffix(EngineString("A (Steam Workshop) B (Steam Workshop)")).c_str(),
                 "A (Steam Workshop) B");
    // The test for a workshop name doesn't ask for a space before the bracket.
    EXPECT_TRUE(is_workshop_module_name(EngineString("Realm(Steam Workshop)")));
    EXPECT_FALSE(is_workshop_module_name(EngineString("Realm")));
}

TEST(ModuleNamesTest, ModuleExistsOnlyForAFolderWithModuleIni)
{
    test_support::TempHome home;
    home.write_file("Modules/Alpha/module.ini", "");
    home.write_file("Modules/Gamma/readme.txt", "");
    // This file makes ".." a real trap: Modules/../module.ini exists, so the name has to be
    // refused although the file is found.
    home.write_file("module.ini", "");
    // Modules are looked up relative to the working folder, so it must be set before the first
    // call.
    ASSERT_TRUE(platform::set_working_folder(home.path()));
    EXPECT_TRUE(module_exists(EngineString("Alpha")));
    EXPECT_TRUE(module_exists(EngineString("alpha")));  // module data names folders case-insensitively
    EXPECT_FALSE(module_exists(EngineString("Gamma")));
    EXPECT_FALSE(module_exists(EngineString("")));
    EXPECT_FALSE(module_exists(EngineString("..")));
    EXPECT_FALSE(module_exists(EngineString("Alpha/..")));
}

TEST(ModuleNamesTest, FindStringInVector)
{
    // "e" is also the start of "en" at index 0; the expected 2 shows that whole strings are
    // compared.
    const std::vector<EngineString> list = {EngineString("en"), EngineString("de"), EngineString("e")};
    EXPECT_EQ(find_string_in_vector(list, EngineString("de")), 1);
    EXPECT_EQ(find_string_in_vector(list, EngineString("e")), 2);
    EXPECT_EQ(find_string_in_vector(list, EngineString("fr")), -1);
}

TEST(ModuleNamesTest, TerrainCodes)
{
    // Codes 4, 5, 11, 12 and 13 are in neither list, so this test says nothing about them.
    for (int code : {2, 3, 6, 7, 10, 14})
        EXPECT_TRUE(is_land_terrain(code)) << code;
    for (int code : {0, 1, 8, 9, 15})
        EXPECT_FALSE(is_land_terrain(code)) << code;
    // Both ends of the range belong to it.
    EXPECT_TRUE(is_terrain_code_in_10_13(10));
    EXPECT_TRUE(is_terrain_code_in_10_13(13));
    EXPECT_FALSE(is_terrain_code_in_10_13(9));
    EXPECT_FALSE(is_terrain_code_in_10_13(14));
}

TEST(ModuleNamesTest, ProficiencyIds)
{
    EXPECT_STREQ(get_proficiency_id(0).c_str(), "one_handed_weapons");
    EXPECT_STREQ(get_proficiency_id(6).c_str(), "firearms");
    // An id out of range gives an empty string, while the name lookup ends the process for the
    // same 7.
    EXPECT_STREQ(get_proficiency_id(7).c_str(), "");
    EXPECT_STREQ(get_proficiency_id(-1).c_str(), "");
    // No text is found for these keys here, so the result shows the key that was looked up.
    EXPECT_STREQ(get_attribute_name(0).c_str(), "STR NOT FOUND: ui_strength");
    EXPECT_STREQ(get_proficiency_name(3).c_str(), "STR NOT FOUND: ui_archery");
}

TEST(ModuleNamesDeathTest, AttributeOutOfRangeIsFatal)
{
    // The cast to void marks the result as dropped on purpose; the call is not expected to return.
    EXPECT_EXIT((void)get_attribute_name(4), testing::ExitedWithCode(3), "invalid attribute 4");
    EXPECT_EXIT((void)get_proficiency_name(7), testing::ExitedWithCode(3), "invalid proficiency 7");
}

}  // namespace

}  // namespace zyn::core
