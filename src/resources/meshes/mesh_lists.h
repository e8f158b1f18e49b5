#pragma once
// Lists of meshes as entities and meta-mesh levels hold them: drawn, asked
// for their textures, recoloured and extended together. The list's owner
// owns the meshes it appended (those that are not resource meshes).

#include <cstdint>
#include <memory>
#include <vector>

namespace zyn::core {
struct Position;
}

namespace zyn::resources {

class Material;
class Mesh;
class MeshParticleSystem;
class RenderView;
struct MeshLight;

void submit_meshes_to_view(const std::vector<Mesh*>& list, RenderView& view, const core::Position& frame);
// On-demand textures: the full loads asked for; 0 when the feature is off.
int32_t load_pending_textures_of_meshes(const std::vector<Mesh*>& list);
void set_mesh_list_material(const std::vector<Mesh*>& list, Material* material);
void set_mesh_list_color(const std::vector<Mesh*>& list, uint32_t argb);
void set_mesh_list_alpha(const std::vector<Mesh*>& list, uint32_t alpha);
// On the first mesh; nothing (the system dropped) for an empty list.
void attach_particle_system_to_first_mesh(const std::vector<Mesh*>& list, std::unique_ptr<MeshParticleSystem> system);
void set_light_of_first_mesh(const std::vector<Mesh*>& list, std::unique_ptr<MeshLight> light);
// For each source mesh in order: mode -1 appends a copy; any other mode a
// new mesh of the source's material and local frame into which the source
// is merged at frame with mode as its bone (Mesh::append_mesh).
void append_meshes_to_list(std::vector<Mesh*>& target, const std::vector<Mesh*>& source, int32_t mode,
                           const core::Position& frame);

}  // namespace zyn::resources
