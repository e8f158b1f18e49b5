#include "script/compiled_block.h"

#include <algorithm>

#include "core/seam.h"
#include "script/script_context.h"
#include "script/script_host.h"
#include "script/statement_block.h"

namespace {

StatementKind kind_of(const Statement& statement)
{
    if (statement.is_malformed())
        return StatementKind::kMalformed;
    const uint32_t opcode = statement.opcode();
    if (opcode >= kFirstOperationOpcode)
        return StatementKind::kOperation;
    switch (opcode) {
    case kOpCallScript:
        return StatementKind::kCallScript;
    case kOpStoreFirstParameter:
        return StatementKind::kStoreFirstParameter;
    case kOpStoreSecondParameter:
        return StatementKind::kStoreSecondParameter;
    case kOpStoreParameter:
        return StatementKind::kStoreParameter;
    default:
        break;
    }
    if (opcode > kOpStoreParameter)
        return StatementKind::kNoEffect;
    return structure_statement_kind(statement.opcode_word);
}

bool is_valid_local(int32_t index) { return static_cast<uint32_t>(index) < static_cast<uint32_t>(kLocalVariableCount); }
bool is_valid_register(int32_t index) { return static_cast<uint32_t>(index) < static_cast<uint32_t>(kRegisterCount); }

int32_t tag_of(int64_t word) { return static_cast<int32_t>((word >> kOperandTagShift) & kOperandTagMask); }

// How evaluate_operand reads the word at `position` of the operand array.
CompiledOperand decode_operand(int64_t word, uint32_t position, CompiledBlock& compiled)
{
    if (word <= 0) {
        compiled.literals[position] = word;
        return {static_cast<int32_t>(position), kSourceLiteral, kTagLiteral};
    }
    const int32_t tag = tag_of(word);
    const int32_t index = operand_index(word);
    const uint8_t kind = static_cast<uint8_t>(tag);
    switch (tag) {
    case kTagRegister:
        return {index, is_valid_register(index) ? kSourceRegister : kSourceInvalidRegister, kind};
    case kTagGlobalVariable:
        return {index, kSourceGlobal, kind};
    case kTagLocalVariable:
        if (!is_valid_local(index))
            return {index, kSourceInvalidLocal, kind};
        compiled.locals_used = std::max(compiled.locals_used, index + 1);
        return {index, kSourceLocal, kind};
    default:
        compiled.literals[position] = word & kOperandPayloadMask;
        return {static_cast<int32_t>(position), kSourceLiteral, kind};
    }
}

// How store_operand treats op0: registers and locals with a valid index are
// stored straight; everything else (global variables, bad indices, words
// that are no lvalue) keeps the checked store and its reports. The tag is
// read from the word whatever its sign, as store_operand reads it.
void decode_store(int64_t word, CompiledStatement& code, CompiledBlock& compiled)
{
    const int32_t index = operand_index(word);
    code.store_source = kStoreChecked;
    code.store_index = 0;
    switch (tag_of(word)) {
    case kTagRegister:
        if (is_valid_register(index)) {
            code.store_source = kSourceRegister;
            code.store_index = index;
        }
        break;
    case kTagLocalVariable:
        if (is_valid_local(index)) {
            code.store_source = kSourceLocal;
            code.store_index = index;
            compiled.locals_used = std::max(compiled.locals_used, index + 1);
        }
        break;
    default:
        break;
    }
}

// The operands a statement has room for in the arrays: all it may hold
// when its record is malformed (so that it can be decoded again in place).
uint32_t operand_room(const Statement& statement)
{
    return static_cast<uint32_t>(statement.is_malformed() ? kMaxOperands : statement.operand_count);
}

void decode_statement(const Statement& statement, CompiledStatement& code, CompiledBlock& compiled)
{
    code.kind = kind_of(statement);
    code.opcode_word = statement.opcode_word;
    code.jump_target = statement.jump_target;
    code.operand_count = static_cast<uint8_t>(statement.operand_count);
    code.handler = nullptr;
    for (int32_t i = 0; i < statement.operand_count; ++i) {
        const uint32_t position = code.first_operand + static_cast<uint32_t>(i);
        compiled.operands[position] = decode_operand(statement.operands[i], position, compiled);
    }
    decode_store(statement.operands[0], code, compiled);
}

}  // namespace

// The structure statements are decided by the whole word: with a flag bit
// set, any of them is a loop opener (an unknown one).
StatementKind structure_statement_kind(uint32_t opcode_word)
{
    switch (opcode_word) {
    case kOpTryBegin:
        return StatementKind::kTryBegin;
    case kOpElseTry:
        return StatementKind::kElseTry;
    case kOpTryEnd:
        return StatementKind::kTryEnd;
    case kOpBreak:
        return StatementKind::kBreak;
    case kOpContinue:
        return StatementKind::kContinue;
    default:
        return StatementKind::kLoopBegin;
    }
}

void compile_block(StatementBlock& block)
{
    compile_block_jumps(block);
    CompiledBlock& compiled = block.compiled;
    const std::vector<Statement>& statements = block.statements;
    uint32_t room = 0;
    for (const Statement& statement : statements)
        room += operand_room(statement);
    compiled.statements.assign(statements.size(), CompiledStatement{});
    compiled.operands.assign(room, CompiledOperand{});
    compiled.literals.assign(room, 0);
    compiled.locals_used = 0;

    uint32_t next = 0;
    for (size_t line = 0; line < statements.size(); ++line) {
        CompiledStatement& code = compiled.statements[line];
        code.first_operand = next;
        next += operand_room(statements[line]);
        decode_statement(statements[line], code, compiled);
    }
    bind_block_handlers(compiled);
    compiled.ready = true;
}

void recompile_statement(StatementBlock& block, int32_t line)
{
    CompiledBlock& compiled = block.compiled;
    CompiledStatement& code = compiled.statements[static_cast<size_t>(line)];
    decode_statement(block.statements[static_cast<size_t>(line)], code, compiled);
    if (code.kind == StatementKind::kOperation)
        code.handler = operation_executor().find_direct_handler(code.opcode_word & kOpcodeMask);
}

void bind_block_handlers(CompiledBlock& compiled)
{
    compiled.generation = seam_generation();
    OperationExecutor& executor = operation_executor();
    for (CompiledStatement& code : compiled.statements) {
        code.handler = code.kind == StatementKind::kOperation
                           ? executor.find_direct_handler(code.opcode_word & kOpcodeMask)
                           : nullptr;
    }
}
