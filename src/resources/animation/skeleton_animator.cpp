/*
 * Steps an animated skeleton from frame to frame and owns the meshes it carries. An update, run at
 * once or as a task-pool job, advances the channels' progress and weights, evaluates the pose,
 * then steps the attachments unless the last step left them idle. Composed frames may lag behind
 * the rotations, so the functions that change a turn or a hand-set frame compose the waiting ones
 * first. Meshes on bones have two records that must change together: the owning list and each
 * bone's list of plain pointers.
 */
#include "resources/animation/skeleton_animator.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "config/application_settings.h"
#include "core/tasks/task_pool.h"
#include "resources/animation/bone_attachments.h"
#include "resources/animation/skeleton.h"
#include "resources/meshes/mesh.h"
#include "resources/meshes/mesh_lists.h"
#include "resources/meshes/mesh_particle_system.h"
#include "resources/meshes/mesh_step_work.h"
#include "resources/meshes/meta_mesh.h"

namespace zyn::resources {

SkeletonAnimator::SkeletonAnimator(int32_t owner_value) : owner(owner_value)
{
    // The class gives this array no initial value, so its three dimensions are filled here as one
    // flat run of integers.
    int32_t* keys = &m_shared_key[0][0][0];
    std::fill(keys, keys + sizeof m_shared_key / sizeof *keys, kNoCachedKey);
}

SkeletonAnimator::~SkeletonAnimator() { clear_attachments(); }

void SkeletonAnimator::bind_skeleton(const Skeleton& skeleton)
{
    // The skeleton is kept by address, here and in each bone record, so it must outlive its use by
    // this animator.
    m_skeleton = &skeleton;
    m_bones.assign(skeleton.bones.size(), AnimatorBone{});
    m_override_bits = 0;       // no bone is turned
    m_frames_pending = false;  // the rest pose's frames stand
    m_changes_pending = false;
    // The fresh records all hold the default follow rate, so the bound can drop back to it from
    // whatever earlier writers raised it to.
    m_follow_rate_bound = AnimatorBone{}.follow_rate;  // every bone's
    m_rest_origins = true;
    for (size_t i = 0; i < skeleton.bones.size(); ++i) {
        const SkeletonBone& source = skeleton.bones[i];
        AnimatorBone& bone = m_bones[i];
        bone.skeleton_bone = &source;
        bone.parent = source.parent;
        bone.local_frame = source.local_frame;
        bone.model_rest_frame = source.model_frame;
        bone.model_frame = source.model_frame;
        bone.local_rotation = source.local_frame.to_quaternion();
        bone.model_rotation = source.model_frame.to_quaternion();
        // A root has a negative parent and joins no child list.
        if (source.parent >= 0)  // the skeleton's reader put parents first
            m_bones[static_cast<size_t>(source.parent)].children.push_back(static_cast<int32_t>(i));
    }
    // Extra rotations are indexed by bone, so channels that already exist need arrays of the new
    // length. With no channels yet, create_channels sizes them instead.
    for (AnimChannel& channel : m_channels)
        channel.extra_rotations = std::make_unique<core::Quaternion[]>(m_bones.size());
    // The new records carry no attachments, so the old list of occupied bones no longer holds.
    index_attached_bones();
}

void SkeletonAnimator::create_channels()
{
    // Clearing first makes resize build every channel anew; resize alone would keep the values of
    // those already there.
    m_channels.clear();
    m_channels.resize(kAnimatorChannels);
    // At least one entry is allocated, so reset_channel may write entry 0 before a skeleton is
    // bound.
    for (AnimChannel& channel : m_channels)
        channel.extra_rotations = std::make_unique<core::Quaternion[]>(std::max<size_t>(m_bones.size(), 1));
}

void SkeletonAnimator::reset_channel(int32_t c)
{
    if (c < 0 || c >= channel_count())
        return;
    AnimChannel& channel = m_channels[static_cast<size_t>(c)];
    // Weight 0 under target 1 starts a fade-in: with a fade_in_time of 0.2 s and steps of 0.05 s
    // the weight goes 0.25, 0.5, 0.75, 1.
    channel.weight = 0.0f;
    channel.target_weight = 1.0f;
    channel.progress = 0.0f;
    channel.last_step = 0.0f;
    // Clearing the mask drops all extra rotations at once; of the array itself only entry 0 is
    // rewritten below.
    channel.extra_rotation_mask = 0;
    channel.root_offset = core::Vec3{};
    if (channel.extra_rotations)
        channel.extra_rotations[0] = core::Quaternion{};
}

void SkeletonAnimator::update(float dt, const core::Position& frame, const core::Vec3& camera_position, bool run_inline)
{
    if (frozen)
        return;
    if (!run_inline && config::settings::threads.bThreadedSkeletalAnimation) {
        // The job receives nothing but the animator's pointer, so its arguments wait in members.
        // There is room for one pending update: a second submitted before the first has run would
        // overwrite them.
        m_pending_dt = dt;
        m_pending_frame = frame;
        m_pending_camera = camera_position;
        core::task_pool().submit(&SkeletonAnimator::run_pending_update, this);
        return;
    }
    update_inline(dt, frame, camera_position);
}

void SkeletonAnimator::run_pending_update(void* animator)
{
    auto* self = static_cast<SkeletonAnimator*>(animator);
    self->update_inline(self->m_pending_dt, self->m_pending_frame, self->m_pending_camera);
}

void SkeletonAnimator::update_inline(float dt, const core::Position& frame, const core::Vec3& camera_position)
{
    // A queued job enters here without passing update's own test, so the flag is looked at again.
    if (frozen)
        return;
    // The bones' follow weights step inside the evaluation's walk over the
    // bones when one comes: a separate walk first would fetch every bone
    // record only to come back to it.
    float follow_step = 0.0f;
    // A physics driven skeleton leaves its channels and follow weights where they are.
    if (!physics_driven)
        follow_step = advance_channel_weights(dt);
    accumulated_time += dt;
    // The starting value of 100 makes the first update evaluate even with a dt of 0. Written as a
    // negation, the test also turns NaN away.
    if (!(accumulated_time > 0.0f)) {
        // No evaluation follows to step the follow weights during its walk, so they are stepped
        // here to keep pace with the channels.
        if (!physics_driven)
            step_follow_weights(follow_step);
        return;
    }
    evaluated = false;
    // Read before the step: work added while it runs leaves the count past
    // this, and the next frame steps the attachments again.
    const uint64_t work_count = mesh_step_work_added();
    const bool attachments_idle = m_attachments_idle_at == work_count;
    if (!attachments_idle)
        prefetch_attachment_lists(m_attached, m_whole_body);
    // Physics has already written the local frames, which only need composing. The animated path
    // takes the follow step along and leaves its frames to the first reader.
    if (physics_driven)
        compute_world_frames();
    else
        evaluate_pose(&follow_step, false);
    if (!attachments_idle)
        step_attachments(dt, frame, camera_position, work_count);
}

void SkeletonAnimator::step_attachments(float dt, const core::Position& frame, const core::Vec3& camera_position,
                                        uint64_t work_count)
{
    // The attachments' particle systems are placed at their bones' frames.
    compose_model_frames();
    prefetch_attachment_meshes(m_attached);
    bool work_left = false;
    // Bone order as before; a bone without attachments has nothing to step.
    for (const int32_t b : m_attached_bones)
        work_left = update_bone_attachments(m_bones[static_cast<size_t>(b)], dt, frame, camera_position) || work_left;
    for (const auto& meta_mesh : m_whole_body) {
        meta_mesh->update_vertex_anim();
        work_left = work_left || meta_mesh->vertex_anim_running();
    }
    // The count stored is the one read before the step: if it was 7 and the step itself added
    // work, the next update reads 8, finds no match and steps again.
    m_attachments_idle_at = work_left ? kAttachmentsBusy : work_count;
}

void SkeletonAnimator::advance_channels(float dt) { step_follow_weights(advance_channel_weights(dt)); }

// Used when no evaluation will do this on its way; doing both for the same dt would step the
// weights twice.
void SkeletonAnimator::step_follow_weights(float follow_step)
{
    const FollowStep step = follow_step_of(follow_step);
    for (AnimatorBone& bone : m_bones)
        (void)step_follow_weight(bone, step);
}

float SkeletonAnimator::advance_channel_weights(float dt)
{
    float fade = 1.0f;
    for (AnimChannel& channel : m_channels) {
        // Progress is a fraction of the animation: a dt of 0.1 s over a duration of 2 s adds 0.05.
        channel.last_step = dt / channel.duration;
        channel.progress += channel.last_step;
        // Looping progress wraps only above 1: 1.3 becomes 0.3, 3.25 goes through fmod to 0.25,
        // and exactly 1 stays. A channel that does not loop runs on past 1 here.
        if (channel.looping && channel.progress > 1.0f)
            channel.progress = channel.progress < 2.0f ? channel.progress - 1.0f : std::fmod(channel.progress, 1.0f);
        // The last channel heading for more than half weight sets the pace of the follow weights;
        // with none, fade stays 1.
        if (channel.target_weight > 0.5f)
            fade = channel.fade_in_time;
        // Both directions are clamped at the target, so a long frame cannot overshoot and swing
        // back on the next one.
        if (channel.target_weight > channel.weight)
            channel.weight = std::min(channel.weight + dt / channel.fade_in_time, channel.target_weight);
        else if (channel.target_weight < channel.weight)
            channel.weight = std::max(channel.weight - dt / channel.fade_out_time, channel.target_weight);
    }
    // Short fades speed the follow weights up: a fade of 0.1 s gives 1 / 0.6, about 1.67 times dt.
    // From 0.5 s upwards the factor would be 1 or less and is held at 1.
    return std::max(1.0f / (fade + 0.5f), 1.0f) * dt;
}

// The index is not checked. The reference points into the bone record, so later evaluations change
// what it shows and binding a skeleton again invalidates it.
const core::Position& SkeletonAnimator::get_bone_frame(int32_t b)
{
    if (!evaluated) {
        if (physics_driven)
            compute_world_frames();
        else
            evaluate();
    }
    // Only this bone and its parents are composed; the other bones' frames go on waiting.
    compose_chain(b);
    return m_bones[static_cast<size_t>(b)].model_frame;
}

void SkeletonAnimator::pose_bone_by_hand(int32_t b, const core::Position& model_frame)
{
    if (b < 0 || b >= bone_count())
        return;
    (void)get_bone_frame(b);  // evaluated, if it never was
    compose_model_frames();   // the frames this one replaces and those its children had
    compose_changes();        // the bone's change, worked out of the rotation it replaces
    AnimatorBone& bone = m_bones[static_cast<size_t>(b)];
    core::Position local = bone.parent >= 0
                               ? m_bones[static_cast<size_t>(bone.parent)].model_frame.transform_to_local(model_frame)
                               : model_frame;
    // Scale and skew are removed before the quaternion is taken, so that frame and rotation
    // describe the same turn.
    local.orthonormalize();
    bone.local_frame = local;
    bone.local_rotation = local.to_quaternion();
    // From now on start_bone_step stops short of blending this bone and gives it an identity
    // change.
    bone.hand_posed = true;
    // The local origin may now differ from the skeleton's, so a captured chain can no longer take
    // origins from there.
    m_rest_origins = false;
    // Every model frame is composed again, which carries the bones below along.
    compute_world_frames();
}

void SkeletonAnimator::set_bone_override(int32_t b, const core::Position& turn)
{
    if (b < 0 || b >= bone_count())
        return;
    AnimatorBone& bone = m_bones[static_cast<size_t>(b)];
    // The same turn again (most frames) changes nothing the pending composition reads.
    if (bone.override_on && std::memcmp(&bone.override_rotation, &turn, sizeof turn) == 0)
        return;
    // Waiting frames belong to the last evaluation and must be composed with the old turn before
    // it is replaced.
    compose_model_frames();
    bone.override_rotation = turn;
    bone.override_on = true;
    note_possible_override(b);
}

// The index is not checked here; clear_bone_override has done so before it calls.
void SkeletonAnimator::drop_bone_override(int32_t b)
{
    compose_model_frames();
    m_bones[static_cast<size_t>(b)].override_on = false;
    forget_possible_override(b);
}

void SkeletonAnimator::freeze_pose()
{
    if (frozen)
        return;
    if (physics_driven)
        compute_world_frames();
    else
        evaluate();
    // Updates of a frozen animator return at once, so the whole-body meshes are skinned to the
    // final pose now.
    for (const auto& meta_mesh : m_whole_body)
        skin_meta_mesh(*meta_mesh);
    frozen = true;
}

// Attachments.

void SkeletonAnimator::add_whole_body_mesh(std::unique_ptr<MetaMesh> meta_mesh)
{
    if (!meta_mesh)
        return;
    m_whole_body.push_back(std::move(meta_mesh));
    // The bone lists are unchanged and need no new index, but without this mark an idle animator
    // would not step the new mesh's vertex animation.
    m_attachments_idle_at = kAttachmentsBusy;
}

void SkeletonAnimator::attach_to_bone(int32_t b, std::unique_ptr<MetaMesh> meta_mesh)
{
    if (!meta_mesh || b < 0 || b >= bone_count())
        return;  // dropped: no bone to carry it
    // The plain pointer is taken before the move below, which leaves meta_mesh null.
    m_bones[static_cast<size_t>(b)].attachments.push_back(meta_mesh.get());
    m_attached.push_back(std::move(meta_mesh));
    index_attached_bones();
}

void SkeletonAnimator::attach_to_bone_at(int32_t b, std::unique_ptr<MetaMesh> meta_mesh, const core::Position& frame)
{
    if (meta_mesh)
        meta_mesh->local_frame = frame;
    attach_to_bone(b, std::move(meta_mesh));
}

// A mesh that is not attached comes back null and nothing happens. With b out of range the mesh
// has already been detached and is destroyed.
void SkeletonAnimator::reattach_to_bone_at(int32_t b, MetaMesh* meta_mesh, const core::Position& frame)
{
    attach_to_bone_at(b, detach_from_bones(meta_mesh), frame);
}

std::unique_ptr<MetaMesh> SkeletonAnimator::detach_from_bones(MetaMesh* meta_mesh)
{
    const auto owned = [meta_mesh](const std::unique_ptr<MetaMesh>& m) { return m.get() == meta_mesh; };
    const auto whole = std::find_if(m_whole_body.begin(), m_whole_body.end(), owned);
    if (whole != m_whole_body.end()) {
        // Ownership moves out before the erase, which would otherwise destroy the mesh.
        std::unique_ptr<MetaMesh> result = std::move(*whole);
        m_whole_body.erase(whole);
        return result;
    }
    for (AnimatorBone& bone : m_bones) {
        const auto found = std::find(bone.attachments.begin(), bone.attachments.end(), meta_mesh);
        if (found == bone.attachments.end())
            continue;
        bone.attachments.erase(found);
        const auto held = std::find_if(m_attached.begin(), m_attached.end(), owned);
        // Found without a test for the end: every pointer in a bone's list has its owner in
        // m_attached.
        std::unique_ptr<MetaMesh> result = std::move(*held);
        m_attached.erase(held);
        index_attached_bones();
        return result;
    }
    return nullptr;
}

bool SkeletonAnimator::is_attached_to_bone(int32_t b, const MetaMesh* meta_mesh) const
{
    if (b < 0 || b >= bone_count())
        return false;
    const std::vector<MetaMesh*>& list = m_bones[static_cast<size_t>(b)].attachments;
    return std::find(list.begin(), list.end(), meta_mesh) != list.end();
}

// The caller's array needs room for kMaxListedAttachments pointers. The rest is left out silently:
// with 30 whole-body meshes and 5 on bones, only 2 of the 5 are listed.
void SkeletonAnimator::collect_attachments(MetaMesh** out, int32_t& count) const
{
    count = 0;
    for (const auto& meta_mesh : m_whole_body) {
        if (count == kMaxListedAttachments)
            return;
        out[count++] = meta_mesh.get();
    }
    for (const AnimatorBone& bone : m_bones) {
        for (MetaMesh* meta_mesh : bone.attachments) {
            if (count == kMaxListedAttachments)
                return;
            out[count++] = meta_mesh;
        }
    }
}

void SkeletonAnimator::clear_attachments()
{
    // Each mesh is cleared while all of them still exist; the owning lists are emptied afterwards.
    for (const auto& meta_mesh : m_whole_body)
        meta_mesh->clear();
    for (const auto& meta_mesh : m_attached)
        meta_mesh->clear();
    m_whole_body.clear();
    m_attached.clear();
    // These pointers do not own their meshes and would dangle now that the owners are gone.
    for (AnimatorBone& bone : m_bones)
        bone.attachments.clear();
    index_attached_bones();
}

void SkeletonAnimator::index_attached_bones()
{
    // Any change to the lists may bring new work, so the next update must step the attachments.
    m_attachments_idle_at = kAttachmentsBusy;
    m_attached_bones.clear();
    for (int32_t b = 0; b < bone_count(); ++b) {
        if (!m_bones[static_cast<size_t>(b)].attachments.empty())
            m_attached_bones.push_back(b);
    }
}

// The colour is passed on and not remembered, so a mesh attached later keeps its own.
void SkeletonAnimator::set_color(uint32_t argb)
{
    for (const auto& meta_mesh : m_whole_body)
        meta_mesh->set_color(argb);
    for (const AnimatorBone& bone : m_bones)
        set_meta_mesh_list_color(bone.attachments, argb);
}

void SkeletonAnimator::set_alpha(uint32_t alpha)
{
    for (const auto& meta_mesh : m_whole_body)
        meta_mesh->set_alpha(alpha);
    for (const AnimatorBone& bone : m_bones)
        set_meta_mesh_list_alpha(bone.attachments, alpha);
}

MetaMesh* SkeletonAnimator::first_attachment(int32_t b) const
{
    if (b < 0 || b >= bone_count() || m_bones[static_cast<size_t>(b)].attachments.empty())
        return nullptr;
    return m_bones[static_cast<size_t>(b)].attachments.front();
}

// On a bone without attachments the system finds no mesh to join and is destroyed on return.
void SkeletonAnimator::add_bone_particle_system(int32_t b, std::unique_ptr<MeshParticleSystem> system)
{
    if (MetaMesh* meta_mesh = first_attachment(b))
        attach_particle_system_to_first_mesh(meta_mesh->lod_lists[0], std::move(system));
}

void SkeletonAnimator::set_bone_light(int32_t b, std::unique_ptr<MeshLight> light)
{
    if (MetaMesh* meta_mesh = first_attachment(b))
        set_light_of_first_mesh(meta_mesh->lod_lists[0], std::move(light));
}

MeshParticleSystem* SkeletonAnimator::find_bone_particle_system(int32_t b, int32_t kind_id) const
{
    if (b < 0 || b >= bone_count())
        return nullptr;
    // The index counts within the particle systems of the first mesh of level 0 of the bone's
    // first attachment, the same place add_bone_particle_system puts them.
    const int32_t index = m_bones[static_cast<size_t>(b)].find_particle_system(kind_id);
    if (index < 0)
        return nullptr;
    return first_attachment(b)->lod_lists[0].front()->particle_systems[static_cast<size_t>(index)].get();
}

void SkeletonAnimator::load_pending_textures()
{
    for (const auto& meta_mesh : m_whole_body) {
        // Only the level in use is loaded; a current_lod outside the list range selects no level
        // and the mesh is passed over.
        if (meta_mesh->current_lod >= 0 && meta_mesh->current_lod < kMetaMeshLevels)
            load_pending_textures_of_meshes(meta_mesh->lod_lists[static_cast<size_t>(meta_mesh->current_lod)]);
    }
    for (const AnimatorBone& bone : m_bones)
        bone.load_pending_textures();
}

}  // namespace zyn::resources
