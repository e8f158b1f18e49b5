/*
 * Serialises a document of resource records into the bytes of a BRF file. The records are cut into
 * runs of neighbours of one type, and each run becomes a section: a type token, a count, then the
 * records' own data. One writer is passed through the whole run, so the order of the calls is the
 * layout of the file.
 */
#include "brf_writer.h"

#include "resources/body.h"
#include "resources/material.h"
#include "resources/mesh.h"
#include "resources/physics_material.h"
#include "resources/resource_file_writer.h"
#include "resources/shader.h"
#include "resources/skeleton.h"
#include "resources/skeleton_anim.h"
#include "resources/texture.h"

namespace {

const char* section_token(ResourceType type)
{
    switch (type) {
    case ResourceType::mesh: return "mesh";
    case ResourceType::texture: return "texture";
    case ResourceType::shader: return "shader";
    case ResourceType::material: return "material";
    case ResourceType::body: return "body";
    case ResourceType::skeleton: return "skeleton";
    case ResourceType::skeleton_anim: return "skeleton_anim";
    case ResourceType::physics_material: return "physics_material";
    case ResourceType::technique: return nullptr;
    }
    return nullptr;
}

// The cast trusts get_type(), so a record's type must match its real class. Of these kinds only
// meshes are written according to the version.
void write_record(ResourceFileWriter& writer, Resource& record, int32_t version)
{
    switch (record.get_type()) {
    case ResourceType::mesh: static_cast<Mesh&>(record).transfer(writer, version); break;
    case ResourceType::texture: static_cast<Texture&>(record).transfer(writer); break;
    case ResourceType::shader: static_cast<Shader&>(record).transfer(writer); break;
    case ResourceType::material: static_cast<Material&>(record).transfer(writer); break;
    case ResourceType::body: static_cast<BodyResource&>(record).write(writer); break;
    case ResourceType::skeleton: static_cast<Skeleton&>(record).transfer(writer); break;
    case ResourceType::skeleton_anim: static_cast<SkeletonAnim&>(record).transfer(writer); break;
    case ResourceType::physics_material: static_cast<PhysicsMaterial&>(record).transfer(writer); break;
    case ResourceType::technique: break;
    }
}

}  // namespace

std::string write_brf(const BrfDocument& document)
{
    ResourceFileWriter writer;
    // A negative version means no "rfver " header; the records are then written as version 0.
    if (document.version >= 0) {
        writer.string("rfver ");
        writer.i32(document.version);
    }
    const int32_t version = document.version < 0 ? 0 : document.version;
    const auto& records = document.records;
    // Only neighbours are grouped and nothing is sorted: mesh, mesh, material, mesh gives sections
    // of 2, 1 and 1. Without records only "end" is written.
    for (size_t first = 0; first < records.size();) {
        const ResourceType type = records[first]->get_type();
        size_t end = first;
        while (end < records.size() && records[end]->get_type() == type)
            ++end;
        writer.string(section_token(type));
        writer.i32(static_cast<int32_t>(end - first));
        for (size_t i = first; i < end; ++i)
            write_record(writer, *records[i], version);
        // The next run starts where this one stopped; end is at least first + 1, so the loop
        // advances.
        first = end;
    }
    writer.string("end");
    return writer.bytes();
}
