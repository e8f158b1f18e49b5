// Grass: far too many instances to build up front, so the grass list is
// sorted into 20-metre cells, each with an entity holding one mesh that is
// filled the first time the camera comes near, and shown only while it is.

#include <algorithm>
#include <cmath>
#include <memory>

#include "config/campaign_settings.h"
#include "core/log/log.h"
#include "core/math/numeric_helpers.h"
#include "core/random/random_draws.h"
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

// Below this density setting build_grass_cells makes no cells at all, so a setting of 0 costs no
// entities.
constexpr float kMinGrassDensity = 0.1f;
constexpr int32_t kUnlitFloraShadows = 2;  // [Flora] iFloraShadows: no baked flora light

// Truncates after scaling by 256 and then clamps: 0.5 gives 128, 1.0 gives 256 and so 255, and a
// negative value gives 0.
uint32_t colour_byte(float c)
{
    return static_cast<uint32_t>(std::clamp(core::truncate_float_to_int32(c * 256.0f), 0, 255));
}

// The cell along one axis. With 20-metre cells, 45.0 gives 2.25 and so cell 2; a coordinate on or
// past the far edge falls into the last cell. count must be at least 1, or the clamp would have
// its bounds reversed.
int32_t grass_cell_of(float coordinate, int32_t count)
{
    return std::clamp(core::truncate_float_to_int32(coordinate / kGrassCellSize), 0, count - 1);
}

float horizontal_distance(const core::Vec3& a, const core::Vec3& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The cell's entity with its mesh; null when the scene no longer has them.
resources::Mesh* grass_cell_mesh(Scene& scene, const GrassCell& cell, Entity*& entity)
{
    entity = scene.find_entity(cell.entity_id);
    // cell.mesh is only compared as an address here, never read through. The entity output may be
    // set even when the result is null, so callers test the returned mesh before they use the
    // entity.
    if (!entity || entity != cell.entity || entity->meshes.empty() || entity->meshes.front().get() != cell.mesh)
        return nullptr;
    return entity->meshes.front().get();
}

}  // namespace

// Sets up the grid without any geometry: one hidden entity with an empty mesh per cell, then the
// grass instances sorted into cells by origin, then a bounding circle for each cell in use.
// update_grass_cells does the rest as the camera moves. Entities of an earlier grid are not taken
// out here; remove_flora_render_data does that, and needs the old grid to find them.
void TerrainGenerator::build_grass_cells()
{
    // Emptied before the early returns, so that a terrain without grass leaves no cells and
    // update_grass_cells stops at once.
    grass_cells = GrassGrid{};
    if (config::settings::flora.fGrassDensity < kMinGrassDensity || !m_scene)
        return;
    Scene& scene = m_scene->scene();
    // Rounded up so that a partly covered strip gets cells too: 130 metres make 7 columns. Past
    // 960 metres the count stays at 48, and grass_cell_of puts everything beyond into the last
    // cell.
    grass_cells.columns = std::min(kMaxGrassCells, static_cast<int32_t>(std::ceil(extent_x / kGrassCellSize)));
    grass_cells.rows = std::min(kMaxGrassCells, static_cast<int32_t>(std::ceil(extent_y / kGrassCellSize)));
    if (grass_cells.columns <= 0 || grass_cells.rows <= 0)
        return;
    grass_cells.cells.resize(static_cast<size_t>(grass_cells.columns) * static_cast<size_t>(grass_cells.rows));
    const core::EngineString material_name(
        config::settings::flora.iFloraShadows == kUnlitFloraShadows ? "grass" : "grass_no_shadow");
    resources::Material* material = resources::resource_manager().get_material(material_name);
    for (GrassCell& cell : grass_cells.cells) {
        Entity* entity = scene.add_entity();
        entity->flags |= kEntityNoReflectionInMode2;
        entity->visible = false;  // nothing to draw until built
        auto mesh = std::make_unique<resources::Mesh>();
        mesh->name = material_name;
        mesh->material_name = material_name;
        mesh->set_material(material);
        // The plain pointer is taken before the move; the entity owns the mesh from the next line
        // on.
        cell.mesh = mesh.get();
        entity->add_mesh(std::move(mesh));
        cell.entity_id = entity->id;
        cell.entity = entity;
    }
    // Cells keep indices into grass_flora.instances, so the list must not be reordered or
    // shortened while this grid is in use.
    for (int32_t i = 0; i < static_cast<int32_t>(grass_flora.instances.size()); ++i) {
        const core::Vec3 origin = grass_flora.instances[static_cast<size_t>(i)].frame.origin.to_vec3();
        GrassCell& cell = grass_cells.at(grass_cell_of(origin.x, grass_cells.columns),
                                         grass_cell_of(origin.y, grass_cells.rows));
        cell.instances.push_back(i);
        // The first origin starts the box, so the values the box held before never widen it.
        if (!cell.has_bounds) {
            cell.box_min = cell.box_max = origin;
            cell.has_bounds = true;
        } else {
            cell.box_min = {std::min(cell.box_min.x, origin.x), std::min(cell.box_min.y, origin.y),
                            std::min(cell.box_min.z, origin.z)};
            cell.box_max = {std::max(cell.box_max.x, origin.x), std::max(cell.box_max.y, origin.y),
                            std::max(cell.box_max.z, origin.z)};
        }
    }
    for (GrassCell& cell : grass_cells.cells) {
        if (!cell.has_bounds)
            continue;
        // The radius reaches from the centre to a box corner. Origins from (0, 0, 0) to (18, 18,
        // 2) give the centre (9, 9, 1) and a radius of about 12.8, so the cell is built once the
        // camera is within about 52.8 metres.
        cell.centre = (cell.box_min + cell.box_max) * 0.5f;
        cell.radius = (cell.box_max - cell.centre).length();
    }
}

// Walks the whole grid on each call, builds the cells that have come into reach and then sets
// which ones are shown. Height is left out of the distance, so a camera high above a cell still
// counts as near.
void TerrainGenerator::update_grass_cells(const core::Position& camera)
{
    if (grass_cells.cells.empty() || !m_scene)
        return;
    Scene& scene = m_scene->scene();
    const core::Vec3 eye = camera.origin.to_vec3();
    for (int32_t column = 0; column < grass_cells.columns; ++column) {
        for (int32_t row = 0; row < grass_cells.rows; ++row) {
            GrassCell& cell = grass_cells.at(column, row);
            if (!cell.has_bounds)
                continue;
            const float distance = horizontal_distance(eye, cell.centre);
            if (!cell.built && distance <= cell.radius + kGrassViewMargin)
                build_grass_cell(column, row);
            Entity* entity = nullptr;
            const resources::Mesh* mesh = grass_cell_mesh(scene, cell, entity);
            // An unbuilt cell has no faces and so stays hidden. For a built one the entity's
            // radius is used, which comes from the geometry itself and not just from the instance
            // origins.
            if (mesh && !mesh->get_faces().empty())
                entity->visible = distance <= entity->bounds.radius + kGrassViewMargin;
        }
    }
}

// Fills the cell's mesh in two passes: the first adds up sizes so the arrays can be reserved, the
// second appends each instance and notes its vertex range. Light is baked last, from those ranges.
void TerrainGenerator::build_grass_cell(int32_t column, int32_t row)
{
    if (column < 0 || column >= grass_cells.columns || row < 0 || row >= grass_cells.rows || !m_scene)
        return;
    GrassCell& cell = grass_cells.at(column, row);
    // Set before the lookup, so a cell whose entity is gone is not tried again on each update.
    cell.built = true;
    Entity* entity = nullptr;
    resources::Mesh* mesh = grass_cell_mesh(m_scene->scene(), cell, entity);
    if (!mesh)
        return;

    size_t vertices = 0;
    size_t positions = 0;
    size_t faces = 0;
    for (const int32_t index : cell.instances) {
        const script::FloraVariation* variation = flora_instance_variation(
            grass_flora.instances[static_cast<size_t>(index)]);
        if (!variation || !variation->mesh || variation->mesh->lod_count <= 0)
            continue;
        for (const resources::Mesh* part : variation->mesh->lod_lists[0]) {
            vertices += part->get_vertices().size();
            positions += part->get_positions().size();
            faces += part->get_faces().size();
        }
    }
    // Capped because the append loop below stops short of this number of vertices anyway.
    mesh->vertices.reserve(std::min<size_t>(vertices, resources::kMaxMergedMeshVertices));
    mesh->positions.reserve(std::min<size_t>(positions, resources::kMaxMergedMeshVertices));
    mesh->faces.reserve(faces);

    for (const int32_t index : cell.instances) {
        FloraInstance& instance = grass_flora.instances[static_cast<size_t>(index)];
        const script::FloraVariation* variation = flora_instance_variation(instance);
        if (!variation || !variation->mesh || variation->mesh->lod_count <= 0)
            continue;
        const uint64_t flags = script::flora_kinds()[static_cast<size_t>(instance.kind)].flags;
        const core::Color tint = ground_tint(instance.frame.origin.to_vec3());
        // Packed as opaque alpha, red, green, blue: a tint of (0.5, 0.25, 1.0) becomes 0xFF8040FF.
        const uint32_t colour = 0xFF000000u | colour_byte(tint.r) << 16 | colour_byte(tint.g) << 8 |
                                colour_byte(tint.b);
        core::Position frame = scaled_flora_frame(instance);
        // Varies the size of these plants axis by axis: a draw of 0.5 gives 1.0 for up and 1.25
        // for forward or side. Only the local frame changes, not the instance.
        if (flags & kFloraOnPlane) {
            const float up = core::random_unit_float() + 0.5f;
            const float forward = core::random_unit_float() * 1.5f + 0.5f;
            const float side = core::random_unit_float() * 1.5f + 0.5f;
            frame.u = frame.u * up;
            frame.f = frame.f * forward;
            frame.s = frame.s * side;
        }
        const auto first = static_cast<int32_t>(mesh->get_vertices().size());
        for (const resources::Mesh* part : variation->mesh->lod_lists[0]) {
            if (mesh->get_vertices().size() + part->get_vertices().size() >=
                static_cast<size_t>(resources::kMaxMergedMeshVertices)) {
                core::log_warning_once("A grass cell holds more grass than one mesh can take; the rest is left out");
                // Leaves the parts of this instance only. Later instances are still tried, and a
                // smaller part may fit.
                break;
            }
            if (flags & kFloraProjected)
                mesh->append_projected(*part, frame, colour);
            else
                (void)mesh->append_mesh(*part, frame, -1, colour, false);
        }
        // One range is enough, since the parts of an instance follow each other in a single mesh.
        // If nothing fitted, first equals end and the range is empty.
        instance.batches[0] = {mesh, first, static_cast<int32_t>(mesh->get_vertices().size())};
        instance.batch_count = 1;
    }
    // The mesh bounds come first because the entity's bounds are taken from its meshes.
    mesh->compute_bounds();
    entity->update_bounds();
    if (config::settings::flora.iFloraShadows != kUnlitFloraShadows) {
        for (const int32_t index : cell.instances)
            bake_instance_lighting(grass_flora, index);
    }
}

}  // namespace zyn::scene
