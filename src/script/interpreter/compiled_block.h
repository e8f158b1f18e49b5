#pragma once
// CompiledBlock: the form in which the interpreter runs a block, decoded
// from its statements once, when the block first runs. Each statement keeps
// what kind of statement it is, its jump target, the operation handler the
// interpreter may call directly, and where each of its operands comes from,
// with every register and local index checked then; an index found invalid
// is kept as such and reported when the operand is read, as a read of the
// record would. Running a statement therefore never looks at an operand's tag
// again, and only the operands a statement has are evaluated.
//
// A block's statements are fixed once it has run (read_statement_block
// starts it over). The one exception is a statement whose record was
// malformed: it is looked at again every time it runs, since it reports
// every time, and decoded again once its record is whole.

#include <cstdint>
#include <vector>

#include "script/interpreter/operation_call.h"
#include "script/interpreter/value_functions.h"

namespace zyn::script {

struct StatementBlock;

// Where an operand's value comes from. The first three name the run's source
// table (the block's literals, the registers, the run's locals), so that
// reading one of them is a single load from table[source][index]; the
// others take the checked way.
enum OperandSource : uint8_t {
    kSourceLiteral = 0,
    kSourceRegister = 1,
    kSourceLocal = 2,
    kFirstCheckedSource = 3,
    kSourceGlobal = 3,           // 0 beyond the vector
    kSourceInvalidRegister = 4,  // "Invalid Register ID: %d" when read, then 0
    kSourceInvalidLocal = 5,     // "Invalid Local Variable ID: %d" when read, then 0
};
// How many entries the run's source table has: the three plain sources and
// a null entry that stands for "store through store_operand".
constexpr int32_t kSourceTableSize = 4;
constexpr uint8_t kStoreChecked = 3;

struct CompiledOperand {
    // Where the fast lane reads a plain operand, for the registers and locals
    // of CompiledBlock::lane_locals; null for the checked sources.
    const int64_t* address = nullptr;
    int32_t index = 0;   // literal number, register, local or global variable; the invalid index as read
    uint8_t source = 0;  // OperandSource
    uint8_t tag = 0;     // the kind evaluation reports (OperandTag; 0 for zero and negative words)
};

// The most operands kLaneHandlerPlain evaluates (unrolled).
constexpr int32_t kLanePlainOperands = 4;
// The most parameters kLaneCallScriptPlain reads (in lane_a and lane_b).
constexpr int32_t kLaneCallPlainParameters = 2;

// How the fast lane (plain_statements.h) runs a statement. Operations with
// a value form: one entry per everyday operator for those without condition
// flags, one for those with flags; other operations through their handler or,
// when they have none, the executor. The structure statements, script calls
// and parameter stores that need no report. The general loop runs every
// statement whose lane is kLaneNone.
enum PlainLane : uint8_t {
    kLaneNone,
    kLaneAdd,
    kLaneSubtract,
    kLaneAssign,
    kLaneMultiply,
    kLaneDivide,  // a zero divisor runs the handler, as for the remainder
    kLaneRemainder,
    kLaneDivideByLiteral,  // the divisor a literal other than 0 and -1
    kLaneRemainderByLiteral,
    kLaneCallUpdate,
    kLaneGreaterOrEqual,
    kLaneEqual,
    kLaneGreater,
    kLaneCallTest,
    kLaneGreaterOrEqualFlagged,  // the everyday tests with negate or this_or_next
    kLaneEqualFlagged,
    kLaneGreaterFlagged,
    kLaneFlagged,
    kLaneGlobalValue,  // a value form that reads or stores a global variable
    kLaneHandler,
    kLaneHandlerPlain,  // a handler whose operands (at most kLanePlainOperands) all read without a report
    kLaneExecutor,
    kLaneTryBegin,
    kLaneElseTry,
    kLaneTryEnd,        // closes a try block, or steps the counting loop it closes
    kLaneCountUpClose,  // the closing statement of a counting loop whose bound is plain
    kLaneCountDownClose,
    kLaneCountUpOpen,  // a counting loop whose operands are plain and whose op0 is stored straight
    kLaneCountDownOpen,
    kLaneBreak,
    kLaneContinue,
    kLaneCallScript,
    kLaneCallScriptPlain,  // parameters (at most kLaneCallPlainParameters) that all read without a report
    kLaneStoreFirstParameter,
    kLaneStoreSecondParameter,
    kLaneStoreParameter,    // its number a plain operand
    kLaneStoreParameterAt,  // its number a literal within the parameters' room: lane_parameter
    kLaneNoEffect,
    kLaneCount,
};

enum class StatementKind : uint8_t {
    kOperation,  // opcode 30 and above
    kCallScript,
    kStoreFirstParameter,
    kStoreSecondParameter,
    kStoreParameter,
    kNoEffect,  // 24..29
    kTryBegin,
    kElseTry,
    kTryEnd,
    kBreak,
    kContinue,
    kLoopBegin,  // every other word below 21; an unknown one is fatal when it runs
    kMalformed,  // its record gave more operands than it holds
};

// Two cache lines: the lane steps from one statement to the next by a shift.
struct alignas(64) CompiledStatement {
    // The lane's view of the statement, as addresses for the registers and
    // locals of CompiledBlock::lane_locals: op0's slot, and two operands:
    // a value form's two (a store's op1 and op2); a counting loop opener's op1 and op2; a loop's
    // closing statement's bound (lane_a); a numbered parameter's number (lane_b); a script
    // call's two parameters (a 0 for each it leaves out).
    const int64_t* lane_a = nullptr;
    const int64_t* lane_b = nullptr;
    int64_t* lane_slot = nullptr;
    // For an operation: the handler the executor lets the interpreter call
    // with the operands evaluated; null sends the statement to the
    // executor's run_operation. Found again whenever the seams change.
    OperationHandler handler = nullptr;
    // The operation's value form, kept only where the interpreter may use
    // it: exactly two operands that read without a report (plain ones or
    // global variables) and, for an update, op0 a register or local or a
    // global variable within the bound, and the operator it computes them
    // with. Found with the handler.
    ValueFunction value = nullptr;
    const Statement* record = nullptr;  // the statement this is compiled from (null past the end)
    // The fast lane's code for `lane`, where the lane jumps straight to (set
    // by the lane itself whenever it binds the block's addresses).
    const void* lane_label = nullptr;
    // Where the lane goes from here: codes + jump_target (for a statement
    // whose target lies within the block) and, for the closing statement
    // of a counting loop, the first statement of its round.
    const CompiledStatement* lane_jump = nullptr;
    const CompiledStatement* lane_round = nullptr;
    // For call_script: the block it called last, and the script table's
    // generation when it was found (script.h; 0 while it found none).
    mutable StatementBlock* callee = nullptr;
    mutable uint32_t callee_generation = 0;
    uint32_t first_operand = 0;  // in CompiledBlock::operands
    int32_t line = 0;            // the statement's own index
    int32_t jump_target = 0;
    uint32_t opcode_word = 0;
    int32_t store_index = 0;  // op0 as an lvalue: the register or local, when store_source names one
    // The closing statement of a counting loop whose bound is a plain
    // operand and whose op0 is a register or local: the opener's line, its
    // bound (in CompiledBlock::operands), and (in store_source and
    // store_index) its op0, so that a round is stepped from here alone. -1
    // otherwise.
    int32_t loop_opener = -1;
    uint32_t loop_bound = 0;
    // A numbered parameter store whose number is a literal: the parameter's
    // index, counted from 0.
    int32_t lane_parameter = 0;
    StatementKind kind = StatementKind::kNoEffect;
    uint8_t operand_count = 0;
    uint8_t store_source = kStoreChecked;  // kSourceRegister, kSourceLocal or kStoreChecked
    ValueForm value_form = ValueForm::kNone;
    ValueOperator value_operator = ValueOperator::kCallTest;
    uint8_t lane = kLaneNone;
};

static_assert(sizeof(CompiledStatement) == 128, "the lane steps by a shift");

struct CompiledBlock {
    // One per statement and one more past the end, whose lane is kLaneNone,
    // so that the lane stops there without counting lines.
    std::vector<CompiledStatement> statements;
    std::vector<CompiledOperand> operands;
    std::vector<int64_t> literals;
    int32_t locals_used = 0;  // the block's operands name no local at or above this
    uint32_t generation = 0;  // seam generation at which the handlers were found
    // The registers and run locals the lane addresses point into; the lane
    // points them at a run's own before it runs a statement of it.
    // A statement whose lane is chosen again clears lane_locals, so that the
    // lane binds the addresses and the lanes' code anew.
    int64_t* lane_registers = nullptr;
    int64_t* lane_locals = nullptr;
    // Different for every compilation (0 before the first), so that a run
    // at the same nesting level that started the same compiled form keeps
    // what it read of it.
    uint64_t serial = 0;
    bool ready = false;

    CompiledBlock() = default;
    // The compiled form points into its own arrays: a copied block is
    // compiled anew when it first runs. A move keeps the arrays.
    CompiledBlock(const CompiledBlock&) {}
    CompiledBlock& operator=(const CompiledBlock&)
    {
        *this = CompiledBlock{};
        return *this;
    }
    CompiledBlock(CompiledBlock&&) = default;
    CompiledBlock& operator=(CompiledBlock&&) = default;
};

// The kind of a statement below opcode 21 (a try, else-try, end, break or
// continue word; every other word opens a loop).
StatementKind structure_statement_kind(uint32_t opcode_word);

// Computes the jump targets when needed, decodes every statement and finds
// the handlers. Malformed statements get room for every operand, so that
// decoding one again never moves the arrays under a run that uses them.
void compile_block(StatementBlock& block);

// Decodes statement `line` again from its record, in its own room.
void recompile_statement(StatementBlock& block, int32_t line);

// Asks the installed operation executor for the handler and value form of
// every operation and notes the seam generation.
void bind_block_handlers(CompiledBlock& compiled);

// Points the lane's operand and store addresses at these registers and
// locals (a block runs at whatever nesting level calls it, each with its
// own locals).
void bind_lane_addresses(CompiledBlock& compiled, int64_t* registers, int64_t* locals);

// Sets every statement's lane_label from the lane's table of code addresses,
// one per PlainLane and one more (at kLaneCount) for the end of the block.
void bind_lane_labels(CompiledBlock& compiled, const void* const* labels);

}  // namespace zyn::script
