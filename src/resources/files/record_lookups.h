#pragma once
// The resources that module records name: the records (item kinds, scene
// props, flora, particle systems, ground specs) sit below the resources and keep only the
// names they read; once a table is read, the loading that drives both looks
// its names up here and hands each record what it names.
//
// A name that finds nothing never fails hard: a missing body is logged once
// ("Failed to get body %s") and the first body answers; a missing mesh builds
// what create_meta_mesh builds for it (warned once per name). Without any
// mesh loaded (a server, a tool, a test) the records get no meshes at all.
// Only a missing "skel_horse" is fatal, and only once skeletons exist.

#include <cstdint>
#include <memory>

#include "script/items/item_kind.h"

namespace zyn::script {
class ItemSlot;
}

namespace zyn::resources {

class MetaMesh;

// Each replaces what the table's records held.
// Flora variations: their meta meshes, the box of every level, their bodies
// (none for "0" and "bo_SpeedTree") and a copy of each body's shape.
void look_up_flora_kind_resources();
// Scene props: the meta mesh and body of names of two characters or more
// other than "none", and the sphere around both boxes.
void look_up_scene_prop_kind_resources();
// Particle systems: the resource manager's mesh of each (its fallback when missing).
void look_up_particle_system_meshes();
// Ground specs: the material and the detail material of each, a missing one
// logged once per name and replaced by "default" (a missing "default" by the
// first material); no detail material for "none". Without any material
// loaded the specs get none.
void look_up_ground_spec_materials();
// Item kinds: "skel_horse" for every kind.
void look_up_item_kind_skeletons();

// The kind's meta mesh for a modifier and context (ItemKind::choose_variation),
// built on first use and kept by the kind; null when no variation fits or no
// meshes are loaded.
[[nodiscard]] MetaMesh* create_mesh_for_modifier(script::ItemKind& kind, int32_t modifier,
                                                 int32_t context = script::kItemMeshNormal);
// The same for a slot's kind and modifier; null for an invalid kind.
[[nodiscard]] MetaMesh* get_item_mesh(const script::ItemSlot& slot, int32_t context = script::kItemMeshNormal);

}  // namespace zyn::resources
