/*
 * Builds known meshes and height grids for the navigation tests and checks meshes for broken
 * links. The grid builder lays out corners row by row and joins them into faces, then updates what
 * is derived from them, so callers can read neighbours and centres at once. The check walks from
 * faces to edges and then from edges back to faces, and returns the first problem it meets as
 * text.
 */
#include "scene/navigation/nav_mesh_fixture.h"

namespace zyn::test_support {

using namespace scene;

std::vector<NavFace*> build_grid_mesh(AiMesh& mesh, int32_t columns, int32_t rows, float size, float z)
{
    std::vector<NavVertex*> corners;
    for (int32_t j = 0; j <= rows; ++j)
        for (int32_t i = 0; i <= columns; ++i)
            corners.push_back(&mesh.add_vertex({static_cast<float>(i) * size, static_cast<float>(j) * size, z}));
    // Corners are stored row by row with one more corner than columns in a row: with 2 columns,
    // corner (1, 2) is at index 2 * 3 + 1 = 7.
    const auto corner = [&](int32_t i, int32_t j) { return corners[static_cast<size_t>(j * (columns + 1) + i)]; };
    std::vector<NavFace*> faces;
    // Starting at the lower left corner fixes the sides: edge 0 is the bottom, 1 the right, 2 the
    // top and 3 the left. Tests rely on this order.
    for (int32_t j = 0; j < rows; ++j)
        for (int32_t i = 0; i < columns; ++i)
            faces.push_back(&mesh.add_face({corner(i, j), corner(i + 1, j), corner(i + 1, j + 1), corner(i, j + 1)}));
    mesh.update_face_centres();
    return faces;
}

TerrainGrid make_height_grid(int32_t cells_x, int32_t cells_y, float cell_size,
                             const std::function<float(float, float)>& height)
{
    TerrainGrid grid;
    grid.cell_size = cell_size;
    grid.init(cells_x, cells_y);
    // Heights belong to vertices, one more than the cells in each direction, so both loops include
    // their end.
    for (int32_t x = 0; x <= cells_x; ++x)
        for (int32_t y = 0; y <= cells_y; ++y)
            grid.at(x, y).height = height(static_cast<float>(x) * cell_size, static_cast<float>(y) * cell_size);
    return grid;
}

std::string check_mesh_consistency(const AiMesh& mesh)
{
    for (size_t f = 0; f < mesh.faces.size(); ++f) {
        const NavFace& face = *mesh.faces[f];
        const std::string where = "face " + std::to_string(f) + ": ";
        // Checked first because the count drives the indexing below.
        if (face.count < 3 || face.count > 4)
            return where + "corner count " + std::to_string(face.count);
        float twice_area = 0.0f;
        for (int32_t i = 0; i < face.count; ++i) {
            const NavVertex* a = face.corners[static_cast<size_t>(i)];
            const NavVertex* b = face.corners[static_cast<size_t>((i + 1) % face.count)];
            const NavEdge* edge = face.edges[static_cast<size_t>(i)];
            // Either direction is accepted, since two faces with the same winding walk their
            // shared edge in opposite directions.
            if (edge == nullptr || !((edge->a == a && edge->b == b) || (edge->a == b && edge->b == a)))
                return where + "edge " + std::to_string(i) + " does not join its corners";
            if (nav_edge_slot(*edge, &face) < 0)
                return where + "edge " + std::to_string(i) + " does not list the face";
            twice_area += a->position.x * b->position.y - b->position.x * a->position.y;
        }
        // The sum is twice the area seen from above: 200 for a 10 m square, negative when
        // clockwise. The negated test also refuses zero and NaN.
        if (!(twice_area > 0.0f))
            return where + "not counter-clockwise";
    }
    // The way back finds edges that still name a face which no longer uses them.
    for (size_t e = 0; e < mesh.edges.size(); ++e) {
        const NavEdge& edge = *mesh.edges[e];
        if (edge.face_count < 0 || edge.face_count > 2)
            return "edge " + std::to_string(e) + ": face count " + std::to_string(edge.face_count);
        for (int32_t s = 0; s < edge.face_count; ++s) {
            const NavFace* face = edge.faces[static_cast<size_t>(s)];
            bool listed = false;
            for (int32_t i = 0; i < face->count; ++i)
                listed = listed || face->edges[static_cast<size_t>(i)] == &edge;
            if (!listed)
                return "edge " + std::to_string(e) + ": a face that does not list it";
        }
    }
    return {};
}

}  // namespace zyn::test_support
