#include "resources/meshes/mesh.h"

#include <algorithm>
#include <atomic>
#include <cfloat>

#include "resources/materials/material.h"
#include "resources/meshes/mesh_particle_system.h"
#include "resources/meshes/mesh_step_work.h"
#include "resources/effects/shader.h"
#include "resources/materials/texture.h"
#include "resources/resource_manager.h"

namespace zyn::resources {

namespace {

// Material flag word bits the sort key reads.
constexpr uint32_t kMaterialUnsorted = 0x10000;  // always drawn first, key 0
constexpr uint32_t kMaterialBlendBits = 0x700;

// Everything of the geometry a copy shares until its first change, but the faces.
void copy_geometry(const Mesh& from, Mesh& to)
{
    to.vertices = from.vertices;
    to.skinning = from.skinning;
    to.positions = from.positions;
    to.skin_records = from.skin_records;
    to.anim_keys = from.anim_keys;
}

}  // namespace

core::Matrix4 identity_matrix()
{
    core::Matrix4 matrix;
    for (int i = 0; i < 4; ++i)
        matrix.m[i][i] = 1.0f;
    return matrix;
}

Mesh::Mesh() : second_matrix(identity_matrix()) {}

// The vectors, the attached particle systems, the light and the bone
// matrices go with their owners; the material only loses a user.
Mesh::~Mesh() { set_material(nullptr); }

void Mesh::copy_shared_fields_to(Mesh& copy, bool light_copy) const
{
    copy.base = base ? base : const_cast<Mesh*>(this);
    copy.owns_faces = copy.owns_geometry = false;
    // A copy that has changed (a morphed head, hair in its helmet shape) no
    // longer shows its base: a copy of it takes what it holds now. Sharing
    // with it instead would tie the new copy's life to this one's.
    if (base && owns_geometry) {
        copy_geometry(*this, copy);
        copy.owns_geometry = true;
    }
    if (base && owns_faces) {
        copy.faces = faces;
        copy.owns_faces = true;
    }
    copy.set_material(material);
    copy.material_name = material_name;
    copy.flags = flags;
    copy.color = color;
    copy.color2 = color2;
    copy.name = name;
    copy.bone_count = bone_count;
    copy.bone_mask_low = bone_mask_low;
    copy.bone_mask_high = bone_mask_high;
    if (light_copy)
        return;
    copy.bounds = bounds;
    copy.time_value = time_value;
    copy.flow_value = flow_value;
    copy.render_class = render_class;
    copy.skinned_on_cpu = skinned_on_cpu;
    copy.set_visibility_mask(m_visibility_mask);
    copy.local_frame = local_frame;
}

namespace {

// Counted only when a value really changes: a meta mesh that sets the mask
// its meshes already carry then finds the count where it left it.
std::atomic<uint64_t>& visibility_change_count()
{
    static std::atomic<uint64_t> count{0};
    return count;
}

}  // namespace

uint64_t mesh_visibility_changes() { return visibility_change_count().load(std::memory_order_relaxed); }

void Mesh::set_visibility_mask(uint32_t mask)
{
    if (mask == m_visibility_mask)
        return;
    m_visibility_mask = mask;
    visibility_change_count().fetch_add(1, std::memory_order_relaxed);
}

std::unique_ptr<Mesh> Mesh::create_copy() const
{
    auto copy = std::make_unique<Mesh>();
    copy_shared_fields_to(*copy, false);
    return copy;
}

std::unique_ptr<Mesh> Mesh::create_light_copy() const
{
    auto copy = std::make_unique<Mesh>();
    copy_shared_fields_to(*copy, true);
    return copy;
}

void Mesh::unshare_geometry()
{
    if (owns_geometry)
        return;
    if (base)
        copy_geometry(base->geometry_owner(), *this);
    owns_geometry = true;
    sort_key_valid = false;  // the key's last bit counts owners
}

void Mesh::unshare_faces()
{
    if (owns_faces)
        return;
    if (base)
        faces = base->face_owner().faces;
    owns_faces = true;
    sort_key_valid = false;
}

void Mesh::clear_geometry()
{
    // A copy that shared its base's geometry keeps none of it: whatever it
    // is built with next is its own, not added after the base's.
    owns_geometry = true;
    owns_faces = true;
    sort_key_valid = false;
    vertices.clear();
    skinning.clear();
    positions.clear();
    skin_records.clear();
    faces.clear();
    mark_vertices_dirty();
    mark_faces_dirty();
}

bool Mesh::has_vertex_animation() const { return (base ? base->anim_keys.count : anim_keys.count) > 0; }

void Mesh::set_material(Material* new_material)
{
    if (new_material == material)
        return;
    const Material* old = material;
    if (old)
        --material->user_count;
    material = new_material;
    if (material)
        ++material->user_count;
    sort_key_valid = false;
    if (old && material && old->shader && material->shader &&
        old->shader->vertex_kind() != material->shader->vertex_kind()) {
        vertex_slot.kind = material->shader->vertex_kind();
        mark_vertices_dirty();
    }
}

int32_t Mesh::get_vertex_kind() const { return material && material->shader ? material->shader->vertex_kind() : 0; }

void Mesh::compute_bounds()
{
    const std::vector<MeshPosition>& points = geometry_owner().positions;
    core::Vec3 low, high;
    if (!points.empty()) {
        low = core::Vec3{FLT_MAX, FLT_MAX, FLT_MAX};
        high = core::Vec3{-FLT_MAX, -FLT_MAX, -FLT_MAX};
        for (const MeshPosition& position : points) {
            const core::Vec3& p = position.rest;
            low = core::Vec3{std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
            high = core::Vec3{std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
        }
    }
    bounds.min = low.to_vec4();
    bounds.max = high.to_vec4();
    if (bounds.min.x <= bounds.max.x) {
        bounds.center = (bounds.min + bounds.max) * 0.5f;
        bounds.radius = (high - bounds.center.to_vec3()).length();
    }
}

void Mesh::get_bounding_box(core::Vec3& min, core::Vec3& max) const
{
    min = core::Vec3{FLT_MAX, FLT_MAX, FLT_MAX};
    max = core::Vec3{-FLT_MAX, -FLT_MAX, -FLT_MAX};
    for (const MeshPosition& position : geometry_owner().positions) {
        const core::Vec3& p = position.rest;
        min = core::Vec3{std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
        max = core::Vec3{std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
    }
}

// Batches sort by this key: render order, then buffers and layouts (fewer
// stream changes), then shader and material (fewer state changes); the last
// bit keeps meshes with data of their own apart from shared ones.
uint32_t Mesh::compute_sort_key()
{
    if (sort_key_valid)
        return sort_key;
    sort_key_valid = true;
    const uint32_t material_flags = material ? material->flags : 0;
    if (material_flags & kMaterialUnsorted) {
        sort_key = 0;
        return sort_key;
    }
    const VertexSlot& vertices_at = geometry_owner().vertex_slot;
    const IndexSlot& faces_at = face_owner().index_slot;
    const uint32_t blend = material_flags & kMaterialBlendBits;
    const bool blended = blend != 0 && (blend != kMaterialBlendBits || (color >> 24) < 0xFF);
    const int32_t order = static_cast<int32_t>(((material_flags >> 24) - 8) & 15) + (blended ? 4 : 0);
    // A buffer index of -1 (not yet placed) gives the remainder -1; only its
    // two bits enter the key, so it cannot spill into the fields above.
    const uint32_t buffer_bits = static_cast<uint32_t>(vertices_at.buffer_index % 4) & 3u;
    const uint32_t shader_sort = material && material->shader ? static_cast<uint32_t>(material->shader->sort_id) : 0;
    const uint32_t material_sort = material ? static_cast<uint32_t>(material->sort_id) : 0;
    sort_key = static_cast<uint32_t>(render_order_base + 4 * order) << 23 |
               (static_cast<uint32_t>(faces_at.dynamic) & 1u) << 22 |
               (static_cast<uint32_t>(vertices_at.kind) & 7u) << 19 | buffer_bits << 17 | (shader_sort & 0x7Fu) << 10 |
               (material_sort & 0x1FFu) << 1 | ((owns_faces || owns_geometry || skinned_on_cpu) ? 1u : 0u);
    return sort_key;
}

int32_t Mesh::load_pending_textures()
{
    ResourceManager& manager = resource_manager();
    if (!manager.ondemand_enabled || !material)
        return 0;
    int32_t requests = 0;
    for (Texture* texture : material->textures) {
        if (texture && (texture->flags & kTextureOnDemand) && texture->ondemand_state == 0) {
            texture->request_full_load();
            ++requests;
        }
    }
    return requests;
}

void Mesh::attach_particle_system(std::unique_ptr<MeshParticleSystem> system)
{
    if (!system)
        return;
    particle_systems.push_back(std::move(system));
    count_mesh_step_work_added();
}

void Mesh::remove_particle_systems(int32_t id)
{
    std::erase_if(particle_systems, [id](const std::unique_ptr<MeshParticleSystem>& system) {
        return id == -1 || system->kind_id() == id;
    });
}

void Mesh::update_particle_systems(float time, const core::Position& frame, const core::Vec3& camera)
{
    if (particle_systems.empty())
        return;
    const core::Position placed = frame.transform_to_global(local_frame);
    for (const std::unique_ptr<MeshParticleSystem>& system : particle_systems)
        system->update(time, placed, camera);
}

void Mesh::set_light(std::unique_ptr<MeshLight> record) { light = std::move(record); }

}  // namespace zyn::resources
