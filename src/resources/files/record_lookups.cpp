/*
 * Gives module records the meshes, bodies, materials and skeletons they name. Each look_up
 * function walks one table of the script side, asks the resource manager for the names and
 * overwrites the pointers held in the records, so it has to run after both the table and the
 * resources are loaded. Flora and scene props also get bounds worked out from what was found. Item
 * meshes are the exception: they are built when first asked for and kept by the item kind.
 */
#include "resources/files/record_lookups.h"

#include <algorithm>
#include <cfloat>
#include <string>

#include "core/log/log.h"
#include "resources/animation/skeleton.h"
#include "resources/bodies/body.h"
#include "resources/files/resource_file_reader.h"
#include "resources/files/resource_file_writer.h"
#include "resources/meshes/mesh.h"
#include "resources/meshes/meta_mesh.h"
#include "resources/resource_manager.h"
#include "script/items/item_slot.h"
#include "script/records/flora_kind.h"
#include "script/records/ground_spec.h"
#include "script/records/particle_system_kind.h"
#include "script/records/scene_prop_kind.h"

namespace zyn::resources {

namespace {

// The box a prop's body widens when the prop has no mesh box.
constexpr float kNoMeshBoxExtent = 10000.0f;

// The meta mesh of the meshes named `name` or `name`.<suffix>, by level of
// detail; null when there are no meshes at all.
std::shared_ptr<MetaMesh> make_record_meta_mesh(const core::EngineString& name)
{
    if (resource_manager().meshes.empty())
        return nullptr;
    return create_meta_mesh(name, true);
}

// A named body, or the first body with one warning per name; null without bodies.
BodyResource* find_body_or_first(const core::EngineString& name)
{
    ResourceManager& manager = resource_manager();
    if (BodyResource* body = manager.find_body_resource(name))
        return body;
    core::log_warning_once("Failed to get body %s", name.c_str());
    // The list is tested first because front() on an empty vector is undefined.
    return manager.bodies.empty() ? nullptr : manager.bodies.front();
}

// The box of the meta mesh's levels, when any of their meshes has extent.
bool get_meta_mesh_bounds(const MetaMesh& mesh, core::Vec3& min, core::Vec3& max)
{
    bool any = false;
    for (int32_t level = 0; level < mesh.lod_count; ++level) {
        for (const Mesh* lod : mesh.lod_lists[static_cast<size_t>(level)])
            any = any || lod->bounds.radius > 0.0f;
    }
    // On false, min and max are left untouched; look_up_scene_prop relies on that to keep its
    // starting box.
    if (!any)
        return false;
    min = mesh.bounds.min.to_vec3();
    max = mesh.bounds.max.to_vec3();
    return true;
}

// A loaded body sits at the identity frame: its placed box is its own.
bool get_body_box(const BodyResource& body, core::Vec3& min, core::Vec3& max)
{
    if (!body.body)
        return false;
    min = body.body->compute_min().to_vec3();
    max = body.body->compute_max().to_vec3();
    return true;
}

// An empty body of the same kind as the one given.
std::unique_ptr<Body> make_body_like(const Body& body)
{
    // The kind must match, since the reader fills the object through its own record layout. A new
    // body kind needs a case here, because copy_body_shape reads into whatever this returns.
    switch (body.type()) {
    case BodyType::sphere:
        return std::make_unique<SphereBody>();
    case BodyType::capsule:
        return std::make_unique<CapsuleBody>();
    case BodyType::face:
        return std::make_unique<FaceBody>();
    case BodyType::composite:
        return std::make_unique<CompositeBody>();
    case BodyType::manifold:
        return std::make_unique<ManifoldBody>();
    }
    return nullptr;
}

// A copy of the body's own collision shape, through the body's record
// layout, which carries every field of every kind (composites with their parts).
std::shared_ptr<Body> copy_body_shape(const BodyResource& body)
{
    if (!body.body)
        return nullptr;
    ResourceFileWriter writer;
    // The shape goes to memory and back, so the copy is only as complete as the body's write and
    // read are in step. A failed read gives null, not a half-filled shape.
    body.body->write(writer);
    std::unique_ptr<Body> copy = make_body_like(*body.body);
    const std::string& bytes = writer.bytes();
    ResourceFileReader reader(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), body.name);
    copy->read(reader);
    if (!reader.ok())
        return nullptr;
    return copy;
}

bool names_flora_body(const core::EngineString& name)
{
    return !name.equals_cstr("0") && !name.equals_cstr("bo_SpeedTree");
}

void look_up_flora_variation(script::FloraVariation& variation)
{
    // The box starts inside out, so whatever widens it first sets both ends. A variation without a
    // mesh keeps this inverted box, with min above max.
    variation.box_min = {FLT_MAX, FLT_MAX, FLT_MAX};
    variation.box_max = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
    variation.body = nullptr;
    // Body and shape are reset before the early return below, so a name that no longer asks for a
    // body leaves nothing from an earlier lookup.
    variation.body_shape = nullptr;
    variation.mesh = make_record_meta_mesh(variation.mesh_name);
    if (variation.mesh)
        variation.mesh->widen_bounding_box(variation.box_min, variation.box_max);
    if (!names_flora_body(variation.body_name))
        return;
    variation.body = find_body_or_first(variation.body_name);
    if (variation.body != nullptr)
        variation.body_shape = copy_body_shape(*variation.body);
}

// The length test makes an empty name or a single character such as "0" mean no resource, just as
// "none" does.
bool names_prop_resource(const core::EngineString& name) { return name.get_length() >= 2 && !name.equals_cstr("none"); }

void set_sphere(script::ScenePropKind& kind, const core::Vec3& min, const core::Vec3& max)
{
    // The sphere passes through the corners of the box. For a box from (0, 0, 0) to (2, 4, 4) the
    // centre is (1, 2, 2) and the radius is the length of (1, 2, 2), which is 3.
    kind.centre = (min + max) * 0.5f;
    kind.radius = (max - kind.centre).length();
}

void look_up_scene_prop(script::ScenePropKind& kind)
{
    kind.mesh = nullptr;
    kind.body = nullptr;
    // Also inside out, so that joining it with a body box gives the body box alone: for a body
    // from -1 to 1, min(10000, -1) is -1 and max(-10000, 1) is 1.
    core::Vec3 box_min(kNoMeshBoxExtent, kNoMeshBoxExtent, kNoMeshBoxExtent);
    core::Vec3 box_max(-kNoMeshBoxExtent, -kNoMeshBoxExtent, -kNoMeshBoxExtent);
    if (names_prop_resource(kind.mesh_name)) {
        kind.mesh = make_record_meta_mesh(kind.mesh_name);
        // The sphere is set from the mesh alone at first, because a prop without a body returns
        // just below; the body branch replaces it with the joint one.
        if (kind.mesh && get_meta_mesh_bounds(*kind.mesh, box_min, box_max))
            set_sphere(kind, box_min, box_max);
    }
    if (!names_prop_resource(kind.body_name))
        return;
    kind.body = find_body_or_first(kind.body_name);
    core::Vec3 body_min;
    core::Vec3 body_max;
    if (kind.body != nullptr && get_body_box(*kind.body, body_min, body_max)) {
        // The boxes are joined axis by axis: a mesh from 0 to 2 and a body from -1 to 1 give -1 to
        // 2. A body without a shape never gets here, and the mesh's sphere stands.
        box_min = {std::min(box_min.x, body_min.x), std::min(box_min.y, body_min.y), std::min(box_min.z, body_min.z)};
        box_max = {std::max(box_max.x, body_max.x), std::max(box_max.y, body_max.y), std::max(box_max.z, body_max.z)};
        set_sphere(kind, box_min, box_max);
    }
}

}  // namespace

void look_up_flora_kind_resources()
{
    for (script::FloraKind& kind : script::flora_kinds()) {
        for (const std::unique_ptr<script::FloraVariation>& variation : kind.variations)
            look_up_flora_variation(*variation);
    }
}

void look_up_scene_prop_kind_resources()
{
    for (int32_t i = 0; i < script::scene_prop_kind_count(); ++i)
        look_up_scene_prop(script::get_scene_prop_kind(i));
}

void look_up_particle_system_meshes()
{
    for (script::ParticleSystemKind& kind : script::particle_system_kinds())
        kind.mesh = resource_manager().get_mesh(kind.mesh_name);
}

void look_up_ground_spec_materials()
{
    ResourceManager& manager = resource_manager();
    // Decided once for the whole table. Without materials both pointers of each spec are set to
    // null, which also drops pointers from an earlier load.
    const bool loaded = !manager.materials.empty();
    for (script::GroundSpec& ground : script::ground_specs()) {
        ground.material = loaded ? manager.get_material(ground.material_name) : nullptr;
        ground.second_material = loaded && ground.has_detail_material()
                                     ? manager.get_material(ground.detail_material_name)
                                     : nullptr;
    }
}

void look_up_item_kind_skeletons()
{
    // With no item kinds the function leaves before the skeleton check, so a missing horse
    // skeleton is not fatal then.
    if (script::item_kind_count() == 0)
        return;
    static const core::EngineString kHorseSkeleton("skel_horse");
    ResourceManager& manager = resource_manager();
    Skeleton* horse = manager.find_skeleton(kHorseSkeleton);
    // Past this test, horse is null only when no skeletons are loaded at all, and every kind is
    // then given null.
    if (horse == nullptr && !manager.skeletons.empty())
        core::fatal_error("Failed to get skeleton model %s", kHorseSkeleton.c_str());
    for (int32_t i = 0; i < script::item_kind_count(); ++i)
        script::get_item_kind(i).horse_skeleton = horse;
}

MetaMesh* create_mesh_for_modifier(script::ItemKind& kind, int32_t modifier, int32_t context)
{
    const int32_t variation = kind.choose_variation(modifier, context);
    // A negative index means that no variation fits; it must be caught before it is used as a
    // vector index.
    if (variation < 0)
        return nullptr;
    // This is a reference into the kind's own list, so the mesh built below is stored there and
    // later calls return the same one. A null result is not remembered as a failure: the next call
    // tries again, by which time meshes may be loaded.
    std::shared_ptr<MetaMesh>& mesh = kind.variation_meshes[static_cast<size_t>(variation)];
    if (!mesh)
        mesh = make_record_meta_mesh(kind.variations[static_cast<size_t>(variation)].mesh_name);
    // The kind keeps ownership, so the raw pointer is good only while its entry in
    // variation_meshes holds this mesh.
    return mesh.get();
}

MetaMesh* get_item_mesh(const script::ItemSlot& slot, int32_t context)
{
    script::ItemKind* kind = script::find_item_kind(slot.kind);
    return kind != nullptr ? create_mesh_for_modifier(*kind, slot.get_modifier(), context) : nullptr;
}

}  // namespace zyn::resources
