/*
 * Covers how a statement block is read from text and how its jump targets are worked out. Reading
 * fills the opcode words and operands and leaves each target at -1; compile_block_jumps() then
 * sets the targets in one pass guarded by jumps_computed. Most jump tests skip the reader, build a
 * block from bare opcode words and compare the whole list of targets.
 */
#include <gtest/gtest.h>

#include "core/files/text_file_reader.h"
#include "script/interpreter/statement_block.h"
#include "script/script_fixture.h"

namespace zyn::script {

namespace {

class StatementBlockTest : public ScriptTest {};

std::vector<int32_t> targets_of(const StatementBlock& block)
{
    std::vector<int32_t> targets;
    for (const Statement& statement : block.statements)
        targets.push_back(statement.jump_target);
    return targets;
}

// Only the opcode words are set, because jump computation depends on the order of openers,
// branches and closers and not on operands. The name matters just where a log or error text is
// checked.
StatementBlock block_of(const std::vector<uint32_t>& words, const char* name = "test block")
{
    StatementBlock block;
    block.name = name;
    for (uint32_t word : words)
        block.statements.emplace_back().opcode_word = word;
    return block;
}

// One-letter names keep a block readable as a single row in the case tables.
constexpr uint32_t T = kOpTryBegin;
constexpr uint32_t E = kOpElseTry;
constexpr uint32_t X = kOpTryEnd;
constexpr uint32_t A = kTestSucceed;

// The text form is a statement count, then for each statement its opcode word, operand count and
// operands. 72057594037927941 is 2^56 + 5, the value that reg(5) stands for.
TEST_F(StatementBlockTest, ReadsTheTextFormWithFlagsAndSignedOperands)
{
    core::TextFileReader reader;
    // 2147483678 is opcode 30 with the negate flag; 3221225502 both flags.
    open_text(reader, "3\n"
                      "2147483678 2 -5 72057594037927941\n"
                      "3221225502\n 0\n"
                      "4 0\n"
                      "trailing");
    StatementBlock block;
    block.name = "kept";
    // Set beforehand so the checks below can tell that a read clears this flag, forcing new jumps
    // for the new statements, while the name survives.
    block.jumps_computed = true;
    read_statement_block(block, reader);

    ASSERT_EQ(block.count(), 3);
    EXPECT_FALSE(block.jumps_computed);
    EXPECT_EQ(block.name, "kept");
    EXPECT_EQ(block.statements[0].opcode(), 30u);
    EXPECT_EQ(block.statements[0].opcode_word, 30u | kNegateFlag);
    EXPECT_EQ(block.statements[0].operand_count, 2);
    EXPECT_EQ(block.statements[0].operands[0], -5);
    EXPECT_EQ(block.statements[0].operands[1], test_support::reg(5));
    EXPECT_EQ(block.statements[1].opcode_word, 30u | kNegateFlag | kThisOrNextFlag);
    EXPECT_EQ(block.statements[1].operand_count, 0);
    EXPECT_EQ(block.statements[2].opcode_word, static_cast<uint32_t>(kOpTryBegin));
    for (const Statement& statement : block.statements) {
        EXPECT_EQ(statement.jump_target, -1);
        EXPECT_FALSE(statement.is_malformed());
    }
    // The next token must still be there: the reader stops right after the last statement.
    core::EngineString rest;
    reader.read_string(rest);
    EXPECT_EQ(rest, "trailing");
}

// Operand i holds i + 1, so index 31 must hold 32. The 8 operands past the limit have to be
// consumed as well, or the second statement would start at the value 33 instead of opcode 3000.
TEST_F(StatementBlockTest, KeepsTheFirst32OperandsOfAnOverlongStatementAndStaysInStep)
{
    std::string text = "2\n3002 40";
    for (int i = 0; i < 40; ++i)
        text += " " + std::to_string(i + 1);
    text += "\n3000 1 99\n";
    core::TextFileReader reader;
    open_text(reader, text);
    StatementBlock block;
    read_statement_block(block, reader);

    ASSERT_EQ(block.count(), 2);
    EXPECT_TRUE(block.statements[0].is_malformed());
    EXPECT_EQ(block.statements[0].operand_count, kMaxOperands);
    EXPECT_EQ(block.statements[0].operands[31], 32);
    EXPECT_FALSE(block.statements[1].is_malformed());
    EXPECT_EQ(block.statements[1].operands[0], 99);
}

// A plain statement points to the next else_try or closer on its own level. Openers and else_try
// point to their own try_end, and a try_end belongs to the level outside it. With nothing left to
// meet, the target is the block's length. In the two-branch row, statement 1 goes to the else_try
// at 2, both else_try go to 6, and the try_end at 6 goes to 7.
TEST_F(StatementBlockTest, ComputesJumpTargets)
{
    struct Case {
        const char* what;
        std::vector<uint32_t> words;
        std::vector<int32_t> targets;
    };
    const Case cases[] = {
        {"empty block", {}, {}},
        {"try_begin without try_end", {T, A}, {2, 2}},
        {"plain statements", {A, A}, {2, 2}},
        {"two else_try branches", {T, A, E, A, E, A, X}, {6, 2, 6, 4, 6, 6, 7}},
        {"nested try keeps the inner targets", {T, T, A, E, A, X, A, X}, {7, 5, 3, 5, 5, 7, 7, 8}},
        {"loop body jumps to the closing statement", {kOpLoopCountUp, A, X, A}, {2, 2, 4, 4}},
        {"every loop kind opens a level",
         {kOpLoopCountDown, kOpLoopParties, kOpLoopAgents, kOpLoopPropInstances, kOpLoopPlayers, kOpLoopDictionaryKeys,
          X, X, X, X, X, X},
         {11, 10, 9, 8, 7, 6, 7, 8, 9, 10, 11, 12}},
        {"break, continue and 10, 13-15 change nothing",
         {T, kOpBreak, kOpContinue, 10, 13, 14, 15, X},
         {7, 7, 7, 7, 7, 7, 7, 8}},
        {"flags do not hide an opener", {T | kNegateFlag, A, X}, {2, 2, 3}},
        {"else_try in a loop", {kOpLoopCountUp, A, E, A, X}, {4, 2, 4, 4, 5}},
    };
    for (const Case& c : cases) {
        StatementBlock block = block_of(c.words);
        compile_block_jumps(block);
        EXPECT_TRUE(block.jumps_computed) << c.what;
        EXPECT_EQ(targets_of(block), c.targets) << c.what;
    }
}

TEST_F(StatementBlockTest, ComputesJumpsOnlyOnce)
{
    StatementBlock block = block_of({T, A, X});
    compile_block_jumps(block);
    // 42 is a marker no computation would give, the computed target being 2; it survives only if
    // the second call returns without work.
    block.statements[1].jump_target = 42;
    compile_block_jumps(block);
    EXPECT_EQ(block.statements[1].jump_target, 42);
}

TEST_F(StatementBlockTest, WarnsOnceAboutUnmatchedElseTryAndTryEnd)
{
    StatementBlock block = block_of({E, A, X, A}, "Script [4] lonely");
    compile_block_jumps(block);
    // Unmatched statements open and close nothing, so all four run to the block's end at 4.
    EXPECT_EQ(targets_of(block), (std::vector<int32_t>{4, 4, 4, 4}));
    // An identical block under the same name must add no further log lines.
    StatementBlock again = block_of({E, A, X, A}, "Script [4] lonely");
    compile_block_jumps(again);

    EXPECT_EQ(log_lines(), (std::vector<std::string>{"WARNING: Unmatched else_try in Script [4] lonely, line 0",
                                                     "WARNING: Unmatched try_end in Script [4] lonely, line 2"}));
}

TEST_F(StatementBlockTest, NestingOf127LevelsIsAllowed)
{
    std::vector<uint32_t> words(127, T);
    words.insert(words.end(), 127, X);
    StatementBlock block = block_of(words);
    compile_block_jumps(block);
    // Openers fill 0 to 126 and closers 127 to 253, so the outermost pairs with the last closer
    // and the innermost with the first.
    EXPECT_EQ(block.statements[0].jump_target, 253);
    EXPECT_EQ(block.statements[126].jump_target, 127);
}

TEST_F(StatementBlockTest, NestingOf128LevelsIsFatal)
{
    // This style starts a fresh process for the statement that exits, instead of continuing in a
    // forked copy of the running test.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // No closers are needed: the 128th opener alone ends the program.
    std::vector<uint32_t> words(128, kOpLoopCountUp);
    StatementBlock block = block_of(words, "Script [9] deep");
    EXPECT_EXIT(compile_block_jumps(block), ::testing::ExitedWithCode(core::kFatalErrorExitCode),
                "ERROR: Amount of nested loops in Script \\[9\\] deep is greater than 128");
}

}  // namespace

}  // namespace zyn::script
