// Animator update plus CPU skinning for a crowd of 500 agents of 64 bones:
// inline on one thread, and as task-pool jobs (one per agent, as a threaded
// scene hands them out). The outside anchor in the same run is the skinning
// arithmetic alone as a plain loop over flat arrays (four weighted matrix
// products per vertex), with no animation and no engine structures: the
// floor the inline case approaches.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "config/application_settings.h"
#include "core/task_pool.h"
#include "resources/anim_range.h"
#include "resources/mesh.h"
#include "resources/skeleton.h"
#include "resources/skeleton_anim.h"
#include "resources/skeleton_animator.h"

namespace {

constexpr int32_t kAgents = 500;
constexpr int32_t kBones = 64;
constexpr int32_t kVerticesPerBone = 8;  // 512 vertices an agent
constexpr int32_t kKeys = 9;
constexpr float kFrameTime = 1.0f / 60.0f;

Quaternion turn_about_x(float radians) { return {std::cos(radians * 0.5f), std::sin(radians * 0.5f), 0.0f, 0.0f}; }

// A tree of 64 bones: bone i hangs from bone (i - 1) / 2, a short step along y.
struct Crowd {
    Skeleton skeleton;
    SkeletonAnim walk;
    SkeletonAnim wave;
    AnimRange walk_range;
    AnimRange wave_range;
    Mesh body;  // the loaded mesh every agent's copy shares until skinned
    std::vector<std::unique_ptr<SkeletonAnimator>> animators;
    std::vector<std::unique_ptr<Mesh>> meshes;

    Crowd()
    {
        for (int32_t b = 0; b < kBones; ++b) {
            SkeletonBone bone;
            bone.parent = b == 0 ? -1 : (b - 1) / 2;
            bone.local_frame.origin = Vec4{0.0f, b == 0 ? 0.0f : 0.1f, 0.0f, 0.0f};
            bone.model_frame = bone.parent < 0 ? bone.local_frame
                                               : skeleton.bones[static_cast<size_t>(bone.parent)].model_frame.transform_to_global(bone.local_frame);
            skeleton.bones.push_back(bone);
            skeleton.bind_origins[static_cast<size_t>(b)] = bone.model_frame.origin;
        }
        skeleton.bind_origin_count = kBones;
        for (SkeletonAnim* anim : {&walk, &wave}) {
            const float amplitude = anim == &walk ? 0.4f : 0.9f;
            for (int32_t b = 0; b < kBones; ++b) {
                AnimTrack track;
                for (int32_t k = 0; k < kKeys; ++k) {
                    track.frames.push_back(k * 4);
                    track.rotations.push_back(turn_about_x(amplitude * std::sin(0.7f * static_cast<float>(k + b))));
                }
                anim->tracks.push_back(std::move(track));
            }
            for (int32_t k = 0; k < kKeys; ++k) {
                anim->root.frames.push_back(k * 4);
                anim->root.translations.push_back(Vec3{0.0f, 0.05f * static_cast<float>(k), 0.0f});
            }
        }
        walk_range = AnimRange{1.0f, &walk, 0, (kKeys - 1) * 4};
        wave_range = AnimRange{0.7f, &wave, 0, (kKeys - 1) * 4};

        for (int32_t b = 0; b < kBones; ++b) {
            SkinRecord record;
            record.bone = static_cast<uint8_t>(b);
            for (int32_t v = 0; v < kVerticesPerBone; ++v) {
                const int32_t index = b * kVerticesPerBone + v;
                const Vec4& at = skeleton.bind_origins[static_cast<size_t>(b)];
                const Vec3 p{at.x + 0.02f * static_cast<float>(v), at.y, at.z + 0.01f * static_cast<float>(v)};
                body.positions.push_back({p, p});
                MeshVertex vertex;
                vertex.position_index = static_cast<uint16_t>(index);
                vertex.normal = Vec3{0.0f, 0.0f, 1.0f};
                body.vertices.push_back(vertex);
                record.weights.push_back({static_cast<uint16_t>(index), 0.7f});
                // Each vertex also leans on the neighbouring bone.
                if (b + 1 < kBones) {
                    SkinRecord lean;
                    lean.bone = static_cast<uint8_t>(b + 1);
                    lean.weights.push_back({static_cast<uint16_t>(index), 0.3f});
                    body.skin_records.push_back(std::move(lean));
                }
            }
            body.skin_records.push_back(std::move(record));
        }
        body.bone_count = kBones;
        body.bone_mask_low = body.bone_mask_high = 0xFFFFFFFFu;
        body.build_skinning_data();

        for (int32_t i = 0; i < kAgents; ++i) {
            auto animator = std::make_unique<SkeletonAnimator>(i);
            animator->bind_skeleton(skeleton);
            animator->create_channels();
            for (int32_t c = 0; c < 2; ++c) {
                animator->reset_channel(c);
                AnimChannel& channel = animator->channel(c);
                const AnimRange& range = c == 0 ? walk_range : wave_range;
                channel.anim = range.anim;
                channel.range = &range;
                channel.duration = range.duration;
                channel.progress = 0.001f * static_cast<float>(i);
                channel.weight = c == 0 ? 1.0f : 0.6f;
                channel.target_weight = channel.weight;
                channel.bone_mask = c == 0 ? ~uint64_t{0} : 0xFFFF0000u;
            }
            animators.push_back(std::move(animator));
            meshes.push_back(body.create_copy());
        }
        // One frame untimed: each copy takes its own geometry and skin matrices at its first skinning.
        for (int32_t i = 0; i < kAgents; ++i) {
            animators[static_cast<size_t>(i)]->update(kFrameTime, Position{}, Vec3{}, true);
            animators[static_cast<size_t>(i)]->skin_mesh(*meshes[static_cast<size_t>(i)]);
        }
    }
};

Crowd& crowd()
{
    static Crowd* instance = new Crowd;
    return *instance;
}

struct AgentJob {
    SkeletonAnimator* animator;
    Mesh* mesh;
};

void step_agent(void* argument)
{
    auto* job = static_cast<AgentJob*>(argument);
    job->animator->update(kFrameTime, Position{}, Vec3{}, true);
    job->animator->skin_mesh(*job->mesh);
}

void BM_AnimateAndSkinInline(benchmark::State& state)
{
    Crowd& agents = crowd();
    for (auto _ : state) {
        for (int32_t i = 0; i < kAgents; ++i) {
            AgentJob job{agents.animators[static_cast<size_t>(i)].get(), agents.meshes[static_cast<size_t>(i)].get()};
            step_agent(&job);
        }
        benchmark::DoNotOptimize(agents.meshes[0]->positions[0].current);
    }
    state.SetItemsProcessed(state.iterations() * kAgents);
}

void BM_AnimateAndSkinOnTaskPool(benchmark::State& state)
{
    Crowd& agents = crowd();
    std::vector<AgentJob> jobs;
    for (int32_t i = 0; i < kAgents; ++i)
        jobs.push_back({agents.animators[static_cast<size_t>(i)].get(), agents.meshes[static_cast<size_t>(i)].get()});
    task_pool().start(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        task_pool().begin();
        for (AgentJob& job : jobs)
            task_pool().submit(&step_agent, &job);
        task_pool().wait_all();
        benchmark::DoNotOptimize(agents.meshes[0]->positions[0].current);
    }
    task_pool().start(0);
    state.SetItemsProcessed(state.iterations() * kAgents);
    state.counters["threads"] = static_cast<double>(state.range(0));
}

// The engine's own threaded path: each animator submits its update, the
// skinning follows on the submitting thread after the join (as submission does).
void BM_ThreadedUpdateThenSkin(benchmark::State& state)
{
    Crowd& agents = crowd();
    const bool saved = settings::threads.bThreadedSkeletalAnimation;
    settings::threads.bThreadedSkeletalAnimation = true;
    task_pool().start(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        task_pool().begin();
        for (auto& animator : agents.animators)
            animator->update(kFrameTime, Position{}, Vec3{}, false);
        task_pool().wait_all();
        for (int32_t i = 0; i < kAgents; ++i)
            agents.animators[static_cast<size_t>(i)]->skin_mesh(*agents.meshes[static_cast<size_t>(i)]);
        benchmark::DoNotOptimize(agents.meshes[0]->positions[0].current);
    }
    task_pool().start(0);
    settings::threads.bThreadedSkeletalAnimation = saved;
    state.SetItemsProcessed(state.iterations() * kAgents);
}

// The anchor: the same weighted sums of matrix products, on flat arrays.
void BM_PlainSkinningLoop(benchmark::State& state)
{
    Crowd& agents = crowd();
    const size_t vertex_count = agents.body.vertices.size();
    std::vector<float> matrices(static_cast<size_t>(kBones) * 12, 0.0f);
    for (int32_t b = 0; b < kBones; ++b) {
        float* m = &matrices[static_cast<size_t>(b) * 12];
        m[0] = m[4] = m[8] = 1.0f;
        m[10] = 0.01f * static_cast<float>(b);
    }
    std::vector<float> rest(vertex_count * 6);
    std::vector<float> out(vertex_count * 6);
    std::vector<uint8_t> bones(vertex_count * 4);
    std::vector<float> weights(vertex_count * 4);
    for (size_t v = 0; v < vertex_count; ++v) {
        const Vec3& p = agents.body.positions[agents.body.vertices[v].position_index].rest;
        const float values[6] = {p.x, p.y, p.z, 0.0f, 0.0f, 1.0f};
        for (int i = 0; i < 6; ++i)
            rest[v * 6 + static_cast<size_t>(i)] = values[i];
        for (int i = 0; i < 4; ++i) {
            bones[v * 4 + static_cast<size_t>(i)] = agents.body.skinning[v].bones[i];
            weights[v * 4 + static_cast<size_t>(i)] = agents.body.skinning[v].weights[i];
        }
    }
    for (auto _ : state) {
        for (int32_t agent = 0; agent < kAgents; ++agent) {
            for (size_t v = 0; v < vertex_count; ++v) {
                const float* r = &rest[v * 6];
                float* o = &out[v * 6];
                for (int i = 0; i < 6; ++i)
                    o[i] = 0.0f;
                for (int i = 0; i < 4; ++i) {
                    const float w = weights[v * 4 + static_cast<size_t>(i)];
                    if (w <= 1e-5f)
                        continue;
                    const float* m = &matrices[static_cast<size_t>(bones[v * 4 + static_cast<size_t>(i)]) * 12];
                    for (int c = 0; c < 3; ++c) {
                        o[c] += w * (r[0] * m[c] + r[1] * m[3 + c] + r[2] * m[6 + c] + m[9 + c]);
                        o[3 + c] += w * (r[3] * m[c] + r[4] * m[3 + c] + r[5] * m[6 + c]);
                    }
                }
            }
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kAgents);
}

int32_t pool_threads() { return static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency() - 1)); }

}  // namespace

BENCHMARK(BM_PlainSkinningLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnimateAndSkinInline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnimateAndSkinOnTaskPool)->Arg(1)->Arg(3)->Arg(pool_threads())->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ThreadedUpdateThenSkin)->Arg(pool_threads())->Unit(benchmark::kMillisecond)->UseRealTime();
