// Flora render data: bushes (and trees without levels of detail) merged
// into batch meshes per render chunk and material; trees and rocks with
// levels of detail as flora entities of their own, whose coarsest level also
// goes into billboard batches that stand in for all flora in views that do
// not fade it.

#include <algorithm>
#include <memory>
#include <vector>

#include "core/math/position.h"
#include "resources/effects/shader.h"
#include "resources/materials/material.h"
#include "resources/meshes/mesh.h"
#include "resources/meshes/meta_mesh.h"
#include "resources/resource_manager.h"
#include "scene/entities/entity.h"
#include "scene/scene.h"
#include "scene/terrain/terrain_generator.h"
#include "scene/terrain/terrain_scene_target.h"
#include "script/records/flora_kind.h"

namespace zyn::scene {

namespace {

// A batch takes meshes until it holds this many vertices.
constexpr int32_t kBatchVertexLimit = 32001;
constexpr uint32_t kNoTint = 0xFFFFFFFF;
constexpr uint32_t kFloraEntityVisibility = 0x1FFFF;
constexpr int32_t kBillboardRenderOrder = 10;
constexpr float kBillboardReach = 10000.0f;
constexpr uint32_t kLeafBillboardFlags = 0x4002004;
constexpr uint32_t kBarkBillboardFlags = 0x4002000;
// Real chunks are numbered from 0, so -1 cannot clash with one. Test for it before using a batch's
// chunk as an index into chunk_entities.
constexpr int32_t kBillboardChunk = -1;

int32_t vertex_count(const resources::Mesh& mesh) { return static_cast<int32_t>(mesh.get_vertices().size()); }

// The loaded shader's name goes first; the material's own shader_name serves while no shader is
// attached.
core::EngineString shader_name_of(const resources::Material& material)
{
    return material.shader ? material.shader->name : material.shader_name;
}

// Appends the mesh under the frame; false, changing nothing, when the batch
// cannot take its vertices.
bool append_to_batch(resources::Mesh& batch, const resources::Mesh& mesh, const core::Position& frame, bool projected,
                     uint32_t tint)
{
    // The sum must stay below the limit, so even an empty batch refuses a mesh that reaches it
    // alone.
    if (vertex_count(batch) + vertex_count(mesh) >= resources::kMaxMergedMeshVertices)
        return false;
    if (projected) {
        batch.append_projected(mesh, frame, tint);
        return true;
    }
    return batch.append_mesh(mesh, frame, -1, tint, false);
}

}  // namespace

// Puts the scale into the axes of a copy and leaves the origin alone, so geometry appended under
// this frame comes out scaled without a separate factor.
core::Position scaled_flora_frame(const FloraInstance& instance)
{
    core::Position frame = instance.frame;
    frame.s = frame.s * instance.scale.x;
    frame.f = frame.f * instance.scale.y;
    frame.u = frame.u * instance.scale.z;
    return frame;
}

const script::FloraVariation* flora_instance_variation(FloraInstance& instance)
{
    const std::vector<script::FloraKind>& kinds = script::flora_kinds();
    if (instance.kind < 0 || instance.kind >= static_cast<int32_t>(kinds.size()))
        return nullptr;
    const script::FloraKind& kind = kinds[static_cast<size_t>(instance.kind)];
    // Trusts neither number alone: the smaller of the stated count and the stored variations keeps
    // the index inside the vector.
    const int32_t count = std::min(kind.variation_count, static_cast<int32_t>(kind.variations.size()));
    if (count <= 0)
        return nullptr;
    // The second modulo handles negative numbers: with 3 variations, 7 becomes 1, and -1 becomes
    // -1 + 3 = 2. The result is written back, which is why the instance is not const.
    instance.variation = (instance.variation % count + count) % count;
    return kind.variations[static_cast<size_t>(instance.variation)].get();
}

// The terrain's chunk entity carries the chunk's flora batches too; where
// the terrain made none, the flora gets an entity of its own.
Entity* TerrainGenerator::flora_chunk_entity(int32_t chunk)
{
    // A reference to the slot, so whichever entity is found or made below is remembered for the
    // next call. chunk must be a real chunk number, not the billboard marker.
    Entity*& entity = flora_meshes.chunk_entities[static_cast<size_t>(chunk)];
    if (!entity)
        entity = chunk_entity(chunk / kMaxTerrainChunks, chunk % kMaxTerrainChunks);
    // Only entities made here go into own_entities. Those of the terrain stay out, because
    // remove_flora_render_data removes every listed entity from the scene.
    if (!entity) {
        entity = m_scene->scene().add_entity();
        flora_meshes.own_entities.push_back(entity);
    }
    return entity;
}

// What an earlier build of this generation put into the scene leaves it,
// so building again adds nothing twice. Entities the scene no longer has
// are left alone.
void TerrainGenerator::remove_flora_render_data()
{
    if (!m_scene)
        return;
    Scene& scene = m_scene->scene();
    const auto in_scene = [&scene](const Entity* entity) { return entity && scene.find_entity(entity->id) == entity; };
    // Batch meshes are taken out one by one, since a chunk entity may belong to the terrain and
    // carry its ground meshes too.
    for (const FloraBatch& batch : flora_meshes.batches) {
        Entity* entity = batch.chunk == kBillboardChunk ? flora_meshes.billboard_entity
                                                        : flora_meshes.chunk_entities[static_cast<size_t>(batch.chunk)];
        if (!in_scene(entity))
            continue;
        // The entity owns the mesh, so erasing it destroys it and leaves batch.mesh dangling until
        // the batch list is cleared below.
        std::erase_if(entity->meshes,
                      [&batch](const std::unique_ptr<resources::Mesh>& mesh) { return mesh.get() == batch.mesh; });
        entity->update_bounds();
    }
    // The billboard entity may be null when no billboards were made; in_scene turns null away in
    // the loop below.
    std::vector<Entity*> removed = flora_meshes.own_entities;
    removed.push_back(flora_meshes.billboard_entity);
    for (const GrassCell& cell : grass_cells.cells)
        removed.push_back(cell.entity);
    for (Entity* entity : removed) {
        if (in_scene(entity))
            scene.remove_entity(entity->id);
    }
    // The bodies stay in the scene when the render data goes. Without this flag carried over, the
    // next build_flora_bodies would add a second set.
    const bool bodies_built = flora_meshes.bodies_built;
    flora_meshes = FloraMeshBuild{};
    flora_meshes.bodies_built = bodies_built;
    grass_cells = GrassGrid{};
}

// The frame that takes a flora mesh's vertices to scene positions. Chunk batches give their
// entity's frame; billboard batches and grass cells hold scene positions already and get the
// identity, as does any mesh not in the batch list.
core::Position TerrainGenerator::flora_mesh_frame(const resources::Mesh* mesh) const
{
    for (const FloraBatch& batch : flora_meshes.batches) {
        if (batch.mesh == mesh && batch.chunk != kBillboardChunk) {
            if (const Entity* entity = flora_meshes.chunk_entities[static_cast<size_t>(batch.chunk)])
                return entity->frame;
        }
    }
    core::Position identity;
    identity.set_identity();
    return identity;
}

// Sends each instance one of two ways: into the batch of its chunk, or, for trees and rocks with
// several levels of detail, to an entity of its own plus the billboards. Bounds are settled at the
// end, when this list's appends are done. Batches are kept between calls, so the next list goes on
// filling them.
void TerrainGenerator::build_flora_meshes(FloraList& list)
{
    if (!m_scene)
        return;
    Scene& scene = m_scene->scene();
    for (FloraInstance& instance : list.instances) {
        // Drops the ranges of an earlier build, whose meshes may be gone. Instances skipped below
        // then have none for the baking to follow.
        instance.batch_count = 0;
        const script::FloraVariation* variation = flora_instance_variation(instance);
        if (!variation || !variation->mesh || variation->mesh->lod_count <= 0)
            continue;
        const script::FloraKind& kind = script::flora_kinds()[static_cast<size_t>(instance.kind)];
        const resources::MetaMesh& meta = *variation->mesh;
        const core::Position frame = scaled_flora_frame(instance);
        const bool grass = (kind.flags & kFloraGrass) != 0;
        const bool tree_or_rock = (kind.flags & (kFloraTree | kFloraOnPlane)) != 0;
        // A rock with one level is merged like a bush, because there is no coarser level to stand
        // in for it; with three levels it gets an entity.
        if (grass || !tree_or_rock || meta.lod_count < 2) {
            add_flora_batch_meshes(instance, meta, (kind.flags & kFloraProjected) != 0, frame);
            continue;
        }
        if (!instance.from_site) {
            Entity* entity = scene.add_flora_entity();
            flora_meshes.own_entities.push_back(entity);
            // A copy, so that the mask set next does not reach the variation's mesh, which other
            // instances share.
            std::unique_ptr<resources::MetaMesh> copy = meta.create_copy();
            copy->set_visibility_mask(kFloraEntityVisibility);
            entity->add_meta_mesh(std::move(copy));
            // Here the scale is handed over beside the plain frame, whereas batches have it worked
            // into their vertices.
            entity->set_frame_scaled(instance.frame, instance.scale);
        }
        // Outside the condition above, so flora of the site gets billboards as well.
        add_billboard_meshes(meta, frame);
    }

    for (const FloraBatch& batch : flora_meshes.batches) {
        batch.mesh->compute_bounds();
        if (batch.chunk == kBillboardChunk) {
            batch.mesh->render_order_base = kBillboardRenderOrder;
            // The sort key depends on the render order just changed, so it has to be worked out
            // again.
            batch.mesh->sort_key_valid = false;
        }
    }
    for (Entity* entity : flora_meshes.chunk_entities) {
        if (entity)
            entity->update_bounds();
    }
    // This entity holds the billboards of the whole terrain, so it gets fixed bounds around the
    // origin instead of ones taken from its meshes.
    if (Entity* billboards = flora_meshes.billboard_entity) {
        billboards->bounds.center = {0.0f, 0.0f, 0.0f, 0.0f};
        billboards->bounds.radius = kBillboardReach;
        billboards->set_cube_bounds(kBillboardReach);
    }
}

// The first level's meshes into the chunk's batch of each one's material.
void TerrainGenerator::add_flora_batch_meshes(FloraInstance& instance, const resources::MetaMesh& meta, bool projected,
                                              const core::Position& frame)
{
    // With a chunk_size of 32, cell 70 is in column 2, or in column 1 if there are only two. The
    // inner max keeps the upper bound at 0 or more when no chunks are counted.
    const int32_t column = std::clamp(instance.cell_x / chunk_size, 0, std::max(chunks_x, 1) - 1);
    const int32_t row = std::clamp(instance.cell_y / chunk_size, 0, std::max(chunks_y, 1) - 1);
    const int32_t chunk = column * kMaxTerrainChunks + row;
    // The batches hold their geometry in the chunk entity's frame.
    const core::Position local = flora_chunk_entity(chunk)->frame.transform_to_local(frame);
    for (const resources::Mesh* mesh : meta.lod_lists[0]) {
        resources::Mesh* batch = nullptr;
        // Searched from the end, so the newest batch of this chunk and material is found. Older
        // ones are not tried again, having been full or having refused a mesh.
        for (auto it = flora_meshes.batches.rbegin(); it != flora_meshes.batches.rend(); ++it) {
            if (it->chunk == chunk && it->mesh->material == mesh->material) {
                batch = it->mesh;
                break;
            }
        }
        // A batch with 32000 vertices may still take a mesh and go past the limit; at 32001 it is
        // closed.
        if (batch && vertex_count(*batch) >= kBatchVertexLimit)
            batch = nullptr;
        // Read before the append, because it becomes the start of the instance's range.
        int32_t begin = batch ? vertex_count(*batch) : 0;
        // A refused append leaves the batch as it was, so the mesh can go into a fresh batch
        // without being drawn twice.
        if (!batch || !append_to_batch(*batch, *mesh, local, projected, kNoTint)) {
            auto fresh = std::make_unique<resources::Mesh>();
            fresh->name = mesh->material ? mesh->material->name : mesh->material_name;
            fresh->material_name = fresh->name;
            fresh->set_material(mesh->material);
            batch = fresh.get();
            begin = 0;
            flora_meshes.batches.push_back({batch, chunk});
            flora_chunk_entity(chunk)->add_mesh(std::move(fresh));
            if (!append_to_batch(*batch, *mesh, local, projected, kNoTint))
                continue;  // a mesh too large for any batch, warned about by the append
        }
        // Only the first four parts get a range. Further parts are still drawn, but
        // bake_instance_lighting does not reach them.
        if (instance.batch_count < static_cast<int32_t>(instance.batches.size()))
            instance.batches[static_cast<size_t>(instance.batch_count++)] = {batch, begin, vertex_count(*batch)};
    }
}

// The coarsest level's meshes into the billboard batch named after each one's material.
void TerrainGenerator::add_billboard_meshes(const resources::MetaMesh& meta, const core::Position& frame)
{
    // The frame is used as it is, not made relative to a chunk, since one entity serves the whole
    // terrain. lod_count must be at least 1 here; the caller sends only meshes with two or more
    // levels.
    for (const resources::Mesh* mesh : meta.lod_lists[static_cast<size_t>(meta.lod_count - 1)]) {
        const resources::Material* source = mesh->material;
        const core::EngineString name =
            core::EngineString("nt_low_material").concat(source ? source->name : mesh->material_name);
        resources::Mesh* batch = nullptr;
        // There is no break, so the last match wins: the newest batch with room.
        for (const FloraBatch& b : flora_meshes.batches) {
            if (b.chunk == kBillboardChunk && b.mesh->name == name && vertex_count(*b.mesh) < kBatchVertexLimit)
                batch = b.mesh;
        }
        if (!batch || !append_to_batch(*batch, *mesh, frame, false, kNoTint)) {
            // Leaves and bark need different shaders and flags, and the source material's shader
            // tells which this is. Without a source material the mesh is treated as bark.
            const bool leaves = source && shader_name_of(*source) == core::EngineString("flora_shader");
            resources::Material* material = resources::resource_manager().get_dynamic_material(
                name, core::EngineString(leaves ? "tree_billboards_flora" : "tree_billboards_bark"),
                leaves ? kLeafBillboardFlags : kBarkBillboardFlags);
            if (source && material->name == name) {  // not the default standing in for a refused name
                material->texture_names = source->texture_names;
                material->textures = source->textures;
                material->specular_colour = source->specular_colour;
                material->power = source->power;
            }
            auto fresh = std::make_unique<resources::Mesh>();
            // Batches are looked up by this name, not by the material's, so they are found again
            // even when a default material was handed out.
            fresh->name = name;
            fresh->material_name = material->name;
            fresh->set_material(material);
            batch = fresh.get();
            flora_meshes.batches.push_back({batch, kBillboardChunk});
            // Made with the first billboard, so a terrain without any gets no such entity and the
            // scene's substitute is left untouched.
            if (!flora_meshes.billboard_entity) {
                flora_meshes.billboard_entity = m_scene->scene().add_entity();
                m_scene->scene().flora_substitute = flora_meshes.billboard_entity;
            }
            flora_meshes.billboard_entity->add_mesh(std::move(fresh));
            (void)append_to_batch(*batch, *mesh, frame, false, kNoTint);
        }
    }
}

}  // namespace zyn::scene
