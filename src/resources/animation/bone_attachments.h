#pragma once
// What hangs on the bones of a skeleton animator: the meta meshes each bone
// carries are drawn at the bone's frame, step their particle systems and
// vertex animations with it, and take colour and alpha changes as lists.

#include <cstdint>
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
void submit_bone_attachments(AnimatorBone& bone, float projected_size, RenderView& view, const core::Position& entity_frame);
// Steps the particle systems of every attachment's level-0 meshes at the
// bone's world frame, then the attachment's vertex animation.
void update_bone_attachments(AnimatorBone& bone, float dt, const core::Position& entity_frame, const core::Vec3& camera_position);

// Every level list of every meta mesh of a list.
void set_meta_mesh_list_color(const std::vector<MetaMesh*>& list, uint32_t argb);
void set_meta_mesh_list_alpha(const std::vector<MetaMesh*>& list, uint32_t alpha);
void remove_meta_mesh_list_particle_systems(const std::vector<MetaMesh*>& list, int32_t kind_id);

}  // namespace zyn::resources
