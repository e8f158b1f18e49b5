/*
 * Turns a parsed document into the bytes of a resource file, held in memory. write_brf walks the
 * records once in the order given, cuts them into runs of equal type, and for each run puts out a
 * token, a count and then the records. Two switches over the resource type supply the token and
 * pick the concrete class whose own layout code fills the shared writer.
 */
#include "brf_writer.h"

#include "resources/animation/skeleton.h"
#include "resources/animation/skeleton_anim.h"
#include "resources/bodies/body.h"
#include "resources/effects/shader.h"
#include "resources/files/resource_file_writer.h"
#include "resources/materials/material.h"
#include "resources/materials/physics_material.h"
#include "resources/materials/texture.h"
#include "resources/meshes/mesh.h"

namespace {

// With no default label here or in write_record, a compiler that checks enum switches can point
// out a newly added resource type in both places.
const char* section_token(zyn::resources::ResourceType type)
{
    switch (type) {
    case zyn::resources::ResourceType::mesh:
        return "mesh";
    case zyn::resources::ResourceType::texture:
        return "texture";
    case zyn::resources::ResourceType::shader:
        return "shader";
    case zyn::resources::ResourceType::material:
        return "material";
    case zyn::resources::ResourceType::body:
        return "body";
    case zyn::resources::ResourceType::skeleton:
        return "skeleton";
    case zyn::resources::ResourceType::skeleton_anim:
        return "skeleton_anim";
    case zyn::resources::ResourceType::physics_material:
        return "physics_material";
    case zyn::resources::ResourceType::technique:
        return nullptr;
    }
    return nullptr;
}

// The casts are unchecked, so get_type must name the record's real class.
void write_record(zyn::resources::ResourceFileWriter& writer, zyn::resources::Resource& record, int32_t version)
{
    switch (record.get_type()) {
    case zyn::resources::ResourceType::mesh:
        static_cast<zyn::resources::Mesh&>(record).transfer(writer, version);
        break;
    case zyn::resources::ResourceType::texture:
        static_cast<zyn::resources::Texture&>(record).transfer(writer);
        break;
    case zyn::resources::ResourceType::shader:
        static_cast<zyn::resources::Shader&>(record).transfer(writer);
        break;
    case zyn::resources::ResourceType::material:
        static_cast<zyn::resources::Material&>(record).transfer(writer);
        break;
    case zyn::resources::ResourceType::body:
        static_cast<zyn::resources::BodyResource&>(record).write(writer);
        break;
    case zyn::resources::ResourceType::skeleton:
        static_cast<zyn::resources::Skeleton&>(record).transfer(writer);
        break;
    case zyn::resources::ResourceType::skeleton_anim:
        static_cast<zyn::resources::SkeletonAnim&>(record).transfer(writer);
        break;
    case zyn::resources::ResourceType::physics_material:
        static_cast<zyn::resources::PhysicsMaterial&>(record).transfer(writer);
        break;
    case zyn::resources::ResourceType::technique:
        break;
    }
}

}  // namespace

std::string write_brf(const BrfDocument& document)
{
    zyn::resources::ResourceFileWriter writer;
    // Version 0 still gets a header; only a negative version leaves it out, and the records are
    // then laid out as version 0.
    if (document.version >= 0) {
        writer.string("rfver ");
        writer.i32(document.version);
    }
    const int32_t version = document.version < 0 ? 0 : document.version;
    const auto& records = document.records;
    for (size_t first = 0; first < records.size();) {
        const zyn::resources::ResourceType type = records[first]->get_type();
        size_t end = first;
        // Records of types texture, texture, mesh, texture give three sections with counts 2, 1
        // and 1. The first test holds for the record at first, so a run has at least one record
        // and the outer loop moves on.
        while (end < records.size() && records[end]->get_type() == type)
            ++end;
        writer.string(section_token(type));
        writer.i32(static_cast<int32_t>(end - first));
        for (size_t i = first; i < end; ++i)
            write_record(writer, *records[i], version);
        first = end;
    }
    writer.string("end");
    return writer.bytes();
}
