#pragma once
// The walk of Bullet's box query (btDbvtBroadphase::aabbTest) over the
// broadphase's two trees, written where the compiler sees the callback: the
// same nodes tested the same way and the same proxies handed over in the
// same order, without a virtual call for each proxy met and another for
// each inner step. Only the Bullet backend's files include this.

#include <array>
#include <cstddef>
#include <vector>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

namespace zyn::platform {

namespace broadphase_walk {

// A node's box against the query's, as the tree walk compares them: each
// side in turn, touching included; a side that is no number fails.
inline bool node_meets(const btDbvtVolume& node, const btVector3& low, const btVector3& high)
{
    const btVector3& node_low = node.Mins();
    const btVector3& node_high = node.Maxs();
    return node_low.x() <= high.x() && node_high.x() >= low.x() && node_low.y() <= high.y() &&
           node_high.y() >= low.y() && node_low.z() <= high.z() && node_high.z() >= low.z();
}

// Nodes waiting on the walk's stack before it needs the heap.
constexpr size_t kKeptOnStack = 64;

// One tree as btDbvt::collideTV walks it: the last node pushed is tested
// first, and an inner node pushes its first child, then its second.
template <class Callback>
void walk_tree(const btDbvtNode* root, const btVector3& low, const btVector3& high, Callback& callback)
{
    if (!root)
        return;
    std::array<const btDbvtNode*, kKeptOnStack> kept;
    std::vector<const btDbvtNode*> grown;
    const btDbvtNode** stack = kept.data();
    size_t room = kept.size();
    size_t size = 0;
    stack[size++] = root;
    do {
        const btDbvtNode* node = stack[--size];
        if (!node_meets(node->volume, low, high))
            continue;
        if (node->isleaf()) {
            callback.process(static_cast<const btDbvtProxy*>(node->data));
            continue;
        }
        if (size + 2 > room) {
            if (grown.empty())
                grown.assign(stack, stack + size);
            grown.resize(2 * room);
            stack = grown.data();
            room = grown.size();
        }
        stack[size++] = node->childs[0];
        stack[size++] = node->childs[1];
    } while (size > 0);
}

}  // namespace broadphase_walk

// Hands `callback.process` every proxy btDbvtBroadphase::aabbTest would hand
// it for the box low..high, in the same order: the moving set's tree first,
// then the fixed set's.
template <class Callback>
void walk_broadphase_box(const btDbvtBroadphase& broadphase, const btVector3& low, const btVector3& high,
                         Callback& callback)
{
    broadphase_walk::walk_tree(broadphase.m_sets[0].m_root, low, high, callback);
    broadphase_walk::walk_tree(broadphase.m_sets[1].m_root, low, high, callback);
}

}  // namespace zyn::platform
