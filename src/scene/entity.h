#pragma once
// Entity: an object of a scene. This holds what the scene's object grid
// needs of it: the box that places it in the grid's cells and the list of
// the cells it is linked into. Meshes, frames, bodies and the per-frame
// update come with the scene's entities themselves.

#include <cfloat>

#include "core/vec4.h"

struct EntityCellRef;

class Entity {
public:
    // The entity's registrations in the grid (Scene::link_entity), newest first.
    EntityCellRef* cell_refs = nullptr;
    // The world box that places the entity in the grid: its collision body's
    // box, or its origin when it has no body.
    Vec4 grid_box_min{FLT_MAX, FLT_MAX, FLT_MAX, 0.0f};
    Vec4 grid_box_max{-FLT_MAX, -FLT_MAX, -FLT_MAX, 0.0f};
};
