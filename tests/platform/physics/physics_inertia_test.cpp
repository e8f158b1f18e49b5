// Evening out the inertias along a joint tree, and the tree the joints span.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/physics/physics_inertia.h"

namespace zyn::platform {
namespace {

// Raising runs in both directions along the tree: a heavy body lifts its parent to its own inertia
// divided by the factor, and a parent then lifts its children the same way. Values only go up.
// With factor 1.5, {1, 9, 1} with two siblings under body 0 becomes 9 / 1.5 = 6 for the parent,
// then 6 / 1.5 = 4 for the light sibling.
TEST(PhysicsInertiaTest, InertiasAreRaisedUntilJoinedBodiesAreWithinTheFactor)
{
    struct Case {
        const char* name;
        std::vector<float> inertias;
        // Index of each body's parent in the same list, -1 for a root; parents may come after
        // their children.
        std::vector<int32_t> parents;
        float factor;
        std::vector<float> expected;
    };
    const Case cases[] = {
        {"a light hand below a heavy arm", {9.0f, 1.0f}, {-1, 0}, 1.5f, {9.0f, 6.0f}},
        {"a heavy hand lifts its arm", {1.0f, 9.0f}, {-1, 0}, 1.5f, {6.0f, 9.0f}},
        {"a chain is raised from its heaviest end", {9.0f, 1.0f, 1.0f}, {-1, 0, 1}, 1.5f, {9.0f, 6.0f, 4.0f}},
        {"a heavy leaf raises its whole branch", {1.0f, 1.0f, 9.0f}, {-1, 0, 1}, 1.5f, {4.0f, 6.0f, 9.0f}},
        {"siblings follow their raised parent", {1.0f, 9.0f, 1.0f}, {-1, 0, 0}, 1.5f, {6.0f, 9.0f, 4.0f}},
        {"children listed before their parent", {1.0f, 9.0f}, {1, -1}, 1.5f, {6.0f, 9.0f}},
        {"bodies already within the factor stay", {3.0f, 2.5f, 2.0f}, {-1, 0, 1}, 1.5f, {3.0f, 2.5f, 2.0f}},
        {"two trees apart", {9.0f, 1.0f, 4.0f, 1.0f}, {-1, 0, -1, 2}, 2.0f, {9.0f, 4.5f, 4.0f, 2.0f}},
        {"a factor of 1 changes nothing", {9.0f, 1.0f}, {-1, 0}, 1.0f, {9.0f, 1.0f}},
        {"a parent out of range counts as none", {9.0f, 1.0f}, {-1, 7}, 1.5f, {9.0f, 1.0f}},
        {"lists of different lengths change nothing", {9.0f, 1.0f}, {-1}, 1.5f, {9.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> inertias = c.inertias;
        balance_tree_inertias(inertias, c.parents, c.factor);
        ASSERT_EQ(inertias.size(), c.expected.size());
        for (size_t i = 0; i < inertias.size(); ++i)
            EXPECT_FLOAT_EQ(inertias[i], c.expected[i]) << "body " << i;
    }
}

// Joints are undirected pairs here, so the chosen root alone decides which end is the parent: the
// same chain 0-1-2 gives {-1, 0, 1} from root 0 and {1, 2, -1} from root 2.
TEST(PhysicsInertiaTest, TheJointsSpanATreeFromTheRootWhicheverWayTheyPoint)
{
    struct Case {
        const char* name;
        int32_t count;
        std::vector<std::pair<int32_t, int32_t>> joints;
        int32_t root;
        std::vector<int32_t> expected;
    };
    // In the loop case bodies 1 and 2 both have a joint to root 0, so each hangs directly below it
    // and the joint between them is left out.
    const Case cases[] = {
        {"child to parent", 3, {{1, 0}, {2, 1}}, 0, {-1, 0, 1}},
        {"rooted at the far end", 3, {{1, 0}, {2, 1}}, 2, {1, 2, -1}},
        {"a body no joint reaches", 3, {{1, 0}}, 0, {-1, 0, -1}},
        {"a loop is cut where it closes", 3, {{1, 0}, {2, 1}, {0, 2}}, 0, {-1, 0, 0}},
        {"joints naming unknown bodies", 2, {{1, 0}, {5, 1}, {-1, 0}}, 0, {-1, 0}},
        {"a root out of range", 2, {{1, 0}}, 4, {-1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(joint_tree_parents(c.count, c.joints, c.root), c.expected);
    }
}

}  // namespace
}  // namespace zyn::platform
