// Marks on a mesh: the newest few are kept, the oldest giving way, copies
// start clean, and a mark's centre can be carried into the mesh's space.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "core/math/math_constants.h"
#include "resources/meshes/mesh.h"
#include "resources/meshes/mesh_marks.h"

namespace zyn::resources {

namespace {

// Builds marks whose number n is stored as the point's x, so a test can tell from mesh.marks alone
// which ones survived. The tests add marks in rising number, past kMaxMeshMarks, then look at what
// is left, at a copy and at a cleared mesh. The last test needs no mesh: it checks
// mark_local_point on one hand-built frame.
MeshMark numbered_mark(int32_t n)
{
    MeshMark mark;
    mark.radius = 0.01f * static_cast<float>(n);
    mark.frame.set_identity();
    mark.point = core::Vec3{static_cast<float>(n), 0.0f, 0.0f};
    mark.intensity = 0.5f;
    mark.color = 0xFF660202;
    return mark;
}

TEST(MeshMarksTest, TheNewestMarksAreKeptAndTheOldestGiveWay)
{
    struct Case {
        int32_t added;
        int32_t oldest_kept;  // the number of the oldest mark still there
    };
    // Past the limit, the oldest kept is added - kMaxMeshMarks: with three too many, marks 0 to 2
    // are gone and 3 is the oldest. The -1 means no marks, which skips the oldest check.
    const Case cases[] = {
        {0, -1},
        {1, 0},
        {kMaxMeshMarks, 0},
        {kMaxMeshMarks + 1, 1},
        {kMaxMeshMarks + 3, 3},
        {3 * kMaxMeshMarks + 5, 2 * kMaxMeshMarks + 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.added);
        Mesh mesh;
        for (int32_t n = 0; n < c.added; ++n)
            mesh.add_mark(numbered_mark(n));
        const int32_t kept = std::min(c.added, kMaxMeshMarks);
        ASSERT_EQ(static_cast<int32_t>(mesh.marks.size()), kept);
        // Exactly the last `kept` marks, each once.
        for (int32_t n = c.added - kept; n < c.added; ++n) {
            int32_t found = 0;
            // Slot order is not assumed, since a new mark may overwrite any slot.
            for (const MeshMark& mark : mesh.marks)
                found += mark.point.x == static_cast<float>(n) ? 1 : 0;
            EXPECT_EQ(found, 1) << "mark " << n;
        }
        if (c.oldest_kept >= 0) {
            float oldest = 1e9f;
            for (const MeshMark& mark : mesh.marks)
                oldest = std::min(oldest, mark.point.x);
            EXPECT_EQ(oldest, static_cast<float>(c.oldest_kept));
        }
    }
}

TEST(MeshMarksTest, ClearedMarksStartOverAndCopiesStartWithout)
{
    Mesh mesh;
    // Going past the limit makes the marks wrap before the clear.
    for (int32_t n = 0; n < kMaxMeshMarks + 2; ++n)
        mesh.add_mark(numbered_mark(n));
    const std::unique_ptr<Mesh> copy = mesh.create_copy();
    EXPECT_TRUE(copy->marks.empty());
    mesh.clear_marks();
    EXPECT_TRUE(mesh.marks.empty());
    for (int32_t n = 0; n < kMaxMeshMarks + 1; ++n)
        mesh.add_mark(numbered_mark(100 + n));
    ASSERT_EQ(static_cast<int32_t>(mesh.marks.size()), kMaxMeshMarks);
    // Mark 100 + kMaxMeshMarks is the one that overflows, so it must replace mark 100 in slot 0.
    EXPECT_EQ(mesh.marks[0].point.x, 100.0f + kMaxMeshMarks) << "the ring starts again at the front";
}

TEST(MeshMarksTest, AMarksCentreIsCarriedIntoTheMeshsSpace)
{
    MeshMark mark;
    mark.frame.set_identity();
    mark.frame.rotate_z(core::kHalfPi);  // the mesh's x axis points along world y
    mark.frame.origin = core::Vec4{10.0f, 0.0f, 1.0f, 0.0f};
    mark.point = core::Vec3{10.0f, 2.0f, 1.5f};
    // The offset from the origin is (0, 2, 0.5); world y is the mesh's x, giving (2, 0, 0.5).
    const core::Vec3 local = mark_local_point(mark);
    EXPECT_NEAR(local.x, 2.0f, 1e-5f);
    EXPECT_NEAR(local.y, 0.0f, 1e-5f);
    EXPECT_NEAR(local.z, 0.5f, 1e-5f);
}

}  // namespace

}  // namespace zyn::resources
