#include "platform/physics/physics_inertia.h"

#include <algorithm>

namespace zyn::platform {

namespace {

// The bodies in an order that puts every parent before its children (a
// cycle's bodies are left out: they have no root to start from).
std::vector<int32_t> roots_first(const std::vector<int32_t>& parents)
{
    const int32_t count = static_cast<int32_t>(parents.size());
    std::vector<std::vector<int32_t>> children(static_cast<size_t>(count));
    std::vector<int32_t> order;
    order.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        const int32_t parent = parents[static_cast<size_t>(i)];
        if (parent >= 0 && parent < count && parent != i)
            children[static_cast<size_t>(parent)].push_back(i);
        else
            order.push_back(i);
    }
    for (size_t next = 0; next < order.size(); ++next) {
        for (const int32_t child : children[static_cast<size_t>(order[next])])
            order.push_back(child);
    }
    return order;
}

}  // namespace

void balance_tree_inertias(std::vector<float>& inertias, const std::vector<int32_t>& parents, float factor)
{
    if (factor <= 1.0f || inertias.size() != parents.size())
        return;
    const std::vector<int32_t> order = roots_first(parents);
    const int32_t count = static_cast<int32_t>(parents.size());
    auto parent_of = [&](int32_t i) {
        const int32_t parent = parents[static_cast<size_t>(i)];
        return parent >= 0 && parent < count && parent != i ? parent : -1;
    };
    // Leaves up: a parent carries at least a share of its heaviest child.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const int32_t parent = parent_of(*it);
        if (parent >= 0) {
            float& held = inertias[static_cast<size_t>(parent)];
            held = std::max(held, inertias[static_cast<size_t>(*it)] / factor);
        }
    }
    // Roots down: a child is never much lighter than what it hangs from.
    // A raised child stays below its parent, so the first pass still holds.
    for (const int32_t i : order) {
        const int32_t parent = parent_of(i);
        if (parent >= 0) {
            float& own = inertias[static_cast<size_t>(i)];
            own = std::max(own, inertias[static_cast<size_t>(parent)] / factor);
        }
    }
}

std::vector<int32_t> joint_tree_parents(int32_t count, const std::vector<std::pair<int32_t, int32_t>>& joints,
                                        int32_t root)
{
    std::vector<int32_t> parents(static_cast<size_t>(std::max(count, 0)), -1);
    if (root < 0 || root >= count)
        return parents;
    std::vector<uint8_t> reached(parents.size(), 0);
    reached[static_cast<size_t>(root)] = 1;
    std::vector<int32_t> queue{root};
    for (size_t next = 0; next < queue.size(); ++next) {
        const int32_t at = queue[next];
        for (const auto& [a, b] : joints) {
            const int32_t other = a == at ? b : (b == at ? a : -1);
            if (other < 0 || other >= count || reached[static_cast<size_t>(other)])
                continue;
            reached[static_cast<size_t>(other)] = 1;
            parents[static_cast<size_t>(other)] = at;
            queue.push_back(other);
        }
    }
    return parents;
}

}  // namespace zyn::platform
