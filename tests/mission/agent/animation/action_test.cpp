// actions.txt: the records as read (event times, aim offset, sequences
// shared by copies), a second load replacing the first, and the files that
// end the load: short ones, negative counts and more sequences than the
// chooser holds, each with the file named.

#include "mission/agent/animation/action.h"

#include <gtest/gtest.h>

#include <string>

#include "core/files/text_file_reader.h"
#include "core/log/log.h"
#include "script/interpreter/script_host.h"
#include "script/record_fixture.h"

namespace zyn::mission {
namespace {

// Feeds text to read_actions and inspects the result through action_table(), the one table that
// the loader fills and the tests share.
class ActionTest : public script::RecordTest {
protected:
    // The table outlives a single test, so its records are dropped here and the next test does not
    // start with them.
    void TearDown() override
    {
        action_table().actions.clear();
        script::RecordTest::TearDown();
    }

    // Goes straight to the record reader, without load_actions_file. The reader's file is called
    // module_ and a number, which is the name the error cases below look for.
    void read_text(const std::string& text)
    {
        core::TextFileReader reader;
        open_text(reader, text);
        read_actions(reader);
    }
};

// One sequence: duration, animation, frames, flags, event word,
// displacement and ragdoll delay.
std::string action_sequence(const std::string& anim, uint32_t events, uint32_t flags = 0)
{
    // The leading space and closing newline let sequences be appended directly after a record's
    // header line. Flags and event word are written in decimal: 0x10000006 goes in as 268435462.
    return " 1.25 " + anim + " 10 40 " + std::to_string(flags) + " " + std::to_string(events) + " 0.1 0.5 0 0.75\n";
}

TEST_F(ActionTest, ReadsActionsWithTheirSequences)
{
    // The first number is the count of actions. Each header line then holds name, flags, channel
    // flags and sequence count, followed by that many sequences.
    read_text("3\n"
              "stand 256 100 2\n" +
              action_sequence("anim_act_stand", 0, 0x10000006) + action_sequence("anim_act_stand", 0x018000FFu) +
              "aim 83886080 33554512 0\n"
              "walk 16384 4 1\n" +
              action_sequence("anim_act_walk", 0x00FF00FFu));
    ASSERT_EQ(action_table().count(), 3);
    const Action& stand = action_table().get(0);
    EXPECT_EQ(stand.name, "stand");
    EXPECT_EQ(stand.flags, 256u);
    EXPECT_EQ(stand.channel_flags, 100u);
    EXPECT_EQ(stand.priority(), 100);
    // The offset is taken from the top byte of the flags. 256 has 0 there and falls back to 100,
    // while 83886080 is 0x05000000 and gives 5.
    EXPECT_EQ(stand.aim_frame_offset, 100) << "no top byte: 100";
    ASSERT_EQ(stand.sequence_count, 2);
    const ActionSequence& first = stand.sequence(0);
    EXPECT_EQ(first.flags, 0x10000006u);
    EXPECT_FLOAT_EQ(first.animation.duration, 1.25f);
    EXPECT_EQ(first.animation.first_frame, 10);
    EXPECT_EQ(first.animation.last_frame, 40);
    EXPECT_FLOAT_EQ(first.displacement.y, 0.5f);
    EXPECT_FLOAT_EQ(first.ragdoll_delay, 0.75f);
    for (float time : first.event_times)
        EXPECT_FLOAT_EQ(time, -1.0f) << "an event word of 0 sets no time";
    // Bytes 255, 0, 128, 1 from the lowest up.
    const std::array<float, 4> times = stand.sequence(1).event_times;
    // Each byte is divided by 255, and 0 means not set: 255 gives 1.0, 0 gives -1, 128 gives 0.502
    // and 1 gives 0.0039.
    EXPECT_FLOAT_EQ(times[0], 1.0f);
    EXPECT_FLOAT_EQ(times[1], -1.0f);
    EXPECT_NEAR(times[2], 0.502f, 0.001f);
    EXPECT_NEAR(times[3], 0.0039f, 0.0001f);

    const Action& aim = action_table().get(1);
    EXPECT_EQ(aim.aim_frame_offset, 5) << "flags 0x05000000";
    EXPECT_EQ(aim.sequence_count, 0);
    // With a null array, sequence() has nothing to return, so code that reads sequences must check
    // the count first.
    EXPECT_EQ(aim.sequences, nullptr) << "no sequence array";
    // A missing skeleton animation only logs a warning; the record is still read in full, as the
    // checks above show.
    EXPECT_TRUE(logged("WARNING: Failed to get skeleton animation anim_act_stand"));
}

TEST_F(ActionTest, ASecondLoadReplacesEveryActionAndCopiesShareSequences)
{
    read_text("2\nold_a 0 1 1\n" + action_sequence("anim_act_old", 0) + "old_b 0 2 0\n");
    // Taken by value before the second load, because a reference into the table would not survive
    // the replacement.
    const Action copy = action_table().get(0);
    read_text("1\nnew_a 0 7 1\n" + action_sequence("anim_act_new", 0));
    ASSERT_EQ(action_table().count(), 1);
    EXPECT_EQ(action_table().get(0).name, "new_a");
    // The copy kept the first load's sequences alive.
    ASSERT_NE(copy.sequences, nullptr);
    EXPECT_EQ(copy.sequence(0).animation.last_frame, 40);
}

TEST_F(ActionTest, TheLoaderCountsTheActionsForTheIdCheck)
{
    m_home.write_file("Mod/actions.txt", "2\na 0 1 0\nb 0 1 0\n");
    // The folder is passed with its closing slash, and the loader adds the file name. The count it
    // returns is also stored in the script record counts.
    EXPECT_EQ(load_actions_file(core::EngineString((m_home.path() + "/Mod/").c_str())), 2);
    EXPECT_EQ(script::script_record_counts().animations, 2);
}

TEST_F(ActionTest, BadFilesEndTheLoadNamingTheFile)
{
    // In this style the child process runs the test program anew up to the statement under test,
    // so the exit ends the child and the remaining cases still run.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        std::string text;
        const char* message;
    };
    // The first text promises two actions and holds one; the second stops inside the displacement.
    // The last two have no sequences after the header and still report the count, not the end of
    // file, so the count is checked before any sequence is read. Actions are numbered from 0,
    // which makes 'big' action 1. The messages are regular expressions, hence the escaped dots.
    const Case cases[] = {
        {"2\nstand 0 1 1\n" + action_sequence("anim_x", 0),
         "Unexpected End of File while reading file: .*module_[0-9]+\\.txt"},
        {"1\nstand 0 1 1\n 1.0 anim_x 0 10 0 0 0.0", "Unexpected End of File while reading file: "},
        {"-3\n", "module_[0-9]+\\.txt: -3 actions; the count cannot be negative"},
        {"1\nswing 0 1 -1\n", "module_[0-9]+\\.txt, action 0 'swing': -1 sequences; an action has 0 to 64"},
        {"2\na 0 1 0\nbig 0 1 65\n", "module_[0-9]+\\.txt, action 1 'big': 65 sequences; an action has 0 to 64"},
    };
    for (const Case& c : cases)
        EXPECT_EXIT(read_text(c.text), ::testing::ExitedWithCode(core::kFatalErrorExitCode), c.message) << c.text;
    EXPECT_EXIT(load_actions_file(core::EngineString((m_home.path() + "/NoModule/").c_str())),
                ::testing::ExitedWithCode(core::kFatalErrorExitCode), "Unable to open file .*actions.txt");
}

// The accepted side of the limit; 65 is refused in the bad files above.
TEST_F(ActionTest, SixtyFourSequencesAreTheMost)
{
    std::string text = "1\nmany 0 1 64\n";
    for (int i = 0; i < 64; ++i)
        text += action_sequence("anim_act_many", 0);
    read_text(text);
    EXPECT_EQ(action_table().get(0).sequence_count, 64);
}

}  // namespace
}  // namespace zyn::mission
