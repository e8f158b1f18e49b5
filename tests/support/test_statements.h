#pragma once
// Statements and blocks written in tests: a word (opcode and flags) with its
// operands, and the operand words that name registers and variables; and
// the script machine's shared state they run on, as a new game finds it.

#include <initializer_list>
#include <vector>

#include "script/interpreter/operand.h"
#include "script/interpreter/script_context.h"
#include "script/interpreter/script_errors.h"
#include "script/interpreter/script_host.h"
#include "script/interpreter/script_interpreter.h"
#include "script/interpreter/statement_block.h"

namespace zyn::test_support {

struct TestStatement {
    uint32_t word;
    std::vector<int64_t> operands = {};
};

[[nodiscard]] inline script::Statement to_statement(const TestStatement& source)
{
    script::Statement statement;
    statement.opcode_word = source.word;
    for (const int64_t operand : source.operands)
        statement.operands[statement.operand_count++] = operand;
    statement.file_operand_count = statement.operand_count;
    return statement;
}

[[nodiscard]] inline script::Statement make_statement(uint32_t word, std::initializer_list<int64_t> operands)
{
    return to_statement(TestStatement{word, operands});
}

[[nodiscard]] inline script::StatementBlock make_block(std::initializer_list<TestStatement> statements,
                                                       const char* name = "test block")
{
    script::StatementBlock block;
    block.name = name;
    for (const TestStatement& source : statements)
        block.statements.push_back(to_statement(source));
    return block;
}

constexpr int64_t reg(int64_t index) { return script::make_operand(script::kTagRegister, index); }
constexpr int64_t gvar(int64_t index) { return script::make_operand(script::kTagGlobalVariable, index); }
constexpr int64_t local(int64_t index) { return script::make_operand(script::kTagLocalVariable, index); }
constexpr int64_t module_string(int64_t index) { return script::make_operand(script::kTagModuleString, index); }
constexpr int64_t quick_string(int64_t index) { return script::make_operand(script::kTagQuickString, index); }

constexpr uint32_t kNeg = script::kNegateFlag;
constexpr uint32_t kOr = script::kThisOrNextFlag;

// Every register file cleared, trigger parameters unset, no global variables,
// the multiplier 100, no module records counted, and neither an or-chain nor
// a script error pending.
inline void reset_script_machine()
{
    script::script_context() = core::ScriptRegisters();
    script::script_record_counts() = script::ScriptRecordCounts();
    script::g_or_chain_flag = false;
    script::g_script_error_flag = false;
}

}  // namespace zyn::test_support
