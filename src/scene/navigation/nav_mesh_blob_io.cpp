// The navigation mesh's binary form, the navigation block of a scene-object
// file (layout in nav_mesh_blob.h). Reading and writing share the field
// order below; the block is checked whole before any item is made, so a
// damaged or hostile block never indexes past a list.

#include <unordered_map>

#include "core/files/binary_file_writer.h"
#include "core/text/engine_string.h"
#include "scene/navigation/ai_mesh.h"
#include "scene/navigation/nav_mesh_blob.h"
#include "scene/sites/byte_cursor.h"

namespace zyn::scene {

// Fills the mesh in the block's own order: vertices, then edges, then faces. Each list refers back
// by index to the ones before it, so the passes can't be swapped.
bool AiMesh::read(const uint8_t* bytes, size_t size, core::EngineString& error)
{
    // Clearing comes before the check, so a refused block leaves an empty mesh, not the previous
    // one.
    clear();
    if (!check_nav_mesh_blob(bytes, size, error)) {
        error = core::EngineString::format("navigation mesh refused: %s", error.c_str());
        return false;
    }
    if (size == 0)
        return true;

    ByteCursor cursor(bytes, size);
    const int32_t vertex_count = cursor.read_int();
    vertices.reserve(static_cast<size_t>(vertex_count));
    for (int32_t i = 0; i < vertex_count; ++i) {
        core::Vec3 position;
        position.x = cursor.read_float();
        position.y = cursor.read_float();
        position.z = cursor.read_float();
        add_vertex(position);
    }

    const int32_t edge_count = cursor.read_int();
    edges.reserve(static_cast<size_t>(edge_count));
    for (int32_t i = 0; i < edge_count; ++i) {
        // Each edge takes five ints, 20 bytes. The three without a use are still read, to bring
        // the cursor to the next edge.
        cursor.read_int();
        const int32_t a = cursor.read_int();
        const int32_t b = cursor.read_int();
        cursor.read_int();
        cursor.read_int();
        add_edge(*vertices[static_cast<size_t>(a)], *vertices[static_cast<size_t>(b)]);
    }

    const int32_t face_count = cursor.read_int();
    faces.reserve(static_cast<size_t>(face_count));
    for (int32_t i = 0; i < face_count; ++i) {
        NavFace& face = new_face();
        face.count = cursor.read_int();
        for (int32_t c = 0; c < face.count; ++c)
            face.corners[static_cast<size_t>(c)] = vertices[static_cast<size_t>(cursor.read_int())];
        for (int32_t c = 0; c < face.count; ++c) {
            NavEdge* edge = edges[static_cast<size_t>(cursor.read_int())];
            face.edges[static_cast<size_t>(c)] = edge;
            // face_count is the next free slot: the first face goes to slot 0, the second to slot
            // 1. Nothing here tests for a third; the check's limit of two faces per edge keeps
            // this inside the array.
            edge->faces[static_cast<size_t>(edge->face_count++)] = &face;
        }
        if (cursor.read_int() > 0)
            face.tag = cursor.read_int();
    }
    return true;
}

void AiMesh::write(std::vector<uint8_t>& bytes) const
{
    std::unordered_map<const NavVertex*, int32_t> vertex_index;
    std::unordered_map<const NavEdge*, int32_t> edge_index;
    core::BinaryFileWriter writer;
    writer.write_int(static_cast<int32_t>(vertices.size()));
    for (const NavVertex* vertex : vertices) {
        // The size is taken before the insertion, so the first vertex gets 0, the next 1, matching
        // its place in the list.
        vertex_index.emplace(vertex, static_cast<int32_t>(vertex_index.size()));
        writer.write_float(vertex->position.x);
        writer.write_float(vertex->position.y);
        writer.write_float(vertex->position.z);
    }
    writer.write_int(static_cast<int32_t>(edges.size()));
    for (const NavEdge* edge : edges) {
        edge_index.emplace(edge, static_cast<int32_t>(edge_index.size()));
        // The fields the mesh does not keep are written as 0.
        writer.write_int(0);
        // at() throws for a vertex that was not listed above, so both ends must belong to this
        // mesh.
        writer.write_int(vertex_index.at(edge->a));
        writer.write_int(vertex_index.at(edge->b));
        writer.write_int(0);
        writer.write_int(0);
    }
    writer.write_int(static_cast<int32_t>(faces.size()));
    for (const NavFace* face : faces) {
        writer.write_int(face->count);
        for (int32_t c = 0; c < face->count; ++c)
            writer.write_int(vertex_index.at(face->corners[static_cast<size_t>(c)]));
        for (int32_t c = 0; c < face->count; ++c)
            writer.write_int(edge_index.at(face->edges[static_cast<size_t>(c)]));
        // The flag is 1 rather than the tag itself, so a negative tag survives: -5 is written as
        // 1, -5, and read() takes the second int because 1 > 0. Tag 0 writes a single 0.
        writer.write_int(face->tag != 0 ? 1 : 0);
        if (face->tag != 0)
            writer.write_int(face->tag);
    }
    const core::EngineString& buffer = writer.get_buffer();
    const auto* begin = reinterpret_cast<const uint8_t*>(buffer.c_str());
    // The length bounds the copy because the binary data can hold zero bytes. Earlier contents of
    // bytes are replaced.
    bytes.assign(begin, begin + buffer.get_length());
}

}  // namespace zyn::scene
