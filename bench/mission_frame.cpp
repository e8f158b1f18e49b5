// One mission frame (Mission::update at 60 Hz) of a crowd of idle human
// agents standing in a square on the Sample module's human skeleton and
// actions: the agents' steps, their action choice, body frames and the
// scene's update, which advances and evaluates every skeleton. Beside it in
// the same run, the anchor: the skeleton work alone for the same agents
// (each animator's channels advanced and its pose evaluated), the part of
// the frame no engine can skip. Skeletons are updated inline on both sides.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "config/application_settings.h"
#include "core/files/text_file_reader.h"
#include "core/text/engine_string.h"
#include "mission/agent/animation/action.h"
#include "mission/mission.h"
#include "resources/animation/skeleton_animator.h"
#include "resources/resource_manager.h"
#include "scene/entities/entity.h"
#include "scene/entities/skeleton_entity_animator.h"
#include "scene/scene.h"
#include "script/records/mission_template.h"

#ifndef ZYN_SOURCE_DIR
#error "the benchmark reads the Sample module of the source tree"
#endif

namespace {

using zyn::mission::Agent;
using zyn::mission::Mission;

constexpr float kFrameTime = 1.0f / 60.0f;
constexpr float kSpacing = 1.2f;  // metres between neighbours in the square

// The Sample's skeletons, animations and actions, once for the run.
struct SampleData {
    std::unique_ptr<zyn::resources::ResourceManager> resources = std::make_unique<zyn::resources::ResourceManager>();
    zyn::resources::Skeleton* human = nullptr;
    bool loaded = false;

    SampleData()
    {
        zyn::resources::replace_resource_manager(resources.get());
        // Both sides on one thread: the frame's skeletons inline, as the anchor's.
        zyn::config::settings::threads.bThreadedSkeletalAnimation = false;
        const std::string folder = std::string(ZYN_SOURCE_DIR) + "/game/Modules/Sample/";
        for (const char* name : {"sample_skeletons", "sample_skins", "sample_battle_anims"}) {
            const std::string path = folder + "Resource/" + name + ".brf";
            std::ifstream in(path, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            zyn::core::EngineString error;
            if (bytes.empty() ||
                !resources->read_resource_file(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                               zyn::core::EngineString(path.c_str()), error))
                return;
        }
        human = resources->find_skeleton(zyn::core::EngineString("skel_human"));
        loaded = human && zyn::mission::load_actions_file(zyn::core::EngineString(folder.c_str())) > 0;
        // One template without groups or triggers.
        const std::filesystem::path file = std::filesystem::temp_directory_path() / "zyn_bench_mission_frame.txt";
        std::ofstream(file) << "1\nmt_bench Bench 0 0 Bench\n0\n0\n";
        zyn::core::TextFileReader reader;
        loaded = loaded && reader.open(zyn::core::EngineString(file.string().c_str()));
        if (loaded)
            zyn::script::read_mission_templates(reader);
        std::filesystem::remove(file);
    }
};

SampleData& sample()
{
    static SampleData data;
    return data;
}

// The mission with n idle humans in a square, each on its own skeleton.
struct Crowd {
    Mission* m = nullptr;

    explicit Crowd(int32_t n)
    {
        if (!zyn::mission::mission())
            zyn::mission::mission_holder().create_mission();
        m = zyn::mission::mission();
        m->clear();
        m->template_no = 0;
        m->scene = std::make_unique<zyn::scene::Scene>();
        m->agent_grid.init(zyn::mission::kAgentGridCellSize);
        const int32_t side = static_cast<int32_t>(std::ceil(std::sqrt(static_cast<float>(n))));
        for (int32_t i = 0; i < n; ++i) {
            Agent& agent = m->get_agent(m->agent_pool.allocate());
            agent.reset();
            agent.kind = zyn::mission::kAgentHuman;
            agent.status = zyn::mission::kAgentAlive;
            agent.team = i % 2;
            agent.actions = &zyn::mission::action_table();
            agent.position = zyn::core::Vec4{100.0f + kSpacing * static_cast<float>(i % side),
                                             100.0f + kSpacing * static_cast<float>(i / side), 0.0f, 0.0f};
            auto animator = std::make_unique<zyn::resources::SkeletonAnimator>();
            animator->bind_skeleton(*sample().human);
            animator->create_channels();
            agent.entity = m->scene->add_entity();
            agent.entity->set_animator(std::make_unique<zyn::scene::SkeletonEntityAnimator>(std::move(animator)));
            agent.grid_cell = m->agent_grid.add(&agent, agent.position);
            agent.choose_stand_action();
        }
        // The frame that admits the new entities and starts every stand.
        m->update(kFrameTime, false);
    }
    ~Crowd()
    {
        for (int32_t id = m->agent_pool.first_live_index(); id < m->agent_pool.count_in_use();
             m->agent_pool.next_live_index(id))
            m->get_agent(id).entity = nullptr;
        m->clear();
    }
};

zyn::resources::SkeletonAnimator& skeleton_of(Agent& agent)
{
    return static_cast<zyn::scene::SkeletonEntityAnimator*>(agent.entity->animator.get())->animator();
}

void BM_MissionFrame(benchmark::State& state)
{
    if (!sample().loaded) {
        state.SkipWithError("the Sample module's battle data could not be read");
        return;
    }
    Crowd crowd(static_cast<int32_t>(state.range(0)));
    for (auto _ : state)
        crowd.m->update(kFrameTime, false);
    state.counters["agents"] = static_cast<double>(crowd.m->agent_pool.live_count());
}
BENCHMARK(BM_MissionFrame)->Arg(100)->Arg(500)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The anchor: each agent's skeleton advanced by the frame and its pose evaluated.
void BM_SkeletonEvaluationAnchor(benchmark::State& state)
{
    if (!sample().loaded) {
        state.SkipWithError("the Sample module's battle data could not be read");
        return;
    }
    Crowd crowd(static_cast<int32_t>(state.range(0)));
    Mission& m = *crowd.m;
    for (auto _ : state) {
        for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use();
             m.agent_pool.next_live_index(id)) {
            zyn::resources::SkeletonAnimator& skeleton = skeleton_of(m.get_agent(id));
            skeleton.advance_channels(kFrameTime);
            skeleton.evaluate();
        }
        benchmark::ClobberMemory();
    }
    state.counters["agents"] = static_cast<double>(m.agent_pool.live_count());
}
BENCHMARK(BM_SkeletonEvaluationAnchor)->Arg(100)->Arg(500)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
