/*
 * Feeds small skill tables, built as text, to read_skills and then checks the shared skills()
 * table and the log. The cases supply too few records, too many, levels out of range and a file
 * cut short. Reading rewrites the table in place, so slots without a record must be reset too.
 */
#include <gtest/gtest.h>

#include "core/files/text_file_reader.h"
#include "script/record_fixture.h"
#include "script/records/skill.h"

namespace zyn::script {

namespace {

class SkillTest : public RecordTest {
protected:
    void read_text(const std::string& text)
    {
        core::TextFileReader reader;
        open_text(reader, text);
        read_skills(reader);
    }

    // Leaves out the count line, so a test can announce any number. Underscores stand for spaces:
    // Skill_39 is read as "Skill 39".
    static std::string records(int32_t count, int32_t max_level = 10)
    {
        std::string text;
        for (int32_t i = 0; i < count; ++i)
            text += "skl_" + std::to_string(i) + " Skill_" + std::to_string(i) + " 0 " + std::to_string(max_level) +
                    " Does_thing_" + std::to_string(i) + "\n";
        return text;
    }
};

TEST_F(SkillTest, SkillsTheFileDoesNotSupplyGetMaxLevelZeroAndFlag256)
{
    skills()[41].max_level = 9;  // left from an earlier module
    read_text("40\n" + records(40));
    EXPECT_EQ(skills()[39].id, "skl_39");
    EXPECT_EQ(skills()[39].name, "Skill 39");
    EXPECT_EQ(skills()[39].description, "Does thing 39");
    EXPECT_EQ(skills()[39].max_level, 10);
    EXPECT_EQ(skills()[39].flags, 0);
    for (int32_t id : {40, 41}) {
        EXPECT_EQ(skills()[static_cast<size_t>(id)].max_level, 0) << id;
        EXPECT_EQ(skills()[static_cast<size_t>(id)].flags, kSkillFlagNotInFile) << id;
        EXPECT_TRUE(skills()[static_cast<size_t>(id)].id.empty()) << id;
    }
}

TEST_F(SkillTest, CountsAndLevelsOutsideTheTableAreBoundedWithAWarning)
{
    // 44 counts the 42 generated records plus two extras, which must not overwrite slot 41.
    read_text("44\n" + records(42) + "skl_extra Extra 0 3 More\nskl_extra2 Extra2 0 3 More\n");
    EXPECT_TRUE(logged("WARNING: module_1.txt: 44 skills, the table holds 42; the rest are read and dropped"));
    EXPECT_EQ(skills()[41].id, "skl_41");

    clear_log();
    read_text("2\nskl_a A 0 20 X\nskl_b B 0 -2 Y\n");
    EXPECT_EQ(skills()[0].max_level, 15);
    EXPECT_EQ(skills()[1].max_level, 0);
    EXPECT_TRUE(logged("skill 0 'skl_a': maximum level 20 is outside 0..15; read as 15"));
    EXPECT_TRUE(logged("skill 1 'skl_b': maximum level -2 is outside 0..15; read as 0"));
}

TEST_F(SkillTest, ATruncatedFileEndsInTheReadersError)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    core::TextFileReader reader;
    // Three records are announced, but the third stops after its flags, before the maximum level.
    // EXPECT_EXIT runs the read in a child process, so the fatal exit does not end the test run.
    open_text(reader, "3\n" + records(2) + "skl_cut Cut 0");
    EXPECT_EXIT(read_skills(reader), ::testing::ExitedWithCode(core::kFatalErrorExitCode),
                "Unexpected End of File while reading file");
}

}  // namespace

}  // namespace zyn::script
