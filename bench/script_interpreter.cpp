// The statement-block interpreter's dispatch loop: loops, try blocks, operand
// evaluation and script calls, with an operation executor that only reads
// its operands and stores a value, so that the interpreter's own cost shows.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "core/files/text_file_reader.h"
#include "script/interpreter/operand.h"
#include "script/interpreter/script.h"
#include "script/interpreter/script_host.h"
#include "script/interpreter/script_interpreter.h"
#include "script/interpreter/statement_block.h"
#include "support/test_statements.h"

namespace {

// Holds no state of its own: operands come from the statement and the locals passed in, and only
// an assignment writes anything back. The result steers the interpreter, where kTrue lets the
// block go on and kFalse fails the enclosing try block.
class BenchExecutor final : public zyn::script::OperationExecutor {
public:
    zyn::script::OperationResult run_operation(const zyn::script::Statement& statement, int64_t* locals, int32_t,
                                               bool) override
    {
        // Only the first operand_count entries get filled. Both branches below read values[1], so
        // a statement that reaches them needs at least two operands.
        int64_t values[zyn::script::kMaxOperands];
        for (int32_t i = 0; i < statement.operand_count; ++i) {
            int32_t tag = 0;
            values[i] = zyn::script::evaluate_operand(statement, locals, i, tag);
        }
        // kOpAssign stores; every other opcode is taken as kOpGreater.
        if (statement.opcode() == zyn::script::kOpAssign) {
            // The destination goes in as the raw operand, since the store needs to know where to
            // write, not the value evaluated from it above.
            zyn::script::store_operand(statement.operands[0], locals, values[1]);
            return zyn::script::OperationResult::kTrue;
        }
        return values[0] > values[1] ? zyn::script::OperationResult::kTrue : zyn::script::OperationResult::kFalse;
    }
};

// for i in 0..rounds: assign; try { 500 > i fails half the time } else_try { assign } end
zyn::script::StatementBlock loop_block(int64_t rounds)
{
    zyn::script::StatementBlock block;
    block.name = "bench loop";
    // With 1000 rounds, i = 0 to 499 passes the comparison and copies i to register 1; from i =
    // 500 on, 500 > i is false and the else branch copies local 1, set to i at the top of the
    // round, to register 2. The first kOpTryEnd closes the try block, the second the loop.
    block.statements = {
        zyn::test_support::make_statement(zyn::script::kOpLoopCountUp, {zyn::test_support::local(0), 0, rounds}),
        zyn::test_support::make_statement(zyn::script::kOpAssign,
                                          {zyn::test_support::local(1), zyn::test_support::local(0)}),
        zyn::test_support::make_statement(zyn::script::kOpTryBegin, {}),
        zyn::test_support::make_statement(zyn::script::kOpGreater, {500, zyn::test_support::local(0)}),
        zyn::test_support::make_statement(zyn::script::kOpAssign,
                                          {zyn::test_support::reg(1), zyn::test_support::local(0)}),
        zyn::test_support::make_statement(zyn::script::kOpElseTry, {}),
        zyn::test_support::make_statement(zyn::script::kOpAssign,
                                          {zyn::test_support::reg(2), zyn::test_support::local(1)}),
        zyn::test_support::make_statement(zyn::script::kOpTryEnd, {}),
        zyn::test_support::make_statement(zyn::script::kOpTryEnd, {}),
    };
    return block;
}

void BM_LoopWithTryBlocks(benchmark::State& state)
{
    BenchExecutor executor;
    // The interpreter is handed a pointer to a local object, so it must be cleared before this
    // function returns.
    zyn::script::set_operation_executor(&executor);
    zyn::script::StatementBlock block = loop_block(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(zyn::script::run_statement_block(block, 0, 0, 0, nullptr, nullptr));
    // Six items per round is a fixed figure, not a count taken during the run: 1000 rounds give
    // 6000 items per iteration.
    state.SetItemsProcessed(state.iterations() * state.range(0) * 6);
    zyn::script::set_operation_executor(nullptr);
}
// The even split between the two branches depends on this 1000 matching the constant 500 in
// loop_block; 2000 rounds would pass only a quarter of the time.
BENCHMARK(BM_LoopWithTryBlocks)->Arg(1000);

// A script that calls a one-statement script with two parameters, rounds times.
void BM_CallScript(benchmark::State& state)
{
    // The counts are written by hand: 2 scripts, 3 statements in the caller, 1 in the callee, and
    // on each statement line the second number is how many operands follow. Adding a statement or
    // operand means raising its count too.
    const std::string text = "scriptsfile version 1\n2\n"
                             "caller 0\n3\n"
                             "6 3 1224979098644774912 0 " +
                             std::to_string(state.range(0)) +
                             "\n"
                             "1 3 1 1224979098644774912 7\n"
                             "3 0\n"
                             "callee 0\n1\n"
                             "22 1 72057594037927937\n";
    // A writable array, because mkstemp replaces the X's in place and the later calls need the
    // resulting name.
    char path[] = "/tmp/zyn2_bench_scripts_XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0 || write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        state.SkipWithError("cannot write the scripts file");
        return;
    }
    close(fd);
    zyn::core::TextFileReader reader;
    if (!reader.open(path)) {
        state.SkipWithError("cannot read the scripts file");
        return;
    }
    // Fills the script table that get_script(0) reads below, so it has to come before the timed
    // loop.
    zyn::script::read_scripts(reader);
    std::remove(path);

    BenchExecutor executor;
    zyn::script::set_operation_executor(&executor);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            zyn::script::run_statement_block(zyn::script::get_script(0).block, 0, 0, 0, nullptr, nullptr));
    // One item per call of the callee, so the rate reads as script calls per second, with the
    // caller's loop overhead included.
    state.SetItemsProcessed(state.iterations() * state.range(0));
    zyn::script::set_operation_executor(nullptr);
}
BENCHMARK(BM_CallScript)->Arg(1000);

}  // namespace
