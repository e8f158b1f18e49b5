/*
 * Checks how module strings and quick strings are read from text and how a script operand, an id
 * with a tag, is turned into text. The fixture fills both tables and two string registers before
 * each test; the lookup then picks registers, quick strings or module strings by tag. An id out of
 * range yields a fixed message for its source instead of failing.
 */
#include <gtest/gtest.h>

#include "core/files/text_file_reader.h"
#include "core/text/language_table.h"
#include "script/interpreter/script_context.h"
#include "script/loading/module_strings.h"
#include "script/script_fixture.h"

namespace zyn::script {

namespace {

class ModuleStringsTest : public ScriptTest {
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        core::TextFileReader strings;
        open_text(strings, "2\nstr_hello Hello_brave_new_world\nstr_plain plain\n");
        read_module_strings(strings);
        core::TextFileReader quick;
        open_text(quick, "1\nqstr_Ready_to_go Ready_to_go\n");
        read_quick_strings(quick);
        // 0 and 127 are the ends of the valid range; the lookup cases try 128 and -1 just outside
        // it.
        script_context().string_registers[0] = "register zero";
        script_context().string_registers[127] = "register last";
    }
};

TEST_F(ModuleStringsTest, ReadsRecordsWithBlanksForUnderscores)
{
    ASSERT_EQ(module_string_count(), 2);
    EXPECT_EQ(get_module_string(0).id, "str_hello");
    EXPECT_EQ(get_module_string(0).text, "Hello brave new world");
    ASSERT_EQ(quick_string_count(), 1);
    EXPECT_EQ(get_quick_string(0).id, "qstr_Ready_to_go");
    EXPECT_EQ(get_quick_string(0).text, "Ready to go");
}

TEST_F(ModuleStringsTest, StringOperandTextByTag)
{
    // The running language's entry for a record's id replaces the record's text.
    m_home.write_file("languages/xx/module.csv", "str_plain|translated plain\n");
    // The table is cleared first so that no earlier entries remain, and the code is set before
    // loading because it names the folder, languages/xx.
    core::language_table().clear();
    core::language_table().set_language_code(core::EngineString("xx"));
    core::language_table().load_language_files(core::EngineString((m_home.path() + "/").c_str()));
    struct Case {
        int64_t id;
        int32_t tag;
        const char* text;
    };
    // An id of 2 to the power 40 would become 0 if cut to 32 bits and wrongly find the first
    // string, so the range check must use the full 64 bits.
    const Case cases[] = {
        {0, kTagLiteral, "register zero"},
        {127, kTagLiteral, "register last"},
        {128, kTagLiteral, "Invalid String-register!"},
        {-1, kTagLiteral, "Invalid String-register!"},
        {0, kTagQuickString, "Ready to go"},
        {1, kTagQuickString, "Invalid Quick-String!"},
        {-1, kTagQuickString, "Invalid Quick-String!"},
        {0, kTagModuleString, "Hello brave new world"},
        {1, kTagModuleString, "translated plain"},
        {2, kTagModuleString, "Unexisting String!"},
        {-1, kTagModuleString, "Unexisting String!"},
        {1, 5, "translated plain"},  // any other tag names a module string
        {int64_t{1} << 40, 5, "Unexisting String!"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(get_string_operand_text(c.id, c.tag), c.text) << c.id << " tag " << c.tag;
}

TEST_F(ModuleStringsTest, ReadingAgainReplacesTheTable)
{
    core::TextFileReader strings;
    open_text(strings, "1\nstr_only only\n");
    // Id 1 was valid after SetUp, so its failure below shows that the old records are gone.
    read_module_strings(strings);
    EXPECT_EQ(module_string_count(), 1);
    EXPECT_EQ(get_string_operand_text(1, kTagModuleString), "Unexisting String!");
}

}  // namespace

}  // namespace zyn::script
