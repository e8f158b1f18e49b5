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

bool is_plain(const CompiledOperand& operand) { return operand.source < kFirstCheckedSource; }

// The statement's handler, and its value form where that computes all the
// handler would: two operands that read without a report, and for an
// update an op0 that is stored straight.
void bind_value_form(OperationExecutor& executor, const CompiledBlock& compiled, CompiledStatement& code)
{
    code.handler = nullptr;
    code.value = nullptr;
    code.value_form = ValueForm::kNone;
    if (code.kind != StatementKind::kOperation)
        return;
    const DirectOperation direct = executor.find_direct_operation(code.opcode_word & kOpcodeMask);
    code.handler = direct.handler;
    if (direct.handler == nullptr || direct.form == ValueForm::kNone || code.operand_count != 2)
        return;
    const CompiledOperand* operands = compiled.operands.data() + code.first_operand;
    if (!is_plain(operands[0]) || !is_plain(operands[1]))
        return;
    if (direct.form == ValueForm::kUpdate && code.store_source == kStoreChecked)
        return;
    code.value = direct.value;
    code.value_form = direct.form;
    code.value_operands[0] = operands[0];
    code.value_operands[1] = operands[1];
    code.value_operator = value_operator_of(direct.value, direct.form);
}

PlainLane lane_of_operator(ValueOperator value_operator)
{
    switch (value_operator) {
    case ValueOperator::kAdd:
        return kLaneAdd;
    case ValueOperator::kSubtract:
        return kLaneSubtract;
    case ValueOperator::kAssign:
        return kLaneAssign;
    case ValueOperator::kCallUpdate:
        return kLaneCallUpdate;
    case ValueOperator::kGreaterOrEqual:
        return kLaneGreaterOrEqual;
    case ValueOperator::kEqual:
        return kLaneEqual;
    case ValueOperator::kGreater:
        return kLaneGreater;
    case ValueOperator::kCallTest:
        return kLaneCallTest;
    }
    return kLaneNone;
}

// The statements past the last one (the one more holds no statement).
int32_t line_count(const CompiledBlock& compiled) { return static_cast<int32_t>(compiled.statements.size()) - 1; }

// How the lane runs the statement: a value form whose failure lands on a
// line of the block, or the closing statement of a counting loop.
PlainLane lane_of(const CompiledBlock& compiled, const CompiledStatement& code)
{
    if (code.value_form != ValueForm::kNone) {
        if (code.jump_target < 0 || code.jump_target > line_count(compiled))
            return kLaneNone;
        if ((code.opcode_word & (kNegateFlag | kThisOrNextFlag)) != 0)
            return kLaneFlagged;
        return lane_of_operator(code.value_operator);
    }
    if (code.loop_opener < 0)
        return kLaneNone;
    return compiled.statements[static_cast<size_t>(code.loop_opener)].opcode_word == kOpLoopCountUp
               ? kLaneCountUpClose
               : kLaneCountDownClose;
}

const int64_t* address_of(const CompiledBlock& compiled, uint8_t source, int32_t index)
{
    switch (source) {
    case kSourceLiteral:
        return compiled.literals.data() + index;
    case kSourceRegister:
        return compiled.lane_registers + index;
    case kSourceLocal:
        return compiled.lane_locals + index;
    default:
        return nullptr;
    }
}

// The lane's addresses of the statement, for the block's bound registers
// and locals (none while it has none: the lane binds them before it runs).
void resolve_lane_addresses(const CompiledBlock& compiled, CompiledStatement& code)
{
    code.lane_a = nullptr;
    code.lane_b = nullptr;
    code.lane_slot = nullptr;
    if (code.lane == kLaneNone || compiled.lane_locals == nullptr || compiled.lane_registers == nullptr)
        return;
    if (code.store_source == kSourceRegister)
        code.lane_slot = compiled.lane_registers + code.store_index;
    else if (code.store_source == kSourceLocal)
        code.lane_slot = compiled.lane_locals + code.store_index;
    if (code.loop_opener >= 0) {
        code.lane_a = address_of(compiled, code.loop_bound.source, code.loop_bound.index);
        return;
    }
    code.lane_a = address_of(compiled, code.value_operands[0].source, code.value_operands[0].index);
    code.lane_b = address_of(compiled, code.value_operands[1].source, code.value_operands[1].index);
}

void bind_statement(OperationExecutor& executor, const CompiledBlock& compiled, CompiledStatement& code)
{
    bind_value_form(executor, compiled, code);
    code.lane = lane_of(compiled, code);
    resolve_lane_addresses(compiled, code);
}

// Gives the closing statement of the counting loop opened at `line` what it
// needs to step a round itself, when the loop's operands allow it.
void note_counting_loop(CompiledBlock& compiled, int32_t line)
{
    const CompiledStatement& opener = compiled.statements[static_cast<size_t>(line)];
    if (opener.kind != StatementKind::kLoopBegin)
        return;
    const int32_t bound = opener.opcode_word == kOpLoopCountUp     ? 2
                          : opener.opcode_word == kOpLoopCountDown ? 1
                                                                   : -1;
    const int32_t closing = opener.jump_target;
    if (bound < 0 || bound >= opener.operand_count || opener.store_source == kStoreChecked || closing <= line
        || closing >= line_count(compiled))
        return;
    const CompiledOperand& bound_operand = compiled.operands[opener.first_operand + static_cast<uint32_t>(bound)];
    CompiledStatement& code = compiled.statements[static_cast<size_t>(closing)];
    if (code.kind != StatementKind::kTryEnd || !is_plain(bound_operand))
        return;
    code.loop_opener = line;
    code.loop_bound = bound_operand;
    code.store_source = opener.store_source;
    code.store_index = opener.store_index;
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
    compiled.statements.assign(statements.size() + 1, CompiledStatement{});
    compiled.operands.assign(room, CompiledOperand{});
    compiled.literals.assign(room, 0);
    compiled.locals_used = 0;
    compiled.lane_registers = nullptr;
    compiled.lane_locals = nullptr;

    uint32_t next = 0;
    for (size_t line = 0; line < statements.size(); ++line) {
        CompiledStatement& code = compiled.statements[line];
        code.first_operand = next;
        next += operand_room(statements[line]);
        decode_statement(statements[line], code, compiled);
    }
    compiled.statements.back().first_operand = next;
    for (size_t line = 0; line < statements.size(); ++line)
        note_counting_loop(compiled, static_cast<int32_t>(line));
    bind_block_handlers(compiled);
    compiled.ready = true;
}

void recompile_statement(StatementBlock& block, int32_t line)
{
    CompiledBlock& compiled = block.compiled;
    CompiledStatement& code = compiled.statements[static_cast<size_t>(line)];
    decode_statement(block.statements[static_cast<size_t>(line)], code, compiled);
    bind_statement(operation_executor(), compiled, code);
}

void bind_block_handlers(CompiledBlock& compiled)
{
    compiled.generation = seam_generation();
    OperationExecutor& executor = operation_executor();
    for (CompiledStatement& code : compiled.statements)
        bind_statement(executor, compiled, code);
}

void bind_lane_addresses(CompiledBlock& compiled, int64_t* registers, int64_t* locals)
{
    compiled.lane_registers = registers;
    compiled.lane_locals = locals;
    for (CompiledStatement& code : compiled.statements)
        resolve_lane_addresses(compiled, code);
}
