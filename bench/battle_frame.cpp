// A pitched battle of 2 x 500 agents: the Sample's two armies scaled
// tenfold (300 swordsmen, 140 archers and 60 riders a side, every man AI
// and alarmed) on its battlefield, in the program started as the battle
// runner starts it (the real module load, mission start and spawning).
// Measured in each phase of its course (the approach, the melee once the
// ragdolls' room is full, the pursuit once a side is down to a quarter):
// 300 mission frames (Mission::update at 60 Hz, 5 s of battle) on one
// thread, skeletons evaluated inline, with the share of the physics step
// (the ragdolls) in them. Beside each, in the same run, two anchors: the
// skeleton work alone for the same agents (each animator's channels
// advanced by the frame and its pose evaluated), the part of the frame no
// engine can skip; and Bullet stepping copies of the same ragdolls on the
// same ground directly (bullet_ragdoll_anchor.h) for the same frames. A
// 1,000-agent battle at twice real time needs a frame under 8.3 ms.
//
// The program runs on a copy of the source tree's game folder in a
// temporary folder (with its own home), which goes when the run ends.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "battle_armies.h"
#include "battle_phases.h"
#include "bullet_ragdoll_anchor.h"
#include "game_folder_copy.h"
#include "config/battle_settings.h"
#include "scene/physics/physics_bridge.h"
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

using zyn::mission::Agent;
using zyn::mission::Mission;
using zyn::tools::BattlePhase;

constexpr int32_t kArmyScale = 10;  // 50 a side becomes 500
constexpr uint32_t kBattleSeed = 1;
constexpr int32_t kMaxSpawnFrames = 60;  // groups spawn a hundred rounds a frame

using zyn::bench::GameFolderCopy;

constexpr int64_t kPhaseFrames = 300;  // 5 s of battle a measurement

// The battle the benchmarks measure, started again whenever a benchmark
// asks for a phase it has passed; null until one is spawned whole.
Mission* g_battle = nullptr;
std::unique_ptr<zyn::tools::BattleFrameClock> g_clock;

bool groups_pending(Mission& m)
{
    for (const zyn::script::MissionTemplateGroup& group : m.get_template().groups) {
        if (group.pending_count > 0)
            return true;
    }
    return false;
}

void stop_battle()
{
    g_clock.reset();
    if (g_battle) {
        g_battle->clear();
        g_battle = nullptr;
    }
    zyn::mission::mission()->campaign = {};
}

bool start_battle()
{
    stop_battle();
    if (!zyn::tools::start_pitched_battle(
            zyn::tools::make_armies_campaign(zyn::tools::scaled_army(kArmyScale),
                                             zyn::tools::scaled_army(zyn::tools::kSampleOutlawArmy, kArmyScale)),
            kArmyScale, kBattleSeed))
        return false;
    Mission& m = *zyn::mission::mission();
    for (int32_t frame = 0; frame < kMaxSpawnFrames && groups_pending(m); ++frame)
        m.update(zyn::tools::kBattleFrameSeconds, true);
    g_battle = &m;
    g_clock = std::make_unique<zyn::tools::BattleFrameClock>(m);
    return true;
}

// The phase is reached when the battle stands in it; the melee once the
// ragdolls' room is full as well, so that it is measured with ragdolls and
// corpses on the field.
bool phase_reached(const Mission& m, BattlePhase phase)
{
    const BattlePhase now = zyn::tools::battle_phase(zyn::tools::count_battle_sides(m));
    if (now != phase)
        return false;
    return phase != BattlePhase::melee ||
           zyn::scene::physics_bridge().slots_in_use() >= zyn::config::settings::battle.iMaxNumRagdolls;
}

// Plays the battle on (unmeasured) to the phase, from its start again when
// it is past it. False when the battle ends first.
bool reach(BattlePhase phase)
{
    if (!g_battle || g_battle->is_end_time_reached() ||
        static_cast<int32_t>(zyn::tools::battle_phase(zyn::tools::count_battle_sides(*g_battle))) >
            static_cast<int32_t>(phase)) {
        if (!start_battle())
            return false;
    }
    while (!phase_reached(*g_battle, phase)) {
        if (g_battle->is_end_time_reached() ||
            static_cast<int32_t>(zyn::tools::battle_phase(zyn::tools::count_battle_sides(*g_battle))) >
                static_cast<int32_t>(phase))
            return false;
        (void)g_clock->run_frame(zyn::tools::kBattleFrameSeconds);
    }
    return true;
}

void count_agents(benchmark::State& state, const Mission& m)
{
    int32_t alive = 0;
    for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use();
         m.agent_pool.next_live_index(id))
        alive += m.get_agent(id).is_alive() ? 1 : 0;
    state.counters["agents"] = static_cast<double>(m.agent_pool.live_count());
    state.counters["alive"] = static_cast<double>(alive);
    state.counters["ragdolls"] = static_cast<double>(zyn::scene::physics_bridge().slots_in_use());
}

BattlePhase phase_of(const benchmark::State& state) { return static_cast<BattlePhase>(state.range(0)); }

void BM_BattleFrame(benchmark::State& state)
{
    if (!reach(phase_of(state))) {
        state.SkipWithError("the battle could not be played to the phase");
        return;
    }
    double frame_ms = 0.0;
    double physics_ms = 0.0;
    for (auto _ : state) {
        frame_ms += g_clock->run_frame(zyn::tools::kBattleFrameSeconds);
        physics_ms += g_clock->last_physics_ms();
    }
    count_agents(state, *g_battle);
    state.counters["physics_share"] = frame_ms > 0.0 ? physics_ms / frame_ms : 0.0;
    state.counters["physics_ms"] = physics_ms / static_cast<double>(state.iterations());
}

// The anchor: each agent's skeleton advanced by the frame and its pose evaluated.
void BM_SkeletonEvaluationAnchor(benchmark::State& state)
{
    if (!reach(phase_of(state))) {
        state.SkipWithError("the battle could not be played to the phase");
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

// The anchor: Bullet stepping copies of the battle's ragdolls of the phase
// on the terrain's ground, frame by frame.
void BM_BulletRagdollAnchor(benchmark::State& state)
{
    if (!reach(phase_of(state))) {
        state.SkipWithError("the battle could not be played to the phase");
        return;
    }
    zyn::bench::BulletRagdollAnchor anchor;
    anchor.copy(*g_battle);
    for (auto _ : state)
        anchor.frame(zyn::tools::kBattleFrameSeconds);
    state.counters["ragdolls"] = static_cast<double>(anchor.ragdolls());
    state.counters["bodies"] = static_cast<double>(anchor.bodies());
    state.counters["awake_at_end"] = static_cast<double>(anchor.awake());
}

// Each phase's frame beside its anchors, phase by phase, so that the
// battle is played through once.
void register_benchmarks()
{
    for (int32_t p = 0; p < zyn::tools::kBattlePhaseCount; ++p) {
        const std::string phase = zyn::tools::battle_phase_name(static_cast<BattlePhase>(p));
        benchmark::RegisterBenchmark(("BattleFrame/" + phase).c_str(), BM_BattleFrame)
            ->Arg(p)
            ->Iterations(kPhaseFrames)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("SkeletonEvaluationAnchor/" + phase).c_str(), BM_SkeletonEvaluationAnchor)
            ->Arg(p)
            ->Iterations(kPhaseFrames)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BulletRagdollAnchor/" + phase).c_str(), BM_BulletRagdollAnchor)
            ->Arg(p)
            ->Iterations(kPhaseFrames)
            ->Unit(benchmark::kMillisecond);
    }
}

// Runs the benchmarks on the battle, started as each asks, and clears it.
bool run_benchmarks_on_the_battle()
{
    const zyn::tools::InlineSkeletons one_thread;
    if (start_battle())
        std::fprintf(stderr, "battle: %d agents spawned\n", g_battle->agent_pool.live_count());
    benchmark::RunSpecifiedBenchmarks();
    stop_battle();
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    register_benchmarks();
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
