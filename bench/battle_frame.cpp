// A pitched battle of 2 x 500 agents: the Sample's two armies scaled
// tenfold (300 swordsmen, 140 archers and 60 riders a side, every man AI
// and alarmed) on its battlefield, in the program started as the battle
// runner starts it (the real module load, mission start and spawning).
// Measured: one mission frame (Mission::update at 60 Hz) on one thread,
// skeletons evaluated inline. Beside it in the same run, the anchor: the
// skeleton work alone for the same agents (each animator's channels
// advanced by the frame and its pose evaluated), the part of the frame no
// engine can skip. A 1,000-agent battle at twice real time needs a frame
// under 8.3 ms.
//
// The program runs on a copy of the source tree's game folder in a
// temporary folder (with its own home), which goes when the run ends.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "battle_armies.h"
#include "battle_program.h"
#include "mission/agent/agent.h"
#include "mission/mission.h"
#include "resources/animation/skeleton_animator.h"
#include "scene/entities/entity.h"
#include "scene/entities/skeleton_entity_animator.h"
#include "script/records/mission_template.h"

#ifndef ZYN_SOURCE_DIR
#error "the benchmark runs on the game folder of the source tree"
#endif

namespace {

namespace fs = std::filesystem;

using zyn::mission::Agent;
using zyn::mission::Mission;

constexpr int32_t kArmyScale = 10;  // 50 a side becomes 500
constexpr uint32_t kBattleSeed = 1;
constexpr int32_t kMaxSpawnFrames = 60;  // groups spawn a hundred rounds a frame

// A copy of the game folder and a home for the program, removed at the end.
class GameFolderCopy {
public:
    GameFolderCopy()
    {
        std::string folder = (fs::temp_directory_path() / "zyn_bench_battle_XXXXXX").string();
        if (!mkdtemp(folder.data()))
            return;
        m_root = folder;
        std::error_code error;
        fs::copy(fs::path(ZYN_SOURCE_DIR) / "game", m_root / "game", fs::copy_options::recursive, error);
        if (error)
            return;
        for (const char* sub : {"home/.config", "home/.local/share", "run"})
            fs::create_directories(m_root / sub, error);
        setenv("HOME", (m_root / "home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (m_root / "home/.config").c_str(), 1);
        setenv("XDG_DATA_HOME", (m_root / "home/.local/share").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (m_root / "run").c_str(), 1);
        setenv("ZYN2_HOME", (m_root / "game").c_str(), 1);
        m_ready = !error;
    }
    ~GameFolderCopy()
    {
        std::error_code error;
        if (!m_root.empty())
            fs::remove_all(m_root, error);
    }
    GameFolderCopy(const GameFolderCopy&) = delete;
    GameFolderCopy& operator=(const GameFolderCopy&) = delete;

    [[nodiscard]] bool ready() const { return m_ready; }

private:
    fs::path m_root;
    bool m_ready = false;
};

// The started battle the benchmarks measure; null until it is spawned whole.
Mission* g_battle = nullptr;

int32_t live_humans(const Mission& m)
{
    int32_t humans = 0;
    for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use();
         m.agent_pool.next_live_index(id))
        humans += m.get_agent(id).is_human() ? 1 : 0;
    return humans;
}

bool groups_pending(Mission& m)
{
    for (const zyn::script::MissionTemplateGroup& group : m.get_template().groups) {
        if (group.pending_count > 0)
            return true;
    }
    return false;
}

void count_agents(benchmark::State& state, const Mission& m)
{
    int32_t alive = 0;
    for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use();
         m.agent_pool.next_live_index(id))
        alive += m.get_agent(id).is_alive() ? 1 : 0;
    state.counters["agents"] = static_cast<double>(m.agent_pool.live_count());
    state.counters["alive"] = static_cast<double>(alive);
}

void BM_BattleFrame(benchmark::State& state)
{
    if (!g_battle) {
        state.SkipWithError("the battle could not be started");
        return;
    }
    for (auto _ : state)
        g_battle->update(zyn::tools::kBattleFrameSeconds, true);
    count_agents(state, *g_battle);
}
BENCHMARK(BM_BattleFrame)->Unit(benchmark::kMillisecond);

// The anchor: each agent's skeleton advanced by the frame and its pose evaluated.
void BM_SkeletonEvaluationAnchor(benchmark::State& state)
{
    if (!g_battle) {
        state.SkipWithError("the battle could not be started");
        return;
    }
    Mission& m = *g_battle;
    for (auto _ : state) {
        for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use();
             m.agent_pool.next_live_index(id)) {
            Agent& agent = m.get_agent(id);
            auto* animated = agent.entity
                                 ? dynamic_cast<zyn::scene::SkeletonEntityAnimator*>(agent.entity->animator.get())
                                 : nullptr;
            if (!animated)
                continue;
            zyn::resources::SkeletonAnimator& skeleton = animated->animator();
            skeleton.advance_channels(zyn::tools::kBattleFrameSeconds);
            skeleton.evaluate();
        }
        benchmark::ClobberMemory();
    }
    count_agents(state, m);
}
BENCHMARK(BM_SkeletonEvaluationAnchor)->Unit(benchmark::kMillisecond);

// Starts the battle, lets the groups spawn every man, runs the benchmarks
// on it and clears it.
bool run_benchmarks_on_the_battle()
{
    const zyn::tools::InlineSkeletons one_thread;
    if (zyn::tools::start_pitched_battle(zyn::tools::make_armies_campaign(zyn::tools::scaled_army(kArmyScale)),
                                         kArmyScale, kBattleSeed)) {
        Mission& m = *zyn::mission::mission();
        for (int32_t frame = 0; frame < kMaxSpawnFrames && groups_pending(m); ++frame)
            m.update(zyn::tools::kBattleFrameSeconds, true);
        std::fprintf(stderr, "battle: %d men and %d agents in all spawned\n", live_humans(m),
                     m.agent_pool.live_count());
        g_battle = &m;
    }
    benchmark::RunSpecifiedBenchmarks();
    if (g_battle) {
        g_battle->clear();
        g_battle = nullptr;
    }
    zyn::mission::mission()->campaign = {};
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const GameFolderCopy game;
    if (!game.ready()) {
        std::fprintf(stderr, "zyn_bench_battle_frame: the game folder could not be copied\n");
        return 1;
    }
    const int code = zyn::tools::run_battle_program("Sample", run_benchmarks_on_the_battle);
    benchmark::Shutdown();
    return code;
}
