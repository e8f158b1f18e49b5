// The statement-block interpreter's dispatch loop: loops, try blocks, operand
// evaluation and script calls, with an operation executor that only reads
// its operands and stores a value, so that the interpreter's own cost shows.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "core/text_file_reader.h"
#include "script/operand.h"
#include "script/script.h"
#include "script/script_host.h"
#include "script/script_interpreter.h"
#include "script/statement_block.h"
#include "support/test_statements.h"

namespace {

class BenchExecutor final : public OperationExecutor {
public:
    OperationResult run_operation(const Statement& statement, int64_t* locals, int32_t, bool) override
    {
        int64_t values[kMaxOperands];
        for (int32_t i = 0; i < statement.operand_count; ++i) {
            int32_t tag = 0;
            values[i] = evaluate_operand(statement, locals, i, tag);
        }
        // kOpAssign stores; every other opcode is taken as kOpGreater.
        if (statement.opcode() == kOpAssign) {
            store_operand(statement.operands[0], locals, values[1]);
            return OperationResult::kTrue;
        }
        return values[0] > values[1] ? OperationResult::kTrue : OperationResult::kFalse;
    }
};

// for i in 0..rounds: assign; try { 500 > i fails half the time } else_try { assign } end
StatementBlock loop_block(int64_t rounds)
{
    StatementBlock block;
    block.name = "bench loop";
    block.statements = {
        make_statement(kOpLoopCountUp, {local(0), 0, rounds}),
        make_statement(kOpAssign, {local(1), local(0)}),
        make_statement(kOpTryBegin, {}),
        make_statement(kOpGreater, {500, local(0)}),
        make_statement(kOpAssign, {reg(1), local(0)}),
        make_statement(kOpElseTry, {}),
        make_statement(kOpAssign, {reg(2), local(1)}),
        make_statement(kOpTryEnd, {}),
        make_statement(kOpTryEnd, {}),
    };
    return block;
}

void BM_LoopWithTryBlocks(benchmark::State& state)
{
    BenchExecutor executor;
    set_operation_executor(&executor);
    StatementBlock block = loop_block(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(run_statement_block(block, 0, 0, 0, nullptr, nullptr));
    state.SetItemsProcessed(state.iterations() * state.range(0) * 6);
    set_operation_executor(nullptr);
}
BENCHMARK(BM_LoopWithTryBlocks)->Arg(1000);

// A script that calls a one-statement script with two parameters, rounds times.
void BM_CallScript(benchmark::State& state)
{
    const std::string text = "scriptsfile version 1\n2\n"
                             "caller 0\n3\n"
                             "6 3 1224979098644774912 0 " + std::to_string(state.range(0)) + "\n"
                             "1 3 1 1224979098644774912 7\n"
                             "3 0\n"
                             "callee 0\n1\n"
                             "22 1 72057594037927937\n";
    char path[] = "/tmp/zyn2_bench_scripts_XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0 || write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        state.SkipWithError("cannot write the scripts file");
        return;
    }
    close(fd);
    TextFileReader reader;
    if (!reader.open(path)) {
        state.SkipWithError("cannot read the scripts file");
        return;
    }
    read_scripts(reader);
    std::remove(path);

    BenchExecutor executor;
    set_operation_executor(&executor);
    for (auto _ : state)
        benchmark::DoNotOptimize(run_statement_block(get_script(0).block, 0, 0, 0, nullptr, nullptr));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    set_operation_executor(nullptr);
}
BENCHMARK(BM_CallScript)->Arg(1000);

}  // namespace
