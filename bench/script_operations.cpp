// The statement-block interpreter with the base operation executor on the
// anchor loop, beside the same loop in Lua 5.1 and in LuaJIT with its
// compiler off (jit.off()), in one run. A round is an add, a compare and a
// conditional subtract, the sum of the loop values modulo 10,000,019:
//
//   script:  loop i in 0..n:  s += i;  s >= M;  s -= M      (a false compare ends the round)
//   Lua:     for i = 0, n - 1 do s = s + i; if s >= M then s = s - M end end
//
// with s a register and i a local of the block, on ten million rounds. The
// times are wall times; each benchmark repeats for a median (run with
// --benchmark_enable_random_interleaving=true on a loaded machine, so that
// the three take turns). ZYN_BENCH_ROUNDS sets another number of rounds
// (100000 suits a run under callgrind, whose instruction counts do not
// depend on the machine's load).
//
// Lua 5.1 and LuaJIT export the same C symbols, so neither links into this
// executable: each runs the loop in a helper program of its own
// (bench/lua_loop/lua_loop.cpp, built twice), which times the loop alone and
// writes the time and the sum to a file; the benchmark starts it, reads the
// time as the iteration's manual time and checks the sum against its own.

#include <benchmark/benchmark.h>

#include <chrono>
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

int64_t rounds_from_environment()
{
    const char* text = std::getenv("ZYN_BENCH_ROUNDS");
    const int64_t rounds = text != nullptr ? std::atoll(text) : 0;
    return rounds > 0 ? rounds : 10'000'000;
}

const int64_t kRounds = rounds_from_environment();
constexpr int64_t kModulus = 10'000'019;
constexpr int kRepetitions = 9;

StatementBlock anchor_block(int64_t rounds)
{
    StatementBlock block;
    block.name = "bench anchor";
    block.statements = {
        make_statement(kOpLoopCountUp, {local(0), 0, rounds}),
        make_statement(kOpAdd, {reg(1), local(0)}),
        make_statement(kOpGreaterOrEqual, {reg(1), kModulus}),
        make_statement(kOpSubtract, {reg(1), kModulus}),
        make_statement(kOpTryEnd, {}),
    };
    return block;
}

int64_t expected_sum(int64_t rounds)
{
    int64_t s = 0;
    for (int64_t i = 0; i < rounds; ++i) {
        s += i;
        if (s >= kModulus)
            s -= kModulus;
    }
    return s;
}

// Wall time of each run, so that all three are timed alike.
void BM_ScriptOperations(benchmark::State& state)
{
    set_operation_executor(&base_operation_executor());
    StatementBlock block = anchor_block(state.range(0));
    for (auto _ : state) {
        script_context().registers[1] = 0;
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(run_statement_block(block, 0, 0, 0, nullptr, nullptr));
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    if (script_context().registers[1] != expected_sum(state.range(0)))
        state.SkipWithError("wrong sum");
    state.SetItemsProcessed(state.iterations() * state.range(0));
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
    state.SetItemsProcessed(state.iterations() * rounds);
}

void BM_Lua51(benchmark::State& state) { run_lua_helper(state, ZYN_LUA51_LOOP); }
void BM_LuaJitInterpreter(benchmark::State& state) { run_lua_helper(state, ZYN_LUAJIT_LOOP); }

}  // namespace

BENCHMARK(BM_ScriptOperations)
    ->Arg(kRounds)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(kRepetitions)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lua51)
    ->Arg(kRounds)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(kRepetitions)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LuaJitInterpreter)
    ->Arg(kRounds)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(kRepetitions)
    ->Unit(benchmark::kMillisecond);
