#pragma once
// Statements and blocks written in tests: a word (opcode and flags) with its
// operands, and the operand words that name registers and variables; and
// the script machine's shared state they run on, as a new game finds it.

#include <initializer_list>
#include <vector>

#include "script/operand.h"
#include "script/script_context.h"
#include "script/script_errors.h"
#include "script/script_host.h"
#include "script/script_interpreter.h"
#include "script/statement_block.h"

struct TestStatement {
    uint32_t word;
    std::vector<int64_t> operands = {};
};

[[nodiscard]] inline Statement to_statement(const TestStatement& source)
{
    Statement statement;
    statement.opcode_word = source.word;
    for (const int64_t operand : source.operands)
        statement.operands[statement.operand_count++] = operand;
    statement.file_operand_count = statement.operand_count;
    return statement;
}

[[nodiscard]] inline Statement make_statement(uint32_t word, std::initializer_list<int64_t> operands)
{
    return to_statement(TestStatement{word, operands});
}

[[nodiscard]] inline StatementBlock make_block(std::initializer_list<TestStatement> statements,
                                               const char* name = "test block")
{
    StatementBlock block;
    block.name = name;
    for (const TestStatement& source : statements)
        block.statements.push_back(to_statement(source));
    return block;
}

constexpr int64_t reg(int64_t index) { return make_operand(kTagRegister, index); }
constexpr int64_t gvar(int64_t index) { return make_operand(kTagGlobalVariable, index); }
constexpr int64_t local(int64_t index) { return make_operand(kTagLocalVariable, index); }
constexpr int64_t module_string(int64_t index) { return make_operand(kTagModuleString, index); }
constexpr int64_t quick_string(int64_t index) { return make_operand(kTagQuickString, index); }

constexpr uint32_t kNeg = kNegateFlag;
constexpr uint32_t kOr = kThisOrNextFlag;

// Every register file cleared, trigger parameters unset, no global variables,
// the multiplier 100, no module records counted, and neither an or-chain nor
// a script error pending.
inline void reset_script_machine()
{
    script_context() = ScriptRegisters();
    script_record_counts() = ScriptRecordCounts();
    g_or_chain_flag = false;
    g_script_error_flag = false;
}
