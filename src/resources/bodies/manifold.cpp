/*
 * Builds a polygon graph from a text file or from face bodies, then derives what follows from its
 * shape. read() parses vertices and faces and ends in build_adjacency(), while add_body() and
 * add_polygon() only append, so build_adjacency() must run after the last added face. It works in
 * two passes: the first pairs face sides into edges, the second turns those edges into neighbours
 * and default costs and measures each face. The bounds come last, from the vertices alone.
 */
#include "resources/bodies/manifold.h"

#include <algorithm>
#include <cfloat>

#include "core/files/text_file_reader.h"
#include "core/log/log.h"
#include "resources/bodies/body.h"

namespace zyn::resources {

namespace {

// Reserved ahead of reading; larger counts grow as they are read, so a
// count the file cannot back ends at its end-of-file stop, not in an allocation.
constexpr int32_t kReserveLimit = 1 << 16;

// For (0,0,0), (1,0,0), (0,1,0) this gives (0,0,1): the normal faces the side from which the
// points run counter-clockwise.
core::Vec3 polygon_normal(const core::Vec3& p0, const core::Vec3& p1, const core::Vec3& p2)
{
    return (p1 - p0).cross(p2 - p0).normalized();
}

}  // namespace

bool ManifoldKindFilter::admits(int32_t kind) const
{
    // has_allowed() has to come first: with all three slots at -1, no kind from 0 up would match
    // and every one of them would be refused.
    if (has_allowed() && kind != allowed[0] && kind != allowed[1] && kind != allowed[2])
        return false;
    // A forbidden kind loses even when it is also allowed: with 2 in both lists, kind 2 is
    // refused.
    return !((forbidden[0] >= 0 && kind == forbidden[0]) || (forbidden[1] >= 0 && kind == forbidden[1]));
}

bool Manifold::read(core::TextFileReader& reader, core::EngineString& error)
{
    const char* path = reader.get_path().c_str();
    vertices.clear();
    faces.clear();
    edges.clear();
    int32_t vertex_count = 0;
    reader.read_int(vertex_count);
    // Must precede the reserve: a negative count cast to size_t would ask for an enormous
    // allocation.
    if (vertex_count < 0) {
        error = core::EngineString::format("%s: a negative vertex count (%d)", path, vertex_count);
        return false;
    }
    vertices.reserve(static_cast<size_t>(std::min(vertex_count, kReserveLimit)));
    for (int32_t i = 0; i < vertex_count; ++i) {
        // The reference holds only until the next emplace_back, which may move the vertices once
        // the count passes the reserve.
        ManifoldVertex& vertex = vertices.emplace_back();
        reader.read_float(vertex.position.x);
        reader.read_float(vertex.position.y);
        reader.read_float(vertex.position.z);
    }
    int32_t face_count = 0;
    reader.read_int(face_count);
    if (face_count < 0) {
        error = core::EngineString::format("%s: a negative face count (%d)", path, face_count);
        return false;
    }
    faces.reserve(static_cast<size_t>(std::min(face_count, kReserveLimit)));
    for (int32_t i = 0; i < face_count; ++i) {
        ManifoldFace& face = faces.emplace_back();
        int32_t kind = 0;
        reader.read_int(kind);
        face.kind = static_cast<int16_t>(kind);
        reader.read_uint(face.flags);
        reader.read_int(face.count);
        // Checked before the loop below, which writes into arrays of four slots.
        if (face.count < 3 || face.count > ManifoldFace::kMaxVertices) {
            error = core::EngineString::format("%s, face %d: %d vertices (a face has 3 or 4)", path, i, face.count);
            return false;
        }
        for (int32_t j = 0; j < face.count; ++j) {
            reader.read_int(face.vertex[static_cast<size_t>(j)]);
            const int32_t index = face.vertex[static_cast<size_t>(j)];
            // The vertices stand before the faces in the file, so each index can be checked as it
            // is read. A false return leaves the faces read so far in place, without adjacency.
            if (index < 0 || index >= vertex_count) {
                error = core::EngineString::format("%s, face %d: vertex index %d outside the %d vertices", path, i,
                                                   index, vertex_count);
                return false;
            }
        }
    }
    build_adjacency();
    return true;
}

void Manifold::add_body(Body& body)
{
    // Parts are visited depth first, so face numbers follow the order of the parts, nested
    // composites included.
    if (body.type() == BodyType::composite) {
        for (const std::unique_ptr<Body>& part : static_cast<CompositeBody&>(body).parts)
            add_body(*part);
        return;
    }
    if (body.type() != BodyType::face)
        return;
    auto& face_body = static_cast<FaceBody&>(body);
    // A face of fewer than three points is no polygon: it joins nothing.
    if (face_body.point_count < 3)
        return;
    // World points are copied as they stand now, so the body must be placed before it is added;
    // moving it later does not move the face.
    core::Vec3 points[FaceBody::kMaxPoints];
    for (int32_t i = 0; i < face_body.point_count; ++i)
        points[i] = face_body.world_points[i].to_vec3();
    face_body.index = add_polygon(face_body.point_count, points);
    // add_polygon appends, so back() is the face just made. The pointer does not own the body,
    // which has to outlive its use through the face.
    faces.back().body = &face_body;
}

// Every polygon brings its own vertices, even where it touches another. Sides are matched by
// vertex index, not by position, so two quads added side by side have eight vertices and do not
// become neighbours.
int32_t Manifold::add_polygon(int32_t n, const core::Vec3* points)
{
    // Five points keep the first four; a smaller n is raised to 3, so `points` must hold at least
    // three.
    n = std::clamp(n, 3, ManifoldFace::kMaxVertices);
    const core::Vec3 normal = polygon_normal(points[0], points[1], points[2]);
    ManifoldFace face;
    face.count = n;
    for (int32_t i = 0; i < n; ++i) {
        face.vertex[static_cast<size_t>(i)] = static_cast<int32_t>(vertices.size());
        vertices.push_back(ManifoldVertex{points[i], normal, 0.0f});
    }
    faces.push_back(face);
    return face_count() - 1;
}

// Sides are matched to edges through the edges ending at each vertex: the
// same side seen from a neighbour wound the other way is an edge from b to
// a already listed at a.
void Manifold::build_adjacency()
{
    const int32_t vertex_count = static_cast<int32_t>(vertices.size());
    // One flat table with kMaxEdgesAtVertex (32) slots per vertex: the list of vertex 3 starts at
    // slot 96, and edge_counts tells how many of its slots are filled.
    std::vector<int32_t> edges_at(static_cast<size_t>(vertex_count) * kMaxEdgesAtVertex);
    std::vector<int32_t> edge_counts(static_cast<size_t>(vertex_count), 0);
    edges.clear();
    for (int32_t f = 0; f < face_count(); ++f) {
        ManifoldFace& face = faces[static_cast<size_t>(f)];
        for (int32_t i = 0; i < face.count; ++i) {
            const size_t side = static_cast<size_t>(i);
            const int32_t a = face.vertex[side];
            const int32_t b = face.vertex[static_cast<size_t>((i + 1) % face.count)];
            // Cleared first, so that a side left without an edge below does not keep one from an
            // earlier build.
            face.edge[side] = -1;
            const bool valid = a >= 0 && a < vertex_count && b >= 0 && b < vertex_count;
            int32_t found = -1;
            if (valid) {
                const int32_t* listed = &edges_at[static_cast<size_t>(a) * kMaxEdgesAtVertex];
                for (int32_t k = 0; k < edge_counts[static_cast<size_t>(a)]; ++k) {
                    const ManifoldEdge& edge = edges[static_cast<size_t>(listed[k])];
                    // Triangle (0,1,2) lists its edge 1 to 2 at vertex 2. Triangle (2,1,3) then
                    // looks up its side 2 to 1 at vertex 2, finds an edge coming from 1 and shares
                    // it. The second test keeps a side whose two ends are the same vertex from
                    // matching.
                    if (edge.from == b && edge.to != b)
                        found = listed[k];
                }
            }
            if (found >= 0) {
                ManifoldEdge& edge = edges[static_cast<size_t>(found)];
                edge.face_b = f;
                edge.face_count = std::min(edge.face_count + 1, 2);
                face.edge[side] = found;
                continue;
            }
            const int32_t listed_at_b = valid ? edge_counts[static_cast<size_t>(b)] : 0;
            // The limit keeps a full list from running into the slots of the next vertex. A side
            // refused here keeps edge -1 and so acts as a border.
            if (!valid || listed_at_b >= kMaxEdgesAtVertex) {
                core::log_warning_once("Manifold build failure (%d, %d, %d, %d, %d)", a, b, vertex_count, face_count(),
                                       listed_at_b);
                continue;
            }
            face.edge[side] = static_cast<int32_t>(edges.size());
            edges_at[static_cast<size_t>(b) * kMaxEdgesAtVertex + static_cast<size_t>(listed_at_b)] = face.edge[side];
            ++edge_counts[static_cast<size_t>(b)];
            edges.push_back(ManifoldEdge{1, f, -1, a, b, core::Vec3()});
        }
    }
    // Faces added by code may name vertices that do not exist: those sides
    // have no edge (above), and such a vertex counts as the origin below.
    auto position_of = [&](int32_t v) {
        return v >= 0 && v < vertex_count ? vertices[static_cast<size_t>(v)].position : core::Vec3();
    };
    // Needs a pass of its own: an edge's second face is known only once all faces have been
    // through the loop above.
    for (int32_t f = 0; f < face_count(); ++f) {
        ManifoldFace& face = faces[static_cast<size_t>(f)];
        core::Vec3 sum;
        for (int32_t i = 0; i < face.count; ++i) {
            const size_t side = static_cast<size_t>(i);
            face.neighbour[side] = -1;
            if (face.edge[side] >= 0) {
                const ManifoldEdge& edge = edges[static_cast<size_t>(face.edge[side])];
                face.neighbour[side] = edge.face_a == f ? edge.face_b : edge.face_a;
            }
            // Every rebuild resets the costs, so compute_side_costs has to run after it, not
            // before.
            face.cost[side] = face.neighbour[side] >= 0 ? 1.0f : 0.0f;
            sum += position_of(face.vertex[side]);
        }
        if (face.count > 0)
            face.centre = sum * (1.0f / static_cast<float>(face.count));
        const core::Vec3 p0 = position_of(face.vertex[0]);
        const core::Vec3 p2 = position_of(face.vertex[2]);
        const core::Vec3 twice = (position_of(face.vertex[1]) - p0).cross(p2 - p0);
        face.normal = twice.normalized();
        // The cross product's length is twice the triangle's area. A quad adds the triangle p0,
        // p2, p3: a unit square gives 0.5 + 0.5 = 1.
        face.area = 0.5f * twice.length();
        if (face.count == 4)
            face.area += 0.5f * (p2 - p0).cross(position_of(face.vertex[3]) - p0).length();
    }
    for (ManifoldEdge& edge : edges)
        edge.midpoint = (position_of(edge.from) + position_of(edge.to)) * 0.5f;
    compute_bounds();
}

void Manifold::compute_bounds()
{
    // Starting from reversed extremes lets the first vertex set both corners. With no vertices,
    // min stays above max.
    min = core::Vec4{FLT_MAX, FLT_MAX, FLT_MAX, 0.0f};
    max = core::Vec4{-FLT_MAX, -FLT_MAX, -FLT_MAX, 0.0f};
    for (const ManifoldVertex& vertex : vertices) {
        const core::Vec3& p = vertex.position;
        min = core::Vec4{std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z), 0.0f};
        max = core::Vec4{std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z), 0.0f};
    }
}

}  // namespace zyn::resources
