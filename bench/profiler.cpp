// The profiler's cost per statement block: one enter and one leave event,
// while profiling into a file and while switched off.
#include "core/log/profiler.h"
#include "core/text/engine_string.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Profiles into a temporary working folder that is removed afterwards.
class ScratchFolder {
public:
    ScratchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zyn2_bench_XXXXXX").string();
        if (mkdtemp(pattern.data()))
            m_path = pattern;
        m_saved = std::filesystem::current_path();
        if (!m_path.empty())
            std::filesystem::current_path(m_path);
    }
    ~ScratchFolder()
    {
        std::error_code error;
        std::filesystem::current_path(m_saved, error);
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, error);
    }

private:
    std::string m_path;
    std::filesystem::path m_saved;
};

void BM_BlockEnterAndLeave(benchmark::State& state)
{
    ScratchFolder folder;
    std::vector<zyn::core::EngineString> names;
    for (int64_t i = 0; i < state.range(0); ++i)
        names.push_back(zyn::core::EngineString::format("script_block_%d", int(i)));
    zyn::core::set_profile_flush_interval(60);
    zyn::core::start_profiling("Bench");
    size_t next = 0;
    for (auto _ : state) {
        zyn::core::profile_block_enter(names[next]);
        zyn::core::profile_block_leave(false);
        next = next + 1 == names.size() ? 0 : next + 1;
    }
    zyn::core::stop_profiling();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BlockEnterAndLeave)->Arg(1)->Arg(64);

void BM_BlockEnterAndLeaveWhileOff(benchmark::State& state)
{
    const zyn::core::EngineString name("script_block");
    for (auto _ : state) {
        zyn::core::profile_block_enter(name);
        zyn::core::profile_block_leave(false);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BlockEnterAndLeaveWhileOff);

}  // namespace
