// The statement-block interpreter with the base operation executor on a
// loop-heavy block, beside the same loop in Lua 5.1 and in LuaJIT with its
// compiler off (jit.off()), in one run. A round of the loop is four
// operation statements:
//
//   s += i;  t = i * 3;  t %= 7;  s += t        (s a register, i and t locals)
//
// and every benchmark reports statements per second (four a round) on ten
// million rounds; the loop statement itself is not counted.
//
// Lua 5.1 and LuaJIT export the same C symbols, so neither links into this
// executable: each runs the loop in a helper program of its own
// (bench/lua_loop/lua_loop.cpp, built twice), which times the loop alone and
// writes the time and the sum to a file; the benchmark starts it, reads the
// time as the iteration's manual time and checks the sum against its own.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "operations/base_operation_executor.h"
#include "platform/process/process.h"
#include "script/operand.h"
#include "script/script_context.h"
#include "script/script_interpreter.h"
#include "script/statement_block.h"
#include "support/test_statements.h"

namespace {

constexpr int64_t kRounds = 10'000'000;
constexpr int64_t kStatementsPerRound = 4;

StatementBlock sum_block(int64_t rounds)
{
    StatementBlock block;
    block.name = "bench sum";
    block.statements = {
        make_statement(kOpLoopCountUp, {local(0), 0, rounds}),
        make_statement(kOpAdd, {reg(1), local(0)}),
        make_statement(kOpStoreProduct, {local(1), local(0), 3}),
        make_statement(kOpRemainder, {local(1), 7}),
        make_statement(kOpAdd, {reg(1), local(1)}),
        make_statement(kOpTryEnd, {}),
    };
    return block;
}

int64_t expected_sum(int64_t rounds)
{
    int64_t s = 0;
    for (int64_t i = 0; i < rounds; ++i)
        s += i + (i * 3) % 7;
    return s;
}

void BM_ScriptOperations(benchmark::State& state)
{
    set_operation_executor(&base_operation_executor());
    StatementBlock block = sum_block(state.range(0));
    for (auto _ : state) {
        script_context().registers[1] = 0;
        benchmark::DoNotOptimize(run_statement_block(block, 0, 0, 0, nullptr, nullptr));
    }
    if (script_context().registers[1] != expected_sum(state.range(0)))
        state.SkipWithError("wrong sum");
    state.SetItemsProcessed(state.iterations() * state.range(0) * kStatementsPerRound);
    set_operation_executor(nullptr);
}

// Starts the helper for one run of the loop; its own timing of the loop is
// the iteration's time.
void run_lua_helper(benchmark::State& state, const char* program)
{
    char path[] = "/tmp/zyn_bench_lua_XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) {
        state.SkipWithError("no temporary file");
        return;
    }
    close(fd);
    const int64_t rounds = state.range(0);
    for (auto _ : state) {
        const platform::ProcessId process = platform::launch_process(program, {std::to_string(rounds), path});
        if (process == 0 || !platform::wait_process(process, 0)) {
            state.SkipWithError("the Lua helper did not run");
            break;
        }
        double seconds = 0.0;
        double sum = 0.0;
        std::FILE* in = std::fopen(path, "r");
        const bool read = in != nullptr && std::fscanf(in, "%lf %lf", &seconds, &sum) == 2;
        if (in != nullptr)
            std::fclose(in);
        if (!read || static_cast<int64_t>(sum) != expected_sum(rounds)) {
            state.SkipWithError("the Lua helper gave no result or a wrong sum");
            break;
        }
        state.SetIterationTime(seconds);
    }
    std::remove(path);
    state.SetItemsProcessed(state.iterations() * rounds * kStatementsPerRound);
}

void BM_Lua51(benchmark::State& state) { run_lua_helper(state, ZYN_LUA51_LOOP); }
void BM_LuaJitInterpreter(benchmark::State& state) { run_lua_helper(state, ZYN_LUAJIT_LOOP); }

}  // namespace

BENCHMARK(BM_ScriptOperations)->Arg(kRounds)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lua51)->Arg(kRounds)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LuaJitInterpreter)->Arg(kRounds)->UseManualTime()->Unit(benchmark::kMillisecond);
