/*
 * Sorts bodies, entities and navigation faces into the cells of a flat x/y grid and keeps those
 * registrations true as things move or leave. Each item is entered in every cell its bounding box
 * covers, with height ignored. Three arrays share one slot number per cell: the cell records, a
 * compact view of each body list, and the entity links. Bodies remember their cell range, so a
 * move touches only the cells that differ, while entities keep a chain of registrations that leads
 * straight to their links. init_grid must size the arrays before anything is entered, and entities
 * must be unlinked while those arrays still exist.
 */
#include <algorithm>
#include <cmath>

#include "core/log/log.h"
#include "core/math/light.h"
#include "resources/bodies/body.h"
#include "resources/bodies/manifold.h"
#include "scene/entities/entity.h"
#include "scene/entities/particle_system.h"
#include "scene/lighting/scene_shadow_caster.h"
#include "scene/navigation/ai_mesh.h"
#include "scene/scene.h"
#include "scene/terrain/terrain_grid.h"

namespace zyn::scene {

namespace {

// The corner and cell size that put everything into cell 0 (one cell), and
// the far edge of the upper cell of a two-cell axis.
constexpr float kFarAway = 1e12f;

// The values that grid_cell_on_axis needs for one axis, with the far edge alongside.
struct Axis {
    float min;
    float max;
    float size;
};

Axis map_axis(float min, float max, int32_t cells)
{
    // Two cells are set aside for what lies outside. Eight cells over -300..300 gives size 100:
    // -300 falls into cell 0, -250 into cell 1, -200 into cell 2 and 300 into cell 7.
    if (cells >= 3)
        return {min, max, (max - min) / static_cast<float>(cells - 2)};
    if (cells == 2) {
        const float middle = (min + max) / 2.0f;
        // The huge size makes a point just past the middle a tiny positive fraction, which lands
        // in cell 1; points below the middle come out negative and land in cell 0.
        return {middle, kFarAway, kFarAway - middle};
    }
    return {kFarAway, kFarAway, 1.0f};
}

bool same_range(const resources::Body& body, const GridCellIndex& low, const GridCellIndex& high)
{
    return body.cell_min_x == low.x && body.cell_min_y == low.y && body.cell_max_x == high.x &&
           body.cell_max_y == high.y;
}

// Both ends are included. A range whose high end lies below its low end contains nothing, which
// rebin_leaf relies on for a body never binned.
bool in_range(int32_t x, int32_t y, const GridCellIndex& low, const GridCellIndex& high)
{
    return x >= low.x && x <= high.x && y >= low.y && y <= high.y;
}

}  // namespace

Scene::Scene(const core::Vec2& min, const core::Vec2& max, int32_t log2_x, int32_t log2_y, int32_t clock)
    : particle_clock(clock)
{
    init_grid(min, max, log2_x, log2_y);
}

Scene::Scene() : Scene(core::Vec2(-1000.0f, -1000.0f), core::Vec2(1000.0f, 1000.0f), 0, 0, 0) {}

// The clear comes first because unlinking the entities reads the cell links and gives nodes back
// to the pool, and destroy_grid frees both.
Scene::~Scene()
{
    clear();
    destroy_grid();
}

// Replaces the cell arrays without touching the registrations of entities or the cell ranges kept
// in bodies, so the grid must be empty of both when this is called again.
void Scene::init_grid(const core::Vec2& min, const core::Vec2& max, int32_t log2_x, int32_t log2_y)
{
    // The counts and corners come from a site's record (module text, or a
    // server's): checked in every build, since a count past the bound would
    // size the cell array from an overflowed shift.
    const int32_t kept_x = std::clamp(log2_x, 0, kMaxGridLog2);
    const int32_t kept_y = std::clamp(log2_y, 0, kMaxGridLog2);
    if (kept_x != log2_x || kept_y != log2_y)
        core::log_warning("Scene grid of 2^%d x 2^%d cells is outside 2^0..2^%d a side; 2^%d x 2^%d are used",
                          static_cast<int>(log2_x), static_cast<int>(log2_y), static_cast<int>(kMaxGridLog2),
                          static_cast<int>(kept_x), static_cast<int>(kept_y));
    m_log2_x = kept_x;
    m_log2_y = kept_y;
    m_cells_x = 1 << kept_x;
    m_cells_y = 1 << kept_y;
    // An axis whose corners are not both numbers keeps one cell, which holds
    // every point whatever its position.
    const bool finite_x = std::isfinite(min.x) && std::isfinite(max.x);
    const bool finite_y = std::isfinite(min.y) && std::isfinite(max.y);
    if (!finite_x || !finite_y)
        core::log_warning("Scene grid corners (%g, %g)..(%g, %g) are not all numbers; one cell is used on their axis",
                          static_cast<double>(min.x), static_cast<double>(min.y), static_cast<double>(max.x),
                          static_cast<double>(max.y));
    // With one cell map_axis ignores the corners, so a value that is not a number never reaches
    // m_min or m_cell_size. The other axis keeps its own count.
    if (!finite_x) {
        m_log2_x = 0;
        m_cells_x = 1;
    }
    if (!finite_y) {
        m_log2_y = 0;
        m_cells_y = 1;
    }
    const Axis x = map_axis(min.x, max.x, m_cells_x);
    const Axis y = map_axis(min.y, max.y, m_cells_y);
    m_min = {x.min, y.min};
    m_max = {x.max, y.max};
    m_cell_size = {x.size, y.size};
    m_cells.clear();
    m_cells.resize(static_cast<size_t>(m_cells_x) * static_cast<size_t>(m_cells_y));
    // All three arrays are indexed by cell_slot and must keep the same length.
    m_cell_bodies.assign(m_cells.size(), CellBodies{});
    m_cell_links.clear();
    m_cell_links.resize(m_cells.size());
}

// Entities survive this but are out of the grid until link_entity runs for them again.
void Scene::clear_grid()
{
    static_bodies.clear();
    for (GridCell& cell : m_cells) {
        cell.objects.clear();
        cell.nav_faces.clear();
    }
    for (std::vector<CellLink>& links : m_cell_links)
        links.clear();
    // These views would otherwise still count bodies that were deleted above.
    std::fill(m_cell_bodies.begin(), m_cell_bodies.end(), CellBodies{});
    // The entities' registrations went with the pools.
    for (auto* list : {&entities, &pending_entities}) {
        for (const std::unique_ptr<Entity>& entity : *list)
            entity->cell_refs = nullptr;
    }
    m_ref_pool.reset();
}

// The cell counts keep their old values while the arrays are empty, so no cell may be read until
// init_grid has run again.
void Scene::destroy_grid()
{
    m_cells.clear();
    m_cells.shrink_to_fit();
    m_cell_bodies.clear();
    m_cell_bodies.shrink_to_fit();
    m_cell_links.clear();
    m_cell_links.shrink_to_fit();
    m_ref_pool.release();
}

// Uses the grid box as it stands and does not look for earlier links, so an entity already in the
// grid must be unlinked first or it is listed twice. A box over cells 2..3 by 5..6 makes four
// links and four registrations.
void Scene::link_entity(Entity& entity)
{
    const GridCellIndex low = cell_of_point(entity.grid_box_min.to_vec3());
    const GridCellIndex high = cell_of_point(entity.grid_box_max.to_vec3());
    for (int32_t x = low.x; x <= high.x; ++x) {
        for (int32_t y = low.y; y <= high.y; ++y) {
            std::vector<CellLink>& links = m_cell_links[cell_slot({x, y})];
            // Registration and link point at each other: the first lets unlink_entity reach the
            // link without a search, the second lets a moved link correct its registration.
            EntityCellRef* ref = m_ref_pool.take();
            *ref = EntityCellRef{entity.cell_refs, nullptr, x, y};
            entity.cell_refs = ref;
            const CellLink* before = links.data();
            links.push_back(
                CellLink{entity.grid_box_min.to_vec3(), entity.grid_box_max.to_vec3(), entity.id, &entity, ref});
            ref->link = &links.back();
            // A grown array moved every link: their registrations follow.
            if (links.data() != before) {
                for (CellLink& moved : links)
                    moved.ref->link = &moved;
            }
        }
    }
}

// Does nothing for an entity without registrations. Taking A out of a cell holding A, B, C leaves
// C, B, and C's registration is pointed at its new place.
void Scene::unlink_entity(Entity& entity)
{
    EntityCellRef* last = nullptr;
    for (EntityCellRef* ref = entity.cell_refs; ref != nullptr; ref = ref->next) {
        // The cell's last link fills the place; the array keeps its room.
        std::vector<CellLink>& links = m_cell_links[cell_slot({ref->cell_x, ref->cell_y})];
        CellLink* link = ref->link;
        if (link != &links.back()) {
            *link = links.back();
            link->ref->link = link;
        }
        links.pop_back();
        last = ref;
    }
    // The chain goes back in one piece after the loop, since the loop still reads each node's next
    // pointer.
    if (last != nullptr)
        m_ref_pool.give_back_chain(entity.cell_refs, last);
    entity.cell_refs = nullptr;
}

void Scene::insert_into_cell(const GridCellIndex& at, resources::Body& body)
{
    const size_t slot = cell_slot(at);
    m_cells[slot].insert_sorted(&body);
    note_cell_bodies(slot);
}

void Scene::remove_from_cell(const GridCellIndex& at, resources::Body& body)
{
    const size_t slot = cell_slot(at);
    m_cells[slot].remove(&body);
    note_cell_bodies(slot);
}

// Taken again after every change: an insert may have moved the list.
void Scene::note_cell_bodies(size_t slot)
{
    const std::vector<resources::Body*>& objects = m_cells[slot].objects;
    m_cell_bodies[slot] = CellBodies{objects.data(), static_cast<int32_t>(objects.size())};
}

// Does not check whether the body is already listed, so the caller must pass only cells that do
// not hold it.
void Scene::add_to_cells(resources::Body& body, const GridCellIndex& low, const GridCellIndex& high)
{
    for (int32_t x = low.x; x <= high.x; ++x) {
        for (int32_t y = low.y; y <= high.y; ++y)
            insert_into_cell({x, y}, body);
    }
}

// For a body not in the grid yet; one that moved goes through rebin_body, as a second call here
// would list it twice. Each part of a composite gets its own order number and range, and the
// composite itself enters no cell.
void Scene::bin_body(resources::Body& body)
{
    if (body.type() == resources::BodyType::composite) {
        for (const std::unique_ptr<resources::Body>& part : static_cast<resources::CompositeBody&>(body).parts)
            bin_body(*part);
        return;
    }
    if (body.type() == resources::BodyType::manifold)
        return;
    const GridCellIndex low = cell_of_point(body.min.to_vec3());
    const GridCellIndex high = cell_of_point(body.max.to_vec3());
    // Set before the body enters a cell, so no list ever holds it with an outdated number.
    body.grid_order = m_next_grid_order++;
    add_to_cells(body, low, high);
    body.cell_min_x = low.x;
    body.cell_min_y = low.y;
    body.cell_max_x = high.x;
    body.cell_max_y = high.y;
}

void Scene::rebin_body(resources::Body& body)
{
    if (body.type() == resources::BodyType::composite) {
        for (const std::unique_ptr<resources::Body>& part : static_cast<resources::CompositeBody&>(body).parts)
            rebin_body(*part);
        return;
    }
    if (body.type() != resources::BodyType::manifold)
        rebin_leaf(body);
}

// If a body covered columns 2..4 and now covers 3..5 in the same rows, it leaves column 2, enters
// column 5, and columns 3 and 4 are not touched.
void Scene::rebin_leaf(resources::Body& body)
{
    const GridCellIndex low = cell_of_point(body.min.to_vec3());
    const GridCellIndex high = cell_of_point(body.max.to_vec3());
    // Most small moves can end here, with no list changed.
    if (same_range(body, low, high))
        return;
    // A body never binned has an empty old range (max below min).
    const GridCellIndex old_low{body.cell_min_x, body.cell_min_y};
    const GridCellIndex old_high{body.cell_max_x, body.cell_max_y};
    // Only a first entry takes a new number; a body that merely moved keeps its place in the grid
    // order.
    if (old_high.x < old_low.x || old_high.y < old_low.y)
        body.grid_order = m_next_grid_order++;
    for (int32_t x = old_low.x; x <= old_high.x; ++x) {
        for (int32_t y = old_low.y; y <= old_high.y; ++y) {
            if (!in_range(x, y, low, high))
                remove_from_cell({x, y}, body);
        }
    }
    for (int32_t x = low.x; x <= high.x; ++x) {
        for (int32_t y = low.y; y <= high.y; ++y) {
            if (!in_range(x, y, old_low, old_high))
                insert_into_cell({x, y}, body);
        }
    }
    // The next rebin removes the body by this range, so it must match the cells that really hold
    // it.
    body.cell_min_x = low.x;
    body.cell_min_y = low.y;
    body.cell_max_x = high.x;
    body.cell_max_y = high.y;
}

// Adds to the cells without emptying them, so a second call without clear_grid in between lists
// every face twice.
void Scene::register_nav_faces()
{
    if (ai_mesh == nullptr)
        return;
    for (const auto& face : ai_mesh->faces) {
        if (face->count == 0)
            continue;
        // Starting from the first corner keeps the box right wherever the face lies. Height plays
        // no part, as cell_of_point reads only x and y.
        core::Vec3 low = face->corners[0]->position;
        core::Vec3 high = low;
        for (int32_t i = 1; i < face->count; ++i) {
            const core::Vec3& p = face->corners[static_cast<size_t>(i)]->position;
            low = {std::min(low.x, p.x), std::min(low.y, p.y), 0.0f};
            high = {std::max(high.x, p.x), std::max(high.y, p.y), 0.0f};
        }
        const GridCellIndex first = cell_of_point(low);
        const GridCellIndex last = cell_of_point(high);
        // The face's box decides, not its outline: a triangle whose box covers 3 by 3 cells is
        // listed in all nine, even in a corner cell it does not reach. A query must still test the
        // face itself.
        for (int32_t x = first.x; x <= last.x; ++x) {
            for (int32_t y = first.y; y <= last.y; ++y)
                cell({x, y}).nav_faces.push_back(&*face);
        }
    }
}

}  // namespace zyn::scene
