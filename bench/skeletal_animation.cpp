// Animator update plus CPU skinning for a crowd of 500 agents of 64 bones:
// inline on one thread, and as task-pool jobs (one per agent, as a threaded
// scene hands them out).
//
// The outside anchor in the same run does the same work per agent on flat
// arrays, with no engine structures: it advances the two channels, samples
// every bone's keys from the channel that drives it (interval search,
// interpolation, normalising), smooths the bones of the partly weighted
// channel towards their sample as the animator does, turns each rotation
// into a matrix and composes the bone chain (rotations and frames), makes
// the skinning matrices against the rest pose, and skins every vertex's
// position and normal (weighted matrix products). The inline case against
// it is the engine's cost of the same animation and skinning.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "config/application_settings.h"
#include "core/tasks/task_pool.h"
#include "resources/animation/anim_range.h"
#include "resources/animation/skeleton.h"
#include "resources/animation/skeleton_anim.h"
#include "resources/animation/skeleton_animator.h"
#include "resources/meshes/mesh.h"

namespace {

// The engine crowd and the flat-array anchor are both sized from these constants, so a change here
// alters both sides of the comparison together.
constexpr int32_t kAgents = 500;
constexpr int32_t kBones = 64;
constexpr int32_t kVerticesPerBone = 8;  // 512 vertices an agent
constexpr int32_t kKeys = 9;
// Every update advances by this fixed step, whatever the real time an iteration takes, so the
// amount of animation per iteration doesn't depend on the machine's speed.
constexpr float kFrameTime = 1.0f / 60.0f;

// A unit quaternion in the order w, x, y, z, built from half the angle: 0.4 radians gives about
// (0.980, 0.199, 0, 0).
zyn::core::Quaternion turn_about_x(float radians)
{
    return {std::cos(radians * 0.5f), std::sin(radians * 0.5f), 0.0f, 0.0f};
}

// A tree of 64 bones: bone i hangs from bone (i - 1) / 2, a short step along y.
struct Crowd {
    zyn::resources::Skeleton skeleton;
    zyn::resources::SkeletonAnim walk;
    zyn::resources::SkeletonAnim wave;
    // The channels keep pointers to these two ranges, and the ranges point at `walk` and `wave`,
    // so a Crowd has to stay at one address for as long as its animators are used.
    zyn::resources::AnimRange walk_range;
    zyn::resources::AnimRange wave_range;
    zyn::resources::Mesh body;  // the loaded mesh every agent's copy shares until skinned
    std::vector<std::unique_ptr<zyn::resources::SkeletonAnimator>> animators;
    std::vector<std::unique_ptr<zyn::resources::Mesh>> meshes;

    Crowd()
    {
        // A parent's index is below its child's (bones 5 and 6 both hang from bone 2), so the
        // parent's model frame is already in the skeleton when the child composes with it.
        // Numbering the bones in another order would break this loop and the single pass in
        // PlainCrowd::step.
        for (int32_t b = 0; b < kBones; ++b) {
            zyn::resources::SkeletonBone bone;
            bone.parent = b == 0 ? -1 : (b - 1) / 2;
            bone.local_frame.origin = zyn::core::Vec4{0.0f, b == 0 ? 0.0f : 0.1f, 0.0f, 0.0f};
            bone.model_frame = bone.parent < 0
                                   ? bone.local_frame
                                   : skeleton.bones[static_cast<size_t>(bone.parent)].model_frame.transform_to_global(
                                         bone.local_frame);
            skeleton.bones.push_back(bone);
            skeleton.bind_origins[static_cast<size_t>(b)] = bone.model_frame.origin;
        }
        skeleton.bind_origin_count = kBones;
        for (zyn::resources::SkeletonAnim* anim : {&walk, &wave}) {
            // The two animations differ only in the size of their turns; the key frames and the
            // root path are the same for both.
            const float amplitude = anim == &walk ? 0.4f : 0.9f;
            for (int32_t b = 0; b < kBones; ++b) {
                zyn::resources::AnimTrack track;
                for (int32_t k = 0; k < kKeys; ++k) {
                    // Keys lie at frames 0, 4, 8 and so on up to 32. PlainCrowd writes the same
                    // spacing into its own key_frames instead of reading it from here, so the two
                    // must change together.
                    track.frames.push_back(k * 4);
                    // The phase k + b makes each bone run one key ahead of the bone before it, so
                    // the bones hold different poses. For the walk, bone 0 at key 1 turns by 0.4 *
                    // sin(0.7), about 0.258 radians.
                    track.rotations.push_back(turn_about_x(amplitude * std::sin(0.7f * static_cast<float>(k + b))));
                }
                anim->tracks.push_back(std::move(track));
            }
            for (int32_t k = 0; k < kKeys; ++k) {
                anim->root.frames.push_back(k * 4);
                anim->root.translations.push_back(zyn::core::Vec3{0.0f, 0.05f * static_cast<float>(k), 0.0f});
            }
        }
        // The end frame, (9 - 1) * 4 = 32, is the frame of the last key.
        walk_range = zyn::resources::AnimRange{1.0f, &walk, 0, (kKeys - 1) * 4};
        wave_range = zyn::resources::AnimRange{0.7f, &wave, 0, (kKeys - 1) * 4};

        for (int32_t b = 0; b < kBones; ++b) {
            zyn::resources::SkinRecord record;
            record.bone = static_cast<uint8_t>(b);
            for (int32_t v = 0; v < kVerticesPerBone; ++v) {
                // Positions and vertices are appended in step, so one index serves for both: bone
                // 3's vertex 2 is number 26. The largest is 511, which fits the 16-bit fields
                // below.
                const int32_t index = b * kVerticesPerBone + v;
                const zyn::core::Vec4& at = skeleton.bind_origins[static_cast<size_t>(b)];
                const zyn::core::Vec3 p{at.x + 0.02f * static_cast<float>(v), at.y,
                                        at.z + 0.01f * static_cast<float>(v)};
                body.positions.push_back({p, p});
                zyn::resources::MeshVertex vertex;
                vertex.position_index = static_cast<uint16_t>(index);
                vertex.normal = zyn::core::Vec3{0.0f, 0.0f, 1.0f};
                body.vertices.push_back(vertex);
                record.weights.push_back({static_cast<uint16_t>(index), 0.7f});
                // Each vertex also leans on the neighbouring bone.
                if (b + 1 < kBones) {
                    // The neighbour is the next bone by index, not the next in the tree: bone 1's
                    // vertices lean on bone 2, which is its sibling. The last bone has no such
                    // neighbour, and the check above keeps index 64 out of the records.
                    zyn::resources::SkinRecord lean;
                    lean.bone = static_cast<uint8_t>(b + 1);
                    lean.weights.push_back({static_cast<uint16_t>(index), 0.3f});
                    body.skin_records.push_back(std::move(lean));
                }
            }
            // A bone can own several records: this one with its eight vertices, and eight of one
            // vertex each from the bone before. In all there are 63 * 8 + 64 = 568 records.
            body.skin_records.push_back(std::move(record));
        }
        body.bone_count = kBones;
        body.bone_mask_low = body.bone_mask_high = 0xFFFFFFFFu;
        // This has to follow the filling of the records and come before the copies below.
        // PlainCrowd later reads the resulting four bones and weights of each vertex from
        // `body.skinning`.
        body.build_skinning_data();

        for (int32_t i = 0; i < kAgents; ++i) {
            auto animator = std::make_unique<zyn::resources::SkeletonAnimator>(i);
            animator->bind_skeleton(skeleton);
            animator->create_channels();
            for (int32_t c = 0; c < 2; ++c) {
                // The reset comes before the assignments, so the values set below stand whatever
                // the reset writes.
                animator->reset_channel(c);
                zyn::resources::AnimChannel& channel = animator->channel(c);
                const zyn::resources::AnimRange& range = c == 0 ? walk_range : wave_range;
                channel.anim = range.anim;
                channel.range = &range;
                channel.duration = range.duration;
                // Agents start at different points of the animation, from 0 for the first to 0.499
                // for the last, so they don't all sample the same keys in one frame.
                channel.progress = 0.001f * static_cast<float>(i);
                // The second channel is only partly weighted, which brings in the smoothing of its
                // bones. The weights and masks set here are written out again in PlainCrowd's
                // constructor and have to match it.
                channel.weight = c == 0 ? 1.0f : 0.6f;
                channel.target_weight = channel.weight;
                // The second mask is widened to 64 bits with its upper half clear, so it names
                // bones 16 to 31 only; the first names all 64.
                channel.bone_mask = c == 0 ? ~uint64_t{0} : 0xFFFF0000u;
            }
            animators.push_back(std::move(animator));
            meshes.push_back(body.create_copy());
        }
        // One frame untimed: each copy takes its own geometry and skin matrices at its first skinning.
        for (int32_t i = 0; i < kAgents; ++i) {
            animators[static_cast<size_t>(i)]->update(kFrameTime, zyn::core::Position{}, zyn::core::Vec3{}, true);
            animators[static_cast<size_t>(i)]->skin_mesh(*meshes[static_cast<size_t>(i)]);
        }
    }
};

// The crowd is built at the first call and then shared, never deleted. Each benchmark calls this
// ahead of its timed loop, which keeps the building out of the measurement. The animators carry
// their progress and poses from one benchmark into the next.
Crowd& crowd()
{
    static Crowd* instance = new Crowd;
    return *instance;
}

// Plain pointers into the Crowd, which keeps ownership. The pool is handed the address of the job
// itself, so a job has to stay in place until the pool has been waited for.
struct AgentJob {
    zyn::resources::SkeletonAnimator* animator;
    zyn::resources::Mesh* mesh;
};

// It takes a void pointer because the task pool calls it with the argument given to submit. The
// inline case calls the same function, so both run identical work per agent and differ only in how
// it is handed out.
void step_agent(void* argument)
{
    auto* job = static_cast<AgentJob*>(argument);
    job->animator->update(kFrameTime, zyn::core::Position{}, zyn::core::Vec3{}, true);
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
        // Marks one skinned position as used, so the compiler can't treat the result as unneeded.
        benchmark::DoNotOptimize(agents.meshes[0]->positions[0].current);
    }
    // An item is one agent, so the reported rate is agents animated and skinned per second,
    // comparable across all the benchmarks here.
    state.SetItemsProcessed(state.iterations() * kAgents);
}

void BM_AnimateAndSkinOnTaskPool(benchmark::State& state)
{
    Crowd& agents = crowd();
    // The list is complete before any address in it is submitted. Growing it later could move the
    // jobs while the pool still holds pointers to them.
    std::vector<AgentJob> jobs;
    for (int32_t i = 0; i < kAgents; ++i)
        jobs.push_back({agents.animators[static_cast<size_t>(i)].get(), agents.meshes[static_cast<size_t>(i)].get()});
    // Started ahead of the timed loop, so the cost of starting the pool is not counted.
    zyn::core::task_pool().start(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        zyn::core::task_pool().begin();
        for (AgentJob& job : jobs)
            zyn::core::task_pool().submit(&step_agent, &job);
        // The next iteration submits the same agents again, so this batch has to be finished
        // first; otherwise two jobs could work on one animator and mesh at once.
        zyn::core::task_pool().wait_all();
        benchmark::DoNotOptimize(agents.meshes[0]->positions[0].current);
    }
    zyn::core::task_pool().start(0);
    state.SetItemsProcessed(state.iterations() * kAgents);
    state.counters["threads"] = static_cast<double>(state.range(0));
}

// The engine's own threaded path: each animator submits its update, the
// skinning follows on the submitting thread after the join (as submission does).
void BM_ThreadedUpdateThenSkin(benchmark::State& state)
{
    Crowd& agents = crowd();
    // The setting is global to the program, so its old value is kept and put back after the loop
    // for the benchmarks that run later.
    const bool saved = zyn::config::settings::threads.bThreadedSkeletalAnimation;
    zyn::config::settings::threads.bThreadedSkeletalAnimation = true;
    zyn::core::task_pool().start(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        zyn::core::task_pool().begin();
        for (auto& animator : agents.animators)
            animator->update(kFrameTime, zyn::core::Position{}, zyn::core::Vec3{}, false);
        // Skinning uses the pose the update produces, so every submitted update has to be finished
        // before the loop below touches the first mesh.
        zyn::core::task_pool().wait_all();
        for (int32_t i = 0; i < kAgents; ++i)
            agents.animators[static_cast<size_t>(i)]->skin_mesh(*agents.meshes[static_cast<size_t>(i)]);
        benchmark::DoNotOptimize(agents.meshes[0]->positions[0].current);
    }
    zyn::core::task_pool().start(0);
    zyn::config::settings::threads.bThreadedSkeletalAnimation = saved;
    state.SetItemsProcessed(state.iterations() * kAgents);
}

// The anchor's quaternions and frames: four floats (w, x, y, z), and a 3 x 3
// rotation (rows) with an origin.
struct PlainQuat {
    float w, x, y, z;
};
struct PlainFrame {
    float m[9];
    float o[3];
};

// The product a * b turns by b first and then by a, so a bone's model turn is its parent's model
// turn times its own local turn.
PlainQuat multiply(const PlainQuat& a, const PlainQuat& b)
{
    return {a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z, a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x, a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w};
}

PlainQuat normalise(const PlainQuat& q)
{
    const float length = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
    // A quaternion of almost no length comes back as all zeros instead of dividing by zero.
    const float k = length > 1e-7f ? 1.0f / length : 0.0f;
    return {q.w * k, q.x * k, q.y * k, q.z * k};
}

// Rows of the rotation (the frame's side, forward and up axes).
void to_rows(const PlainQuat& q, float* m)
{
    // Expects a unit quaternion. Each row is the image of one axis, and vectors are multiplied
    // from the left: a quarter turn about z, (0.707, 0, 0, 0.707), gives (0, 1, 0) as its first
    // row, so x goes to y.
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z, wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    const float rows[9] = {1 - 2 * (yy + zz), 2 * (xy + wz), 2 * (xz - wy), 2 * (xy - wz),    1 - 2 * (xx + zz),
                           2 * (yz + wx),     2 * (xz + wy), 2 * (yz - wx), 1 - 2 * (xx + yy)};
    std::memcpy(m, rows, sizeof rows);
}

// The child frame, given in the parent's, in the parent's parent's.
PlainFrame compose(const PlainFrame& parent, const PlainFrame& child)
{
    // With row vectors the child's matrix stands to the left of the parent's. For a parent at (1,
    // 0, 0) with a quarter turn about z, a child origin of (0.1, 0, 0) lands at (1, 0.1, 0).
    PlainFrame out;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out.m[r * 3 + c] = child.m[r * 3] * parent.m[c] + child.m[r * 3 + 1] * parent.m[3 + c] +
                               child.m[r * 3 + 2] * parent.m[6 + c];
    for (int c = 0; c < 3; ++c)
        out.o[c] = parent.o[c] + child.o[0] * parent.m[c] + child.o[1] * parent.m[3 + c] + child.o[2] * parent.m[6 + c];
    return out;
}

struct PlainAgent {
    float progress[2];
    // Each bone's turn relative to its parent, kept between frames because the smoothing starts
    // from the previous one.
    PlainQuat local[kBones];
    PlainQuat change[kBones];  // the last frame's turn of each bone, carried on by the smoothing
    PlainQuat model_turn[kBones];
    PlainFrame model[kBones];
    // Twelve floats a bone: the nine of the rotation by rows, then the three of the origin.
    float skin[kBones * 12];
    // Six floats a vertex, position then normal, in the same layout as PlainCrowd::rest.
    std::vector<float> out;
};

// The crowd's skeleton, animations and mesh as flat arrays.
struct PlainCrowd {
    int32_t parents[kBones];
    float offsets[kBones][3];
    float rest_rows[kBones][9];  // the rest pose's model rotation
    float bind[kBones][3];
    // Indexed by channel, bone and key. One key_frames list serves them all because every track is
    // keyed at the same frames.
    PlainQuat keys[2][kBones][kKeys];
    float key_frames[kKeys];
    float root_path[2][kKeys][3];
    float durations[2];
    float weights[2];
    uint64_t masks[2];
    std::vector<float> rest;  // position and normal of each vertex
    // Four entries a vertex, parallel to vertex_weights: vertex v owns entries 4v to 4v + 3.
    std::vector<uint8_t> bones;
    std::vector<float> vertex_weights;
    std::vector<PlainAgent> agents;

    explicit PlainCrowd(const Crowd& crowd)
    {
        for (int32_t b = 0; b < kBones; ++b) {
            const zyn::resources::SkeletonBone& bone = crowd.skeleton.bones[static_cast<size_t>(b)];
            parents[b] = bone.parent;
            const zyn::core::Vec4& o = bone.local_frame.origin;
            const float offset[3] = {o.x, o.y, o.z};
            std::memcpy(offsets[b], offset, sizeof offset);
            const zyn::core::Rotation& r = bone.model_frame;
            // The order side, forward, up is the row order to_rows produces, so the two can be
            // multiplied together in step.
            const float rows[9] = {r.s.x, r.s.y, r.s.z, r.f.x, r.f.y, r.f.z, r.u.x, r.u.y, r.u.z};
            std::memcpy(rest_rows[b], rows, sizeof rows);
            const zyn::core::Vec4& at = crowd.skeleton.bind_origins[static_cast<size_t>(b)];
            const float origin[3] = {at.x, at.y, at.z};
            std::memcpy(bind[b], origin, sizeof origin);
        }
        const zyn::resources::SkeletonAnim* anims[2] = {&crowd.walk, &crowd.wave};
        for (int c = 0; c < 2; ++c) {
            for (int32_t b = 0; b < kBones; ++b) {
                for (int32_t k = 0; k < kKeys; ++k) {
                    const zyn::core::Quaternion& q =
                        anims[c]->tracks[static_cast<size_t>(b)].rotations[static_cast<size_t>(k)];
                    keys[c][b][k] = {q.w, q.x, q.y, q.z};
                }
            }
            for (int32_t k = 0; k < kKeys; ++k) {
                const zyn::core::Vec3& t = anims[c]->root.translations[static_cast<size_t>(k)];
                const float path[3] = {t.x, t.y, t.z};
                std::memcpy(root_path[c][k], path, sizeof path);
            }
        }
        for (int32_t k = 0; k < kKeys; ++k)
            key_frames[k] = static_cast<float>(k * 4);
        durations[0] = crowd.walk_range.duration;
        durations[1] = crowd.wave_range.duration;
        // Repeats by hand the weights and masks the Crowd constructor gives its channels. If only
        // one place changes, the anchor no longer does the same work as the engine.
        weights[0] = 1.0f;
        weights[1] = 0.6f;
        masks[0] = ~uint64_t{0};
        masks[1] = 0xFFFF0000u;
        const size_t vertex_count = crowd.body.vertices.size();
        for (size_t v = 0; v < vertex_count; ++v) {
            const zyn::core::Vec3& p = crowd.body.positions[crowd.body.vertices[v].position_index].rest;
            // The normal is the constant that the Crowd gives each of its vertices. With 512
            // vertices this array holds 3072 floats.
            rest.insert(rest.end(), {p.x, p.y, p.z, 0.0f, 0.0f, 1.0f});
            for (int i = 0; i < 4; ++i) {
                bones.push_back(crowd.body.skinning[v].bones[i]);
                vertex_weights.push_back(crowd.body.skinning[v].weights[i]);
            }
        }
        agents.resize(kAgents);
        for (int32_t i = 0; i < kAgents; ++i) {
            PlainAgent& agent = agents[static_cast<size_t>(i)];
            agent.progress[0] = agent.progress[1] = 0.001f * static_cast<float>(i);
            for (int32_t b = 0; b < kBones; ++b) {
                agent.local[b] = {1.0f, 0.0f, 0.0f, 0.0f};
                agent.change[b] = {1.0f, 0.0f, 0.0f, 0.0f};
            }
            // Sized here so that step never allocates inside the timed loop.
            agent.out.resize(rest.size());
        }
    }

    // Advances one agent by a frame: progress, then every bone's pose and skinning matrix in index
    // order, then the vertices. It writes only to the agent; the crowd's arrays are shared and
    // stay unchanged.
    void step(PlainAgent& agent) const
    {
        for (int c = 0; c < 2; ++c) {
            // Progress is a fraction of the whole animation: with a duration of 0.5 a frame adds
            // about 0.033. One subtraction is enough to wrap it as long as a duration isn't
            // shorter than the frame time.
            agent.progress[c] += kFrameTime / durations[c];
            if (agent.progress[c] > 1.0f)
                agent.progress[c] -= 1.0f;
        }
        for (int32_t b = 0; b < kBones; ++b) {
            // Where the second channel's mask has the bone's bit, that channel drives it alone;
            // the first channel takes the remaining bones.
            const int c = (masks[1] >> b) & 1u ? 1 : 0;
            const float t = key_frames[kKeys - 1] * agent.progress[c];
            // Finds the interval that holds t and stops at the last one, so key k + 1 always
            // exists. For t = 10 it ends at k = 2 with f = (10 - 8) / 4 = 0.5; for t = 32 at k = 7
            // with f = 1.
            int32_t k = 0;
            while (k + 2 < kKeys && key_frames[k + 1] <= t)
                ++k;
            const float f = (t - key_frames[k]) / (key_frames[k + 1] - key_frames[k]);
            const PlainQuat& a = keys[c][b][k];
            const PlainQuat& e = keys[c][b][k + 1];
            // A quaternion and its negative are the same turn. When the two keys point to opposite
            // sides, the second is taken negated, so the blend goes the short way round. Blending
            // shortens the result, hence the normalising below.
            const float fe = a.w * e.w + a.x * e.x + a.y * e.y + a.z * e.z < 0.0f ? -f : f;
            const PlainQuat sample = normalise({a.w * (1 - f) + e.w * fe, a.x * (1 - f) + e.x * fe,
                                                a.y * (1 - f) + e.y * fe, a.z * (1 - f) + e.z * fe});
            // Kept before it is overwritten: both the prediction and the recorded change below are
            // measured from it.
            const PlainQuat old = agent.local[b];
            PlainQuat next = sample;
            // With the weights above, the first channel's bones take their sample directly, and
            // only the second channel's go through the smoothing.
            if (weights[c] <= 0.99f) {
                // Smoothed: the last frame's turn carried on, damped, then blended towards the sample.
                PlainQuat carry = agent.change[b];
                const float damping = kFrameTime * 40.0f + 0.2f;
                // Enlarging w, away from zero on whichever side it lies, shrinks the turn once
                // normalised. Damping is 40 / 60 + 0.2, about 0.867, so a carried turn of 0.2
                // radians comes down to about 0.107.
                carry.w += carry.w > 0.0f ? damping : -damping;
                PlainQuat predicted = multiply(old, normalise(carry));
                // The same sign check as for the keys: without it a prediction on the opposite
                // side would be blended the long way round.
                if (predicted.w * sample.w + predicted.x * sample.x + predicted.y * sample.y + predicted.z * sample.z <
                    0.0f)
                    predicted = {-predicted.w, -predicted.x, -predicted.y, -predicted.z};
                // With a weight of 0.6 this is 0.6 * 30 / 60 = 0.3, so a frame moves the bone
                // three tenths of the way from the prediction to the sample.
                const float l = std::clamp(kFrameTime * weights[c] * 30.0f, 0.0f, 1.0f);
                next = normalise({predicted.w * (1 - l) + sample.w * l, predicted.x * (1 - l) + sample.x * l,
                                  predicted.y * (1 - l) + sample.y * l, predicted.z * (1 - l) + sample.z * l});
            }
            // The conjugate of a unit quaternion is its inverse, so old times change gives next
            // again. That is the order in which the next frame's prediction applies it.
            agent.change[b] = multiply({old.w, -old.x, -old.y, -old.z}, next);
            agent.local[b] = next;
            PlainFrame local;
            to_rows(next, local.m);
            std::memcpy(local.o, offsets[b], sizeof local.o);
            // Only the root bone follows the root path, added to its own offset. The key is capped
            // at 7 so that key + 1 stays in range when t is 32. At t = 10, key 2 and g = 0.5 give
            // a height halfway between 0.10 and 0.15, which is 0.125.
            if (b == 0) {
                const int32_t key = std::min(static_cast<int32_t>(t / 4.0f), kKeys - 2);
                const float g = t / 4.0f - static_cast<float>(key);
                for (int i = 0; i < 3; ++i)
                    local.o[i] += root_path[c][key][i] * (1 - g) + root_path[c][key + 1][i] * g;
            }
            // The parent has a lower index, so its turn and frame have already been computed for
            // this frame, not left over from the last.
            agent.model_turn[b] = parents[b] < 0 ? next : multiply(agent.model_turn[parents[b]], next);
            agent.model[b] = parents[b] < 0 ? local : compose(agent.model[parents[b]], local);
            // The skinning matrix: the model rotation times the rest rotation's
            // transpose, with the origin moved back by the bind origin.
            const PlainFrame& model = agent.model[b];
            float* m = &agent.skin[b * 12];
            for (int r = 0; r < 3; ++r)
                for (int col = 0; col < 3; ++col)
                    m[r * 3 + col] = model.m[r * 3] * rest_rows[b][col * 3] +
                                     model.m[r * 3 + 1] * rest_rows[b][col * 3 + 1] +
                                     model.m[r * 3 + 2] * rest_rows[b][col * 3 + 2];
            // Chosen so that a point at the bone's bind origin lands exactly on the bone's current
            // model origin.
            for (int col = 0; col < 3; ++col)
                m[9 + col] = model.o[col] - (m[col] * bind[b][0] + m[3 + col] * bind[b][1] + m[6 + col] * bind[b][2]);
        }
        const size_t vertex_count = rest.size() / 6;
        for (size_t v = 0; v < vertex_count; ++v) {
            const float* r = &rest[v * 6];
            float* o = &agent.out[v * 6];
            // The loop below adds up the weighted bones, so last frame's result has to be cleared
            // first.
            for (int i = 0; i < 6; ++i)
                o[i] = 0.0f;
            for (int i = 0; i < 4; ++i) {
                const float w = vertex_weights[v * 4 + static_cast<size_t>(i)];
                // Slots with practically no weight are skipped, which also saves the matrix
                // product for vertices with fewer than four bones.
                if (w <= 1e-5f)
                    continue;
                const float* m = &agent.skin[static_cast<size_t>(bones[v * 4 + static_cast<size_t>(i)]) * 12];
                for (int c = 0; c < 3; ++c) {
                    o[c] += w * (r[0] * m[c] + r[1] * m[3 + c] + r[2] * m[6 + c] + m[9 + c]);
                    // A normal is a direction, so it takes the rotation but not the origin in m[9]
                    // to m[11].
                    o[3 + c] += w * (r[3] * m[c] + r[4] * m[3 + c] + r[5] * m[6 + c]);
                }
            }
        }
    }
};

void BM_PlainAnimateAndSkinLoop(benchmark::State& state)
{
    // Building the flat copy, and the engine crowd if no benchmark has asked for it yet, happens
    // before the timed loop.
    PlainCrowd plain(crowd());
    for (auto _ : state) {
        for (PlainAgent& agent : plain.agents)
            plain.step(agent);
        benchmark::DoNotOptimize(plain.agents[0].out.data());
    }
    state.SetItemsProcessed(state.iterations() * kAgents);
}

int32_t pool_threads() { return static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency() - 1)); }

}  // namespace

BENCHMARK(BM_PlainAnimateAndSkinLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnimateAndSkinInline)->Unit(benchmark::kMillisecond);
// Measured in wall-clock time, because the work runs on the pool's threads and the benchmark
// thread's own processor time would leave it out.
BENCHMARK(BM_AnimateAndSkinOnTaskPool)
    ->Arg(1)
    ->Arg(3)
    ->Arg(pool_threads())
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_ThreadedUpdateThenSkin)->Arg(pool_threads())->Unit(benchmark::kMillisecond)->UseRealTime();
