#pragma once
// Inertias along a joint tree: a light body hanging from a heavy one (a hand
// on an arm) makes the solver jitter, so each body's inertia is raised until
// no body joined to another has less than 1/factor of its neighbour's.

#include <cstdint>
#include <utility>
#include <vector>

namespace zyn::platform {

// `inertias[i]` is body i's largest principal inertia, `parents[i]` the
// index of the body it hangs from (-1 for a root; a parent index out of
// range counts as none). The inertias are only ever raised: first from the
// leaves up (a parent at least max(child) / factor), then from the roots
// down (a child at least parent / factor). A factor of 1 or less, or lists
// of different lengths, change nothing.
void balance_tree_inertias(std::vector<float>& inertias, const std::vector<int32_t>& parents, float factor);

// The parent of each of `count` bodies in the tree that the joints (pairs of
// body indices, in either direction) span from `root`: -1 for the root and
// for bodies the joints do not reach from it.
std::vector<int32_t> joint_tree_parents(int32_t count, const std::vector<std::pair<int32_t, int32_t>>& joints,
                                        int32_t root);

}  // namespace zyn::platform
