// Heads, beards and helmets are modelled as their half with x >= 0; the
// other half is appended as the mirror image so that morphing (which moves
// the half) keeps the face symmetric.

#include "core/log/log.h"
#include "resources/characters/skin.h"
#include "resources/meshes/mesh.h"

namespace zyn::resources {

namespace {

constexpr float kCentreBand = 0.001f;  // positions with x at or below this lie on the centre line
constexpr float kCentreSeamU = 0.51f;  // a centre vertex beyond this u gets its own twin for the mirrored uv
constexpr int32_t kNoTwin = -1;

}  // namespace

void mirror_half_mesh(Mesh& mesh, bool flip_u)
{
    mesh.unshare_geometry();
    mesh.unshare_faces();
    const size_t position_count = mesh.positions.size();
    const size_t vertex_count = mesh.vertices.size();
    const size_t face_count = mesh.faces.size();
    // Faces index vertices in 16 bits: a half that cannot double stays a half.
    if (vertex_count * 2 > static_cast<size_t>(kMaxMergedMeshVertices)) {
        core::log_warning("Mesh %s has too many vertices to be mirrored.", mesh.name.c_str());
        return;
    }

    std::vector<int32_t> position_twin(position_count, kNoTwin);
    for (size_t i = 0; i < position_count; ++i) {
        const MeshPosition p = mesh.positions[i];
        if (p.rest.x <= kCentreBand)
            continue;
        position_twin[i] = static_cast<int32_t>(mesh.positions.size());
        mesh.positions.push_back({{-p.rest.x, p.rest.y, p.rest.z}, {-p.current.x, p.current.y, p.current.z}});
    }
    for (SkinRecord& record : mesh.skin_records) {
        const size_t weights = record.weights.size();
        for (size_t w = 0; w < weights; ++w) {
            const SkinWeight weight = record.weights[w];
            if (weight.position < position_count && position_twin[weight.position] != kNoTwin)
                record.weights.push_back({static_cast<uint16_t>(position_twin[weight.position]), weight.weight});
        }
    }

    std::vector<int32_t> vertex_twin(vertex_count, kNoTwin);
    const bool has_skinning = mesh.skinning.size() == vertex_count && vertex_count > 0;
    for (size_t v = 0; v < vertex_count; ++v) {
        MeshVertex vertex = mesh.vertices[v];
        const size_t p = vertex.position_index;
        const bool twinned = p < position_count && position_twin[p] != kNoTwin;
        if (twinned) {
            vertex.normal.x = -vertex.normal.x;
            vertex.current_normal.x = -vertex.current_normal.x;
            vertex.position_index = static_cast<uint16_t>(position_twin[p]);
        } else {
            MeshVertex& centre = mesh.vertices[v];
            centre.normal.x = 0.0f;
            centre.normal.normalize();
            centre.current_normal = centre.normal;
            vertex = centre;
            if (vertex.uv[0] <= kCentreSeamU)
                continue;
        }
        if (flip_u)
            vertex.uv[0] = 1.0f - vertex.uv[0];
        vertex_twin[v] = static_cast<int32_t>(mesh.vertices.size());
        mesh.vertices.push_back(vertex);
        if (has_skinning)
            mesh.skinning.push_back(mesh.skinning[v]);
    }

    for (size_t f = 0; f < face_count; ++f) {
        const MeshFace face = mesh.faces[f];
        bool any = false;
        uint16_t twin[3];
        for (int32_t k = 0; k < 3; ++k) {
            const uint16_t v = face.vertices[k];
            const int32_t t = v < vertex_count ? vertex_twin[v] : kNoTwin;
            any = any || t != kNoTwin;
            twin[k] = t != kNoTwin ? static_cast<uint16_t>(t) : v;
        }
        if (any)
            mesh.faces.push_back({{twin[0], twin[2], twin[1]}});
    }
    mesh.mark_vertices_dirty();
    mesh.mark_faces_dirty();
    mesh.sort_key_valid = false;
}

}  // namespace zyn::resources
