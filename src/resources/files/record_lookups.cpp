#include "resources/files/record_lookups.h"

#include <algorithm>
#include <cfloat>

#include "resources/animation/skeleton.h"
#include "resources/animation/skeleton_bodies.h"
#include "resources/bodies/body.h"
#include "resources/files/resource_file_reader.h"
#include "resources/files/resource_file_writer.h"
#include "resources/meshes/mesh.h"
#include "resources/meshes/meta_mesh.h"
#include "resources/resource_manager.h"
#include "script/records/record_resources.h"

namespace zyn::resources {

namespace {

constexpr float kItemPictureMargin = 0.95f;

// An empty body of the same kind as the one given.
std::unique_ptr<Body> make_body_like(const Body& body)
{
    switch (body.type()) {
    case BodyType::sphere: return std::make_unique<SphereBody>();
    case BodyType::capsule: return std::make_unique<CapsuleBody>();
    case BodyType::face: return std::make_unique<FaceBody>();
    case BodyType::composite: return std::make_unique<CompositeBody>();
    case BodyType::manifold: return std::make_unique<ManifoldBody>();
    }
    return nullptr;
}

class ResourceRecordLookups final : public script::RecordResources {
public:
    MetaMesh* create_meta_mesh(const core::EngineString& name, bool by_reference) override
    {
        if (resource_manager().meshes.empty())
            return nullptr;
        return ::zyn::resources::create_meta_mesh(name, by_reference).release();
    }

    MetaMesh* create_empty_meta_mesh(const core::EngineString& name) override
    {
        auto mesh = std::make_unique<MetaMesh>();
        mesh->name = name;
        return mesh.release();
    }

    MetaMesh* copy_meta_mesh(const MetaMesh& mesh) override { return mesh.create_copy().release(); }

    void destroy_meta_mesh(MetaMesh* mesh) override { delete mesh; }

    bool get_meta_mesh_bounds(const MetaMesh& mesh, core::Vec3& min, core::Vec3& max) override
    {
        bool any = false;
        for (int32_t level = 0; level < mesh.lod_count; ++level) {
            for (const Mesh* lod : mesh.lod_lists[static_cast<size_t>(level)])
                any = any || lod->bounds.radius > 0.0f;
        }
        if (!any)
            return false;
        min = mesh.bounds.min.to_vec3();
        max = mesh.bounds.max.to_vec3();
        return true;
    }

    void widen_by_lod_boxes(const MetaMesh& mesh, core::Vec3& min, core::Vec3& max) override { mesh.widen_bounding_box(min, max); }

    void fit_item_picture(MetaMesh& mesh, const core::Position& frame, float scale, float size) override
    {
        mesh.local_frame = frame;
        core::Vec3 min, max;
        mesh.get_bounding_box(min, max);
        if (min.x > max.x)
            return;  // no geometry to fit
        const core::Vec3 centre = (min + max) * 0.5f;
        const float extent = std::max(max.x - min.x, max.y - min.y);
        for (int32_t level = 0; level < mesh.lod_count; ++level) {
            for (Mesh* lod : mesh.lod_lists[static_cast<size_t>(level)]) {
                lod->translate(-centre);
                if (extent > 0.0f)
                    lod->scale(scale * kItemPictureMargin * size / extent);
            }
        }
    }

    Mesh* get_mesh(const core::EngineString& name) override { return resource_manager().get_mesh(name); }

    BodyResource* find_body_resource(const core::EngineString& name) override
    {
        return resource_manager().find_body_resource(name);
    }

    BodyResource* first_body_resource() override
    {
        const std::vector<BodyResource*>& bodies = resource_manager().bodies;
        return bodies.empty() ? nullptr : bodies.front();
    }

    // A loaded body sits at the identity frame: its placed box is its own.
    bool get_body_box(const BodyResource& body, core::Vec3& min, core::Vec3& max) override
    {
        if (!body.body)
            return false;
        min = body.body->compute_min().to_vec3();
        max = body.body->compute_max().to_vec3();
        return true;
    }

    // Through the body's own record layout, which carries every field of
    // every kind (composites with their parts).
    Body* copy_body_shape(const BodyResource& body) override
    {
        if (!body.body)
            return nullptr;
        ResourceFileWriter writer;
        body.body->write(writer);
        std::unique_ptr<Body> copy = make_body_like(*body.body);
        const std::string& bytes = writer.bytes();
        ResourceFileReader reader(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), body.name);
        copy->read(reader);
        if (!reader.ok())
            return nullptr;
        return copy.release();
    }

    void destroy_body_shape(Body* shape) override { delete shape; }

    Skeleton* find_skeleton(const core::EngineString& name) override { return resource_manager().find_skeleton(name); }

    bool has_skeletons() override { return !resource_manager().skeletons.empty(); }

};

}  // namespace

script::RecordResources& resource_record_lookups()
{
    static ResourceRecordLookups lookups;
    return lookups;
}

}  // namespace zyn::resources
