#pragma once
// One cell of a scene's object grid: the collision bodies whose boxes touch
// it (kept in ascending grid order, Body::grid_order, so multi-cell queries
// merge in linear time and list nothing twice), the navigation faces whose
// outlines touch it. The entities whose grid boxes touch it are the scene's
// (Scene::entity_links), in an array of links per cell.
//
// Query results are arrays of at most kMaxQueryResults entries, in grid
// order and free of duplicates; entries beyond are dropped.

#include <array>
#include <cstdint>
#include <vector>

#include "core/math/vec3.h"
#include "core/math/vec4.h"

namespace zyn::resources {
class Body;
}

namespace zyn::scene {

class Entity;
struct NavFace;

constexpr int32_t kMaxQueryResults = 8192;

// Bodies a query found, on the caller's stack.
struct BodyList {
    std::array<resources::Body*, kMaxQueryResults> items;
    int32_t count = 0;

    [[nodiscard]] resources::Body* const* begin() const { return items.data(); }
    [[nodiscard]] resources::Body* const* end() const { return items.data() + count; }
};

// One entity in one cell, in the cell's array of them. It keeps the
// entity's grid box (x, y, z of its corners), so that a box query passes
// over the entities beside it without reaching each one: the scene writes
// it when it links the entity, and the entity whenever its grid box follows
// its body. The entity's id is kept too: a box query orders what it found
// by id without reaching the entities. A cell's links lie side by side, so
// a query streams through them instead of waiting on one link for the
// next; `ref` is the registration that points here, set again whenever the
// link moves within the array.
struct EntityCellRef;
struct CellLink {
    core::Vec3 box_min;
    core::Vec3 box_max;
    int32_t entity_id;
    Entity* entity;
    EntityCellRef* ref;
};

// A cell's bodies in grid order, as the cell's list holds them.
struct CellBodies {
    resources::Body* const* first = nullptr;
    int32_t count = 0;
};

// One of an entity's registrations: the link it owns and the cell it is in.
struct EntityCellRef {
    EntityCellRef* next;
    CellLink* link;
    int32_t cell_x;
    int32_t cell_y;
};

struct GridCell {
    std::vector<resources::Body*> objects;
    std::vector<NavFace*> nav_faces;

    // Inserts before the first body later in grid order.
    void insert_sorted(resources::Body* body);
    void remove(resources::Body* body);

    // Appends the bodies not skipped by `mask` whose x/y box holds the point.
    void collect_overlapping(const core::Vec3& point, uint32_t mask, BodyList& out) const;
    // Merges the bodies not skipped by `mask` into a sorted list; the second
    // only those whose box overlaps [min, max].
    void merge_objects(uint32_t mask, BodyList& out) const;
    void merge_objects_in_box(const core::Vec4& min, const core::Vec4& max, uint32_t mask, BodyList& out) const;
};

// A body is skipped by a query mask when its flags share a bit with it.
inline bool is_skipped(uint32_t body_flags, uint32_t mask) { return (body_flags & mask) != 0; }

}  // namespace zyn::scene
