// The statement-block interpreter with the program's operation executors on
// loops written the way module scripts are, each beside the same loop in
// Lua 5.1 and in LuaJIT with its compiler off (jit.off()), in one run.
//
// The anchor: a round is an add, a compare and a conditional subtract, the
// sum of the loop values modulo 10,000,019:
//
//   script:  loop i in 0..n:  s += i;  s >= M;  s -= M      (a false compare ends the round)
//   Lua:     for i = 0, n - 1 do s = s + i; if s >= M then s = s - M end end
//
// with s a register and i a local of the block, on ten million rounds.
//
// The shapes (tests/support/script_loop_shapes.h): conditions in loops,
// nested loops that break or end by their bound, calls with parameters,
// or-chains and negated conditions, position and string operations, the
// Sample's flow; each as a module script and as the Lua a module programmer
// would write for it (bench/lua_loop/lua_loop.cpp), on a million rounds of
// the outer loop. Each reports its time per round (items_per_second is
// rounds per second) and checks that its results match Lua's.
//
// The times are wall times; each benchmark repeats for a median (run with
// --benchmark_enable_random_interleaving=true on a loaded machine, so that
// the three take turns). ZYN_BENCH_ROUNDS and ZYN_BENCH_SHAPE_ROUNDS set
// other numbers of rounds, ZYN_BENCH_REPETITIONS another number of
// repetitions. On a loaded machine instruction counts are steadier:
// bench/script_loop_callgrind.sh runs each loop once under callgrind, which
// counts the loop alone (the client requests below and in the helper).
//
// Lua 5.1 and LuaJIT export the same C symbols, so neither links into this
// executable: each runs the loop in a helper program of its own
// (bench/lua_loop/lua_loop.cpp, built twice), which times the loop alone and
// writes the time and its results to a file; the benchmark starts it, reads
// the time as the iteration's manual time and checks the results against
// its own.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#endif

#include "core/files/text_file_reader.h"
#include "extension/extension_operation_executor.h"
#include "extension/game_world.h"
#include "operations/base_operation_executor.h"
#include "platform/process/process.h"
#include "script/interpreter/operand.h"
#include "script/interpreter/script.h"
#include "script/interpreter/script_context.h"
#include "script/interpreter/script_interpreter.h"
#include "script/interpreter/statement_block.h"
#include "support/script_loop_shapes.h"
#include "support/test_statements.h"

namespace {

int64_t positive_from_environment(const char* name, int64_t fallback)
{
    const char* text = std::getenv(name);
    const int64_t value = text != nullptr ? std::atoll(text) : 0;
    return value > 0 ? value : fallback;
}

const int64_t kRounds = positive_from_environment("ZYN_BENCH_ROUNDS", 10'000'000);
const int64_t kShapeRounds = positive_from_environment("ZYN_BENCH_SHAPE_ROUNDS", 1'000'000);
const int kRepetitions = static_cast<int>(positive_from_environment("ZYN_BENCH_REPETITIONS", 9));
constexpr int64_t kModulus = 10'000'019;

// The program's executors and host, as its wiring installs them.
class ProgramOperations {
public:
    ProgramOperations()
    {
        zyn::script::set_script_host(&zyn::extension::game_script_host());
        zyn::script::set_operation_executor(&zyn::operations::base_operation_executor());
        zyn::operations::set_extension_operations(&zyn::extension::extension_operation_executor());
    }
    ~ProgramOperations()
    {
        zyn::operations::set_extension_operations(nullptr);
        zyn::script::set_operation_executor(nullptr);
        zyn::script::set_script_host(nullptr);
    }
    ProgramOperations(const ProgramOperations&) = delete;
    ProgramOperations& operator=(const ProgramOperations&) = delete;
};

// Runs the block once as the iteration, its wall time the iteration's time.
void time_block(benchmark::State& state, zyn::script::StatementBlock& block)
{
    const auto start = std::chrono::steady_clock::now();
    CALLGRIND_TOGGLE_COLLECT;
    benchmark::DoNotOptimize(zyn::script::run_statement_block(block, 0, 0, 0, nullptr, nullptr));
    CALLGRIND_TOGGLE_COLLECT;
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}

// --- the anchor ------------------------------------------------------------

zyn::script::StatementBlock anchor_block(int64_t rounds)
{
    zyn::script::StatementBlock block;
    block.name = "bench anchor";
    block.statements = {
        zyn::test_support::make_statement(zyn::script::kOpLoopCountUp, {zyn::test_support::local(0), 0, rounds}),
        zyn::test_support::make_statement(zyn::script::kOpAdd,
                                          {zyn::test_support::reg(1), zyn::test_support::local(0)}),
        zyn::test_support::make_statement(zyn::script::kOpGreaterOrEqual, {zyn::test_support::reg(1), kModulus}),
        zyn::test_support::make_statement(zyn::script::kOpSubtract, {zyn::test_support::reg(1), kModulus}),
        zyn::test_support::make_statement(zyn::script::kOpTryEnd, {}),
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

void BM_ScriptOperations(benchmark::State& state)
{
    ProgramOperations operations;
    zyn::script::StatementBlock block = anchor_block(state.range(0));
    for (auto _ : state) {
        zyn::script::script_context().registers[1] = 0;
        time_block(state, block);
    }
    if (zyn::script::script_context().registers[1] != expected_sum(state.range(0)))
        state.SkipWithError("wrong sum");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// --- the Lua helpers -------------------------------------------------------

// Starts the helper for one run of a program per iteration; its own timing
// of the loop is the iteration's time, and its results must be `expected`.
void run_lua_helper(benchmark::State& state, const char* helper, const char* program, int64_t rounds,
                    const std::vector<int64_t>& expected)
{
    char path[] = "/tmp/zyn_bench_lua_XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) {
        state.SkipWithError("no temporary file");
        return;
    }
    close(fd);
    for (auto _ : state) {
        const zyn::platform::ProcessId process = zyn::platform::launch_process(helper,
                                                                               {program, std::to_string(rounds), path});
        if (process == 0 || !zyn::platform::wait_process(process, 0)) {
            state.SkipWithError("the Lua helper did not run");
            break;
        }
        double seconds = 0.0;
        std::vector<int64_t> results;
        std::FILE* in = std::fopen(path, "r");
        bool read = in != nullptr && std::fscanf(in, "%lf", &seconds) == 1;
        for (double value = 0.0; read && std::fscanf(in, "%lf", &value) == 1;)
            results.push_back(static_cast<int64_t>(value));
        if (in != nullptr)
            std::fclose(in);
        if (!read || results != expected) {
            state.SkipWithError("the Lua helper gave no result or different results");
            break;
        }
        state.SetIterationTime(seconds);
    }
    std::remove(path);
    state.SetItemsProcessed(state.iterations() * rounds);
}

void BM_Lua51(benchmark::State& state)
{
    run_lua_helper(state, ZYN_LUA51_LOOP, "anchor", state.range(0), {expected_sum(state.range(0))});
}
void BM_LuaJitInterpreter(benchmark::State& state)
{
    run_lua_helper(state, ZYN_LUAJIT_LOOP, "anchor", state.range(0), {expected_sum(state.range(0))});
}

// --- the shapes -------------------------------------------------------------

// The script machine as a shape starts: registers 0, global variable 0 the
// threshold, the texts in string registers 1 and 2.
void reset_for_shape()
{
    zyn::test_support::reset_script_machine();
    static_cast<void>(zyn::script::set_global_variable(0, zyn::test_support::kShapeThreshold));
    zyn::script::script_context().string_registers[1] = zyn::test_support::kShapeText1;
    zyn::script::script_context().string_registers[2] = zyn::test_support::kShapeText2;
}

// Reads the shape's scripts through scripts.txt's reader.
bool load_shape_scripts(const zyn::test_support::LoopShape& shape)
{
    const std::string text = zyn::test_support::loop_shape_scripts_text(shape);
    char path[] = "/tmp/zyn2_bench_shape_XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        return false;
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    zyn::core::TextFileReader reader;
    const bool opened = written && reader.open(path);
    if (opened)
        zyn::script::read_scripts(reader);
    std::remove(path);
    return opened && zyn::script::script_count() == static_cast<int32_t>(shape.scripts.size());
}

std::vector<int64_t> result_registers(const zyn::test_support::LoopShape& shape)
{
    std::vector<int64_t> values;
    for (const int32_t index : shape.result_registers)
        values.push_back(zyn::script::script_context().registers[index]);
    return values;
}

// The shape's results, as the general path of the interpreter computes them.
std::vector<int64_t> expected_results(const zyn::test_support::LoopShape& shape)
{
    static std::vector<std::vector<int64_t>> cache;
    static std::vector<std::string> names;
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == shape.name)
            return cache[i];
    }
    ProgramOperations operations;
    if (!load_shape_scripts(shape))
        return {};
    reset_for_shape();
    zyn::script::set_interpreter_fast_lane(false);
    static_cast<void>(zyn::script::run_statement_block(zyn::script::get_script(0).block, 0, 0, 0, nullptr, nullptr));
    zyn::script::set_interpreter_fast_lane(true);
    names.emplace_back(shape.name);
    cache.push_back(result_registers(shape));
    return cache.back();
}

void BM_ScriptShape(benchmark::State& state, const zyn::test_support::LoopShape& shape)
{
    const std::vector<int64_t> expected = expected_results(shape);
    ProgramOperations operations;
    if (!load_shape_scripts(shape)) {
        state.SkipWithError("cannot load the shape's scripts");
        return;
    }
    for (auto _ : state) {
        reset_for_shape();
        time_block(state, zyn::script::get_script(0).block);
    }
    if (result_registers(shape) != expected)
        state.SkipWithError("the fast lane's results differ from the general path's");
    state.SetItemsProcessed(state.iterations() * kShapeRounds);
}

void BM_Lua51Shape(benchmark::State& state, const zyn::test_support::LoopShape& shape)
{
    run_lua_helper(state, ZYN_LUA51_LOOP, shape.name, kShapeRounds, expected_results(shape));
}

void BM_LuaJitInterpreterShape(benchmark::State& state, const zyn::test_support::LoopShape& shape)
{
    run_lua_helper(state, ZYN_LUAJIT_LOOP, shape.name, kShapeRounds, expected_results(shape));
}

void configure(benchmark::internal::Benchmark* benchmark)
{
    benchmark->UseManualTime()->Iterations(1)->Repetitions(kRepetitions)->Unit(benchmark::kMillisecond);
}

// Registers script, Lua 5.1 and LuaJIT for every shape, in that order.
const bool g_shapes_registered = [] {
    static const std::vector<zyn::test_support::LoopShape> shapes = zyn::test_support::script_loop_shapes(kShapeRounds);
    for (const zyn::test_support::LoopShape& shape : shapes) {
        const std::string name = std::string("shape/") + shape.name;
        configure(benchmark::RegisterBenchmark((name + "/script").c_str(), BM_ScriptShape, shape));
        configure(benchmark::RegisterBenchmark((name + "/lua51").c_str(), BM_Lua51Shape, shape));
        configure(
            benchmark::RegisterBenchmark((name + "/luajit_interpreter").c_str(), BM_LuaJitInterpreterShape, shape));
    }
    return true;
}();

}  // namespace

BENCHMARK(BM_ScriptOperations)->Arg(kRounds)->Apply(configure);
BENCHMARK(BM_Lua51)->Arg(kRounds)->Apply(configure);
BENCHMARK(BM_LuaJitInterpreter)->Arg(kRounds)->Apply(configure);
