#pragma once
// What hangs on the bones of a skeleton animator: the meta meshes each bone
// carries are drawn at the bone's frame, step their particle systems and
// vertex animations with it, and take colour and alpha changes as lists.

#include <cstdint>
#include <memory>
#include <vector>

namespace zyn::core {
struct Position;
struct Vec3;
}  // namespace zyn::core

namespace zyn::resources {

class MetaMesh;
class RenderView;
struct AnimatorBone;

// Chooses each attachment's level and queues it at entity frame ∘ bone model
// frame ∘ its own frame, when its mask shares a bit with the view's.
void submit_bone_attachments(AnimatorBone& bone, float projected_size, RenderView& view,
                             const core::Position& entity_frame);
// Steps the particle systems of every attachment's level-0 meshes at the
// bone's world frame, then the attachment's vertex animation. False when
// none had particle systems and no animation runs on: the next step would
// do nothing until one is added (mesh_step_work_added).
bool update_bone_attachments(AnimatorBone& bone, float dt, const core::Position& entity_frame,
                             const core::Vec3& camera_position);

// Ask the memory, without waiting, for what update_bone_attachments and the
// whole-body vertex animation read: first each attachment's animation state
// and level-0 list, later (once those lists are in) their meshes' particle
// systems. The attachments live apart from the animator, and one stall
// after another for each of them cost more than the step itself; asked for
// while the pose is evaluated, they are there when the step comes.
// `attached` holds every bone's attachments, `whole_body` the whole-body meshes.
void prefetch_attachment_lists(const std::vector<std::unique_ptr<MetaMesh>>& attached,
                               const std::vector<std::unique_ptr<MetaMesh>>& whole_body);
void prefetch_attachment_meshes(const std::vector<std::unique_ptr<MetaMesh>>& attached);

// Every level list of every meta mesh of a list.
void set_meta_mesh_list_color(const std::vector<MetaMesh*>& list, uint32_t argb);
void set_meta_mesh_list_alpha(const std::vector<MetaMesh*>& list, uint32_t alpha);
void remove_meta_mesh_list_particle_systems(const std::vector<MetaMesh*>& list, int32_t kind_id);

}  // namespace zyn::resources
