#include "script/interpreter/compiled_block.h"

#include <algorithm>

#include "core/seam.h"
#include "script/interpreter/script_context.h"
#include "script/interpreter/script_host.h"
#include "script/interpreter/statement_block.h"

namespace zyn::script {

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

CompiledOperand variable_operand(int32_t index, uint8_t source, uint8_t tag)
{
    CompiledOperand operand;
    operand.index = index;
    operand.source = source;
    operand.tag = tag;
    return operand;
}

// A literal: its value sits at the same position of the literal array.
CompiledOperand literal_operand(uint32_t position, uint8_t tag)
{
    return variable_operand(static_cast<int32_t>(position), kSourceLiteral, tag);
}

// How evaluate_operand reads the word at `position` of the operand array.
CompiledOperand decode_operand(int64_t word, uint32_t position, CompiledBlock& compiled)
{
    if (word <= 0) {
        compiled.literals[position] = word;
        return literal_operand(position, kTagLiteral);
    }
    const int32_t tag = tag_of(word);
    const int32_t index = operand_index(word);
    const uint8_t kind = static_cast<uint8_t>(tag);
    switch (tag) {
    case kTagRegister:
        return variable_operand(index, is_valid_register(index) ? kSourceRegister : kSourceInvalidRegister, kind);
    case kTagGlobalVariable:
        return variable_operand(index, kSourceGlobal, kind);
    case kTagLocalVariable:
        if (!is_valid_local(index))
            return variable_operand(index, kSourceInvalidLocal, kind);
        compiled.locals_used = std::max(compiled.locals_used, index + 1);
        return variable_operand(index, kSourceLocal, kind);
    default:
        compiled.literals[position] = word & kOperandPayloadMask;
        return literal_operand(position, kind);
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

void decode_statement(const Statement& statement, int32_t line, CompiledStatement& code, CompiledBlock& compiled)
{
    code.record = &statement;
    code.callee = nullptr;
    code.callee_generation = 0;
    code.line = line;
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

// A global variable, read without a report (0 beyond the vector).
bool is_global(const CompiledOperand& operand) { return operand.source == kSourceGlobal; }

// An op0 that an update may store without a report: a register or local
// stored straight, or a global variable within the bound (read as one, too).
bool stores_without_report(const CompiledOperand& op0, const CompiledStatement& code)
{
    if (code.store_source != kStoreChecked)
        return true;
    return is_global(op0) && op0.index >= 0 && op0.index < kMaxGlobalVariables;
}

bool stores_straight(const CompiledStatement& code) { return code.store_source != kStoreChecked; }

bool is_division(ValueFunction value) { return value == &quotient_of || value == &remainder_of; }

// A store (op0 := f(op1, op2)) or a division the lane computes itself: every
// operand plain, op0 stored straight, no condition flag.
bool runs_as_plain_store(const CompiledBlock& compiled, const CompiledStatement& code, ValueForm form)
{
    const int32_t count = form == ValueForm::kStore ? 3 : 2;
    if (code.operand_count != count || !stores_straight(code) ||
        (code.opcode_word & (kNegateFlag | kThisOrNextFlag)) != 0)
        return false;
    for (int32_t i = 0; i < count; ++i) {
        if (!is_plain(compiled.operands[code.first_operand + static_cast<uint32_t>(i)]))
            return false;
    }
    return true;
}

// The statement's handler, and its value form where that computes all the
// handler would: two operands that read without a report (plain ones or
// global variables), and for an update an op0 stored without one.
void bind_value_form(OperationExecutor& executor, const CompiledBlock& compiled, CompiledStatement& code)
{
    code.handler = nullptr;
    code.value = nullptr;
    code.value_form = ValueForm::kNone;
    if (code.kind != StatementKind::kOperation)
        return;
    const DirectOperation direct = executor.find_direct_operation(code.opcode_word & kOpcodeMask);
    code.handler = direct.handler;
    if (direct.handler == nullptr || direct.form == ValueForm::kNone)
        return;
    const CompiledOperand* operands = compiled.operands.data() + code.first_operand;
    if (direct.form == ValueForm::kStore || is_division(direct.value)) {
        // Only in the lane's own entries: a zero divisor goes to the handler,
        // as a statement whose operands are all plain.
        if (!runs_as_plain_store(compiled, code, direct.form))
            return;
        code.value = direct.value;
        code.value_form = direct.form;
        code.value_operator = value_operator_of(direct.value, direct.form);
        return;
    }
    if (code.operand_count != 2)
        return;
    for (int32_t i = 0; i < 2; ++i) {
        if (!is_plain(operands[i]) && !is_global(operands[i]))
            return;
    }
    if (direct.form == ValueForm::kUpdate && !stores_without_report(operands[0], code))
        return;
    code.value = direct.value;
    code.value_form = direct.form;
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
    case ValueOperator::kMultiply:
        return kLaneMultiply;
    case ValueOperator::kDivide:
        return kLaneDivide;
    case ValueOperator::kRemainder:
        return kLaneRemainder;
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

// A division's lane when its divisor (a store's op2, an update's op1) is a
// literal that neither divides by zero nor overflows (-1): the lane divides
// without asking.
PlainLane by_literal(const CompiledBlock& compiled, const CompiledStatement& code, PlainLane lane)
{
    if (lane != kLaneDivide && lane != kLaneRemainder)
        return lane;
    const uint32_t divisor_operand = code.value_form == ValueForm::kStore ? 2 : 1;
    const CompiledOperand& divisor = compiled.operands[code.first_operand + divisor_operand];
    if (divisor.source != kSourceLiteral)
        return lane;
    const int64_t value = compiled.literals[static_cast<size_t>(divisor.index)];
    if (value == 0 || value == -1)
        return lane;
    return lane == kLaneDivide ? kLaneDivideByLiteral : kLaneRemainderByLiteral;
}

// The statements past the last one (the one more holds no statement).
int32_t line_count(const CompiledBlock& compiled) { return static_cast<int32_t>(compiled.statements.size()) - 1; }

// Whether the statement's failure lands on a line of the block (or just past it).
bool jumps_within(const CompiledBlock& compiled, const CompiledStatement& code)
{
    return code.jump_target >= 0 && code.jump_target <= line_count(compiled);
}

const CompiledOperand& operand_of(const CompiledBlock& compiled, const CompiledStatement& code, int32_t index)
{
    return compiled.operands[code.first_operand + static_cast<uint32_t>(index)];
}

// Whether the statement's operands from `first` on all read without a report.
bool operands_plain_from(const CompiledBlock& compiled, const CompiledStatement& code, int32_t first)
{
    for (int32_t i = first; i < code.operand_count; ++i) {
        if (!is_plain(operand_of(compiled, code, i)))
            return false;
    }
    return true;
}

// The index (from 0) of the parameter a numbered store reads when its
// number is a literal naming one of the parameters' room; -1 otherwise.
int32_t literal_parameter_index(const CompiledBlock& compiled, const CompiledStatement& code)
{
    const CompiledOperand& number = operand_of(compiled, code, 1);
    if (number.source != kSourceLiteral)
        return -1;
    // Numbered from 1, the number read as a 32-bit int.
    const int64_t index = static_cast<int64_t>(
                              static_cast<int32_t>(compiled.literals[static_cast<size_t>(number.index)])) -
                          1;
    return index >= 0 && index < kMaxOperands ? static_cast<int32_t>(index) : -1;
}

PlainLane lane_of_operation(const CompiledBlock& compiled, const CompiledStatement& code)
{
    if (!jumps_within(compiled, code))
        return kLaneNone;
    if (code.value_form != ValueForm::kNone) {
        if (is_global(operand_of(compiled, code, 0)) || is_global(operand_of(compiled, code, 1)) ||
            (code.value_form == ValueForm::kUpdate && !stores_straight(code)))
            return kLaneGlobalValue;
        if ((code.opcode_word & (kNegateFlag | kThisOrNextFlag)) == 0)
            return by_literal(compiled, code, lane_of_operator(code.value_operator));
        switch (code.value_operator) {
        case ValueOperator::kGreaterOrEqual:
            return kLaneGreaterOrEqualFlagged;
        case ValueOperator::kEqual:
            return kLaneEqualFlagged;
        case ValueOperator::kGreater:
            return kLaneGreaterFlagged;
        default:
            return kLaneFlagged;
        }
    }
    if (code.handler == nullptr)
        return kLaneExecutor;
    if (code.operand_count > kLanePlainOperands || !operands_plain_from(compiled, code, 0))
        return kLaneHandler;
    return kLaneHandlerPlain;
}

// A counting loop opener whose first value and bound read without a report
// and whose op0 is stored straight; any other opener is the general loop's.
PlainLane lane_of_loop_opener(const CompiledBlock& compiled, const CompiledStatement& code)
{
    if (code.opcode_word != kOpLoopCountUp && code.opcode_word != kOpLoopCountDown)
        return kLaneNone;
    if (code.operand_count < 3 || !stores_straight(code) || !jumps_within(compiled, code) ||
        !is_plain(operand_of(compiled, code, 1)) || !is_plain(operand_of(compiled, code, 2)))
        return kLaneNone;
    return code.opcode_word == kOpLoopCountUp ? kLaneCountUpOpen : kLaneCountDownOpen;
}

// How the lane runs the statement.
PlainLane lane_of(const CompiledBlock& compiled, const CompiledStatement& code)
{
    switch (code.kind) {
    case StatementKind::kOperation:
        return lane_of_operation(compiled, code);
    case StatementKind::kCallScript:
        if (!jumps_within(compiled, code))
            return kLaneNone;
        return code.operand_count - 1 <= kLaneCallPlainParameters && operands_plain_from(compiled, code, 1)
                   ? kLaneCallScriptPlain
                   : kLaneCallScript;
    case StatementKind::kStoreFirstParameter:
        return stores_straight(code) ? kLaneStoreFirstParameter : kLaneNone;
    case StatementKind::kStoreSecondParameter:
        return stores_straight(code) ? kLaneStoreSecondParameter : kLaneNone;
    case StatementKind::kStoreParameter:
        if (!stores_straight(code) || code.operand_count < 2 || !is_plain(operand_of(compiled, code, 1)))
            return kLaneNone;
        return literal_parameter_index(compiled, code) >= 0 ? kLaneStoreParameterAt : kLaneStoreParameter;
    case StatementKind::kNoEffect:
        return kLaneNoEffect;
    case StatementKind::kTryBegin:
        return kLaneTryBegin;
    case StatementKind::kElseTry:
        return jumps_within(compiled, code) ? kLaneElseTry : kLaneNone;
    case StatementKind::kTryEnd:
        if (code.loop_opener < 0)
            return kLaneTryEnd;
        return compiled.statements[static_cast<size_t>(code.loop_opener)].opcode_word == kOpLoopCountUp
                   ? kLaneCountUpClose
                   : kLaneCountDownClose;
    case StatementKind::kBreak:
        return kLaneBreak;
    case StatementKind::kContinue:
        return kLaneContinue;
    case StatementKind::kLoopBegin:
        return lane_of_loop_opener(compiled, code);
    case StatementKind::kMalformed:
        return kLaneNone;
    }
    return kLaneNone;
}

// What a script call in the lane passes for a parameter it leaves out: no
// statement reads a parameter past the call's count.
constexpr int64_t kNoParameter = 0;

const int64_t* address_of(const CompiledBlock& compiled, const CompiledOperand& operand)
{
    switch (operand.source) {
    case kSourceLiteral:
        return compiled.literals.data() + operand.index;
    case kSourceRegister:
        return compiled.lane_registers + operand.index;
    case kSourceLocal:
        return compiled.lane_locals + operand.index;
    default:
        return nullptr;
    }
}

// The lane's addresses of the statement, for the block's bound registers
// and locals (none while it has none: the lane binds them before it runs).
void resolve_lane_addresses(CompiledBlock& compiled, CompiledStatement& code)
{
    code.lane_a = nullptr;
    code.lane_b = nullptr;
    code.lane_slot = nullptr;
    const bool bound = compiled.lane_locals != nullptr && compiled.lane_registers != nullptr;
    for (int32_t i = 0; i < code.operand_count; ++i) {
        CompiledOperand& operand = compiled.operands[code.first_operand + static_cast<uint32_t>(i)];
        operand.address = bound ? address_of(compiled, operand) : nullptr;
    }
    if (code.lane == kLaneNone || !bound)
        return;
    if (code.store_source == kSourceRegister)
        code.lane_slot = compiled.lane_registers + code.store_index;
    else if (code.store_source == kSourceLocal)
        code.lane_slot = compiled.lane_locals + code.store_index;
    switch (code.lane) {
    case kLaneCountUpClose:
    case kLaneCountDownClose:
        code.lane_a = address_of(compiled, compiled.operands[code.loop_bound]);
        break;
    case kLaneCountUpOpen:
    case kLaneCountDownOpen:
        code.lane_a = address_of(compiled, operand_of(compiled, code, 1));
        code.lane_b = address_of(compiled, operand_of(compiled, code, 2));
        break;
    case kLaneStoreParameter:
        code.lane_b = address_of(compiled, operand_of(compiled, code, 1));
        break;
    case kLaneCallScriptPlain:
        code.lane_a = code.operand_count > 1 ? address_of(compiled, operand_of(compiled, code, 1)) : &kNoParameter;
        code.lane_b = code.operand_count > 2 ? address_of(compiled, operand_of(compiled, code, 2)) : &kNoParameter;
        break;
    case kLaneStoreParameterAt:
        code.lane_parameter = literal_parameter_index(compiled, code);
        break;
    default:
        if (code.value_form == ValueForm::kStore) {
            code.lane_a = address_of(compiled, operand_of(compiled, code, 1));
            code.lane_b = address_of(compiled, operand_of(compiled, code, 2));
        } else if (code.value_form != ValueForm::kNone) {
            code.lane_a = address_of(compiled, operand_of(compiled, code, 0));
            code.lane_b = address_of(compiled, operand_of(compiled, code, 1));
        }
        break;
    }
}

void bind_statement(OperationExecutor& executor, CompiledBlock& compiled, CompiledStatement& code)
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
    const int32_t bound = opener.opcode_word == kOpLoopCountUp ? 2 : opener.opcode_word == kOpLoopCountDown ? 1 : -1;
    const int32_t closing = opener.jump_target;
    if (bound < 0 || bound >= opener.operand_count || opener.store_source == kStoreChecked || closing <= line ||
        closing >= line_count(compiled))
        return;
    const CompiledOperand& bound_operand = compiled.operands[opener.first_operand + static_cast<uint32_t>(bound)];
    CompiledStatement& code = compiled.statements[static_cast<size_t>(closing)];
    if (code.kind != StatementKind::kTryEnd || !is_plain(bound_operand))
        return;
    code.loop_opener = line;
    code.loop_bound = opener.first_operand + static_cast<uint32_t>(bound);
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
        decode_statement(statements[line], static_cast<int32_t>(line), code, compiled);
    }
    compiled.statements.back().first_operand = next;
    compiled.statements.back().line = static_cast<int32_t>(statements.size());
    for (size_t line = 0; line < statements.size(); ++line)
        note_counting_loop(compiled, static_cast<int32_t>(line));
    bind_block_handlers(compiled);
    static uint64_t compilations = 0;
    compiled.serial = ++compilations;
    compiled.ready = true;
}

void recompile_statement(StatementBlock& block, int32_t line)
{
    CompiledBlock& compiled = block.compiled;
    CompiledStatement& code = compiled.statements[static_cast<size_t>(line)];
    decode_statement(block.statements[static_cast<size_t>(line)], line, code, compiled);
    bind_statement(operation_executor(), compiled, code);
    // Its lane may have changed: the lane binds the block again.
    compiled.lane_locals = nullptr;
}

void bind_block_handlers(CompiledBlock& compiled)
{
    compiled.generation = core::seam_generation();
    OperationExecutor& executor = operation_executor();
    // The one past the end keeps no lane: the lane stops there.
    for (int32_t line = 0; line < line_count(compiled); ++line)
        bind_statement(executor, compiled, compiled.statements[static_cast<size_t>(line)]);
    // The lanes may have changed: the lane binds the block again.
    compiled.lane_locals = nullptr;
}

void bind_lane_addresses(CompiledBlock& compiled, int64_t* registers, int64_t* locals)
{
    compiled.lane_registers = registers;
    compiled.lane_locals = locals;
    for (CompiledStatement& code : compiled.statements)
        resolve_lane_addresses(compiled, code);
}

void bind_lane_labels(CompiledBlock& compiled, const void* const* labels)
{
    // The one past the end ends the block.
    CompiledStatement* const codes = compiled.statements.data();
    const int32_t lines = line_count(compiled);
    for (CompiledStatement& code : compiled.statements) {
        code.lane_label = labels[code.lane];
        code.lane_jump = code.jump_target >= 0 && code.jump_target <= lines ? codes + code.jump_target : nullptr;
        code.lane_round = code.loop_opener >= 0 && code.loop_opener < lines ? codes + code.loop_opener + 1 : nullptr;
    }
    compiled.statements.back().lane_label = labels[kLaneCount];
}

}  // namespace zyn::script
