/*
 * Walks a navigation block from front to back without building anything, checking that counts fit
 * the data and indices fall inside their lists. The order is fixed, vertices, edges, then faces,
 * because each part is checked against the counts read before it. The cursor carries the failure
 * through the loops, and the end turns it into one message with its byte position.
 */
#include "scene/navigation/nav_mesh_blob.h"

#include <vector>

#include "core/text/engine_string.h"
#include "scene/sites/byte_cursor.h"

namespace zyn::scene {

namespace {

constexpr size_t kVertexBytes = 12;
constexpr size_t kEdgeBytes = 20;
// The smallest face: its corner count, one vertex and one edge index per corner, and the word
// telling whether a tag follows. Three corners make 4 + 24 + 4 = 32 bytes.
constexpr size_t kMinFaceBytes = 4 + 2 * 4 * kMinNavFaceCorners + 4;

bool in_list(int32_t index, int32_t count) { return index >= 0 && index < count; }

}  // namespace

bool check_nav_mesh_blob(const uint8_t* bytes, size_t size, core::EngineString& error)
{
    if (size == 0)
        return true;
    ByteCursor cursor(bytes, size);
    const int32_t vertex_count = cursor.read_int();
    if (cursor.expect_items(vertex_count, kVertexBytes, "navigation vertex count past the end of the data"))
        cursor.take(static_cast<size_t>(vertex_count) * kVertexBytes);

    const int32_t edge_count = cursor.read_int();
    std::vector<uint8_t> faces_per_edge;
    // The counters are allocated only once the count is known to fit the data, so a huge count in
    // a short block reserves nothing.
    if (cursor.expect_items(edge_count, kEdgeBytes, "navigation edge count past the end of the data"))
        faces_per_edge.assign(static_cast<size_t>(edge_count), 0);
    for (int32_t i = 0; i < edge_count && cursor.ok(); ++i) {
        cursor.read_int();
        const int32_t end_a = cursor.read_int();
        const int32_t end_b = cursor.read_int();
        cursor.read_int();
        cursor.read_int();
        // The cursor is asked first, so a read that ran out of data is not judged as a bad index.
        if (cursor.ok() && (!in_list(end_a, vertex_count) || !in_list(end_b, vertex_count)))
            cursor.fail("navigation edge end outside the vertex list");
    }

    const int32_t face_count = cursor.read_int();
    cursor.expect_items(face_count, kMinFaceBytes, "navigation face count past the end of the data");
    for (int32_t i = 0; i < face_count && cursor.ok(); ++i) {
        const int32_t corners = cursor.read_int();
        if (cursor.ok() && (corners < kMinNavFaceCorners || corners > kMaxNavFaceCorners)) {
            cursor.fail("navigation face corner count outside 3..4");
            break;
        }
        for (int32_t c = 0; c < corners && cursor.ok(); ++c) {
            if (!in_list(cursor.read_int(), vertex_count) && cursor.ok())
                cursor.fail("navigation face corner outside the vertex list");
        }
        for (int32_t c = 0; c < corners && cursor.ok(); ++c) {
            const int32_t edge = cursor.read_int();
            if (!cursor.ok())
                break;
            // The range test must come before the counter is touched, as the index comes straight
            // from the data. Counting stops at the third use, so a byte per edge cannot overflow.
            if (!in_list(edge, edge_count))
                cursor.fail("navigation face edge outside the edge list");
            else if (++faces_per_edge[static_cast<size_t>(edge)] > 2)
                cursor.fail("navigation edge shared by more than two faces");
        }
        // The tag is present only after a positive word; reading it regardless would shift every
        // later face.
        if (cursor.read_int() > 0)
            cursor.read_int();
    }
    if (!cursor.ok()) {
        error = core::EngineString::format("%s at byte %zu", cursor.failure(), cursor.failure_position());
        return false;
    }
    return true;
}

}  // namespace zyn::scene
