#pragma once
// What the module records ask of the resource manager, which is built above
// the script machine: meta meshes built from the meshes of a name and their
// levels of detail, collision bodies and skeletons by name, and the few mesh
// operations of an item's picture. Records keep the names they read and hold
// what these calls answer as opaque pointers.
//
// The program's wiring installs the resource manager's implementation
// (resources/files/record_lookups.h); until it does, the default answers as a
// program without resources would: no meshes, no bodies, no skeletons.
// Every reader then keeps its names and its default boxes, and nothing is
// fatal.

#include <cstdint>

namespace zyn::core {
class EngineString;
struct Position;
struct Vec3;
template <class Interface>
class Seam;
}  // namespace zyn::core
namespace zyn::resources {
class Body;
class BodyResource;
class Mesh;
class MetaMesh;
class Skeleton;
}  // namespace zyn::resources



namespace zyn::script {

class RecordResources {
public:
    virtual ~RecordResources() = default;

    // A new meta mesh, owned by the caller, of the resource meshes named
    // `name` or `name`.<suffix>, by level of detail (create_meta_mesh); its
    // warnings are logged once per text. Null when there are no meshes at all.
    virtual resources::MetaMesh* create_meta_mesh(const core::EngineString& name, bool by_reference) { return nullptr; }
    // A new empty meta mesh with that name, owned by the caller.
    virtual resources::MetaMesh* create_empty_meta_mesh(const core::EngineString& name) { return nullptr; }
    // A new copy (MetaMesh::create_copy), owned by the caller.
    virtual resources::MetaMesh* copy_meta_mesh(const resources::MetaMesh& mesh) { return nullptr; }
    virtual void destroy_meta_mesh(resources::MetaMesh* mesh) {}
    // The meta mesh's bounds (MetaMesh::compute_bounds): false when it has none.
    virtual bool get_meta_mesh_bounds(const resources::MetaMesh& mesh, core::Vec3& min, core::Vec3& max) { return false; }
    // Widens min and max by the box of every mesh of every level (MetaMesh::get_bounding_box).
    virtual void widen_by_lod_boxes(const resources::MetaMesh& mesh, core::Vec3& min, core::Vec3& max) {}
    // The item picture's last step: sets the frame on the meta mesh, takes its
    // bounding box, then moves every mesh of every level by minus the box's
    // centre and scales it uniformly by scale x 0.95 x size / max(box width
    // in x, box depth in y).
    virtual void fit_item_picture(resources::MetaMesh& mesh, const core::Position& frame, float scale, float size) {}

    // The mesh of that name with the resource manager's fallback (get_mesh:
    // a missing one is logged once per name and the default mesh answers).
    virtual resources::Mesh* get_mesh(const core::EngineString& name) { return nullptr; }

    // The body resource of that name (find_body_resource), null when missing.
    virtual resources::BodyResource* find_body_resource(const core::EngineString& name) { return nullptr; }
    // The resource manager's first body, the fallback of a missing one; null when there is none.
    virtual resources::BodyResource* first_body_resource() { return nullptr; }
    // The box of a copy of the body's collision shape placed at the identity frame.
    virtual bool get_body_box(const resources::BodyResource& body, core::Vec3& min, core::Vec3& max) { return false; }
    // A new copy of the body's own collision shape, owned by the caller.
    virtual resources::Body* copy_body_shape(const resources::BodyResource& body) { return nullptr; }
    virtual void destroy_body_shape(resources::Body* shape) {}

    // The skeleton of that name, null when missing.
    virtual resources::Skeleton* find_skeleton(const core::EngineString& name) { return nullptr; }
    // Whether any skeleton is loaded. A reader that requires a skeleton ends
    // the program over a missing one only when skeletons exist at all.
    virtual bool has_skeletons() { return false; }
};


// The installed lookups; the default above until set. Null restores the default.
core::Seam<RecordResources>& record_resources_seam();
RecordResources& record_resources();
void set_record_resources(RecordResources* resources);

}  // namespace zyn::script
