/*
 * Checks that the opcode name table and the two lookups over it agree in both directions, for the
 * table's entries, a sample of constants and input that is absent from the table.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "script/interpreter/opcode_names.h"

namespace zyn::script {

namespace {

TEST(OpcodeNames, EachNameAndEachOpcodeIsGivenOnce)
{
    std::set<std::string_view> names;
    std::set<uint32_t> opcodes;
    for (const OpcodeName& entry : opcode_names()) {
        // insert().second is false when the set already held the value, so a repeated name or
        // opcode fails here and the message gives the entry's name.
        EXPECT_TRUE(names.insert(entry.name).second) << entry.name;
        EXPECT_TRUE(opcodes.insert(entry.opcode).second) << entry.name;
        EXPECT_EQ(find_opcode_by_name(entry.name), entry.opcode) << entry.name;
        EXPECT_EQ(find_opcode_name(entry.opcode), entry.name);
    }
}

TEST(OpcodeNames, NamesAreTheConstantsInSnakeCase)
{
    struct Case {
        const char* name;
        Opcode opcode;
    };
    const Case cases[] = {
        {"call_script", kOpCallScript},
        {"try_begin", kOpTryBegin},
        {"else_try", kOpElseTry},
        {"store_first_parameter", kOpStoreFirstParameter},
        {"assign", kOpAssign},
        {"store_weather_value1", kOpStoreWeatherValue1},
        {"fixed_point_arc_tangent2", kOpFixedPointArcTangent2},
        {"text_md5", kOpTextMd5},
        {"advance_entry_point", kOpAdvanceEntryPoint},
    };
    for (const Case& c : cases)
        EXPECT_EQ(find_opcode_by_name(c.name), c.opcode) << c.name;
}

TEST(OpcodeNames, UnknownNamesAndOpcodesFindNothing)
{
    // Matching is exact: a misspelling and a capital letter both miss.
    EXPECT_EQ(find_opcode_by_name("asign"), std::nullopt);
    EXPECT_EQ(find_opcode_by_name("Assign"), std::nullopt);
    EXPECT_EQ(find_opcode_by_name(""), std::nullopt);
    // A miss is an empty name in this direction, while the lookup by name answers std::nullopt.
    EXPECT_EQ(find_opcode_name(2), "");
    EXPECT_EQ(find_opcode_name(kOpEqual | 0x40000000u), "") << "the opcode alone, without condition flags";
}

}  // namespace

}  // namespace zyn::script
