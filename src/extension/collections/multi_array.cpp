/*
 * Builds, copies, reshapes and indexes arrays stored as trees of nodes, where inner nodes hold
 * children and last-level nodes hold elements. Sizes are validated before a tree is built or
 * grown, and the recursive helpers rely on that. The size list and the tree must always agree:
 * index checks look only at the sizes, and the tree is then walked without further tests. An empty
 * size list marks an invalid array with no root, which is why operations check validity or the
 * dimension count before touching the tree.
 */
#include "extension/collections/multi_array.h"

#include <algorithm>

namespace zyn::extension {

namespace {

// Child slots and elements of every level together; stops counting just
// past the bound, so no product overflows.
int64_t count_entries(std::span<const int32_t> sizes)
{
    // For sizes 2, 3, 4 the product runs 2, 6, 24 and the total 2, 8, 32. A size of 0 or less
    // makes its own level and all deeper ones count as 0.
    int64_t total = 0;
    int64_t product = 1;
    for (const int32_t size : sizes) {
        product *= size > 0 ? size : 0;
        total += product;
        // Testing on each round keeps the product at no more than 2^21 before the next
        // multiplication by a 32-bit size, so it stays below 2^52.
        if (total > kMaxArrayEntries)
            return kMaxArrayEntries + 1;
    }
    return total;
}

// Builds the subtree whose top node is at the given level. The sizes must already be validated,
// since a negative one would become a huge count in the cast.
template <class Element>
std::unique_ptr<ArrayNode<Element>> build_tree(std::span<const int32_t> sizes, size_t level)
{
    auto node = std::make_unique<ArrayNode<Element>>();
    const auto size = static_cast<size_t>(sizes[level]);
    if (level + 1 == sizes.size()) {
        node->elements.resize(size);
    } else {
        node->children.reserve(size);
        for (size_t i = 0; i < size; ++i)
            node->children.push_back(build_tree<Element>(sizes, level + 1));
    }
    return node;
}

template <class Element>
std::unique_ptr<ArrayNode<Element>> copy_tree(const ArrayNode<Element>& source)
{
    auto node = std::make_unique<ArrayNode<Element>>();
    // A node fills only one of its two vectors, so copying both handles inner and last-level nodes
    // alike without knowing the level.
    node->elements = source.elements;
    node->children.reserve(source.children.size());
    for (const auto& child : source.children)
        node->children.push_back(copy_tree(*child));
    return node;
}

// Gives every node of level `target` exactly sizes[target] entries.
template <class Element>
void resize_level(ArrayNode<Element>& node, std::span<const int32_t> sizes, size_t level, size_t target)
{
    // Levels above the target keep their child counts and are only walked. Changing sizes 2, 3 to
    // 2, 5 visits both children of the root and grows the elements of each from 3 to 5.
    if (level < target) {
        for (auto& child : node.children)
            resize_level(*child, sizes, level + 1, target);
        return;
    }
    const auto size = static_cast<size_t>(sizes[level]);
    if (level + 1 == sizes.size()) {
        node.elements.resize(size);
        return;
    }
    while (node.children.size() > size)
        node.children.pop_back();
    // New subtrees take their shape from the sizes passed in, which must therefore already contain
    // the new size.
    while (node.children.size() < size)
        node.children.push_back(build_tree<Element>(sizes, level + 1));
}

}  // namespace

bool array_dimensions_are_valid(std::span<const int32_t> sizes)
{
    // The empty test comes first because sizes[0] may not be read without it.
    if (sizes.empty() || sizes[0] < 0)
        return false;
    for (size_t i = 1; i < sizes.size(); ++i) {
        if (sizes[i] < 1)
            return false;
    }
    return count_entries(sizes) <= kMaxArrayEntries;
}

bool array_shape_is_within_bound(std::span<const int32_t> sizes) { return count_entries(sizes) <= kMaxArrayEntries; }

MultiArray::MultiArray(std::span<const int32_t> sizes, ArrayElementKind kind) : m_kind(kind)
{
    if (array_dimensions_are_valid(sizes))
        m_dimensions.assign(sizes.begin(), sizes.end());
}

int32_t MultiArray::dimension_size(int32_t i) const
{
    return i >= 0 && i < dimension_count() ? m_dimensions[static_cast<size_t>(i)] : -1;
}

bool MultiArray::index_path_is_valid(std::span<const int32_t> path) const
{
    // Without the validity test an empty path would match an invalid array's zero dimensions and
    // pass, and element() would then call back() on an empty path.
    if (!is_valid() || path.size() != m_dimensions.size())
        return false;
    for (size_t k = 0; k < path.size(); ++k) {
        if (path[k] < 0 || path[k] >= m_dimensions[k])
            return false;
    }
    return true;
}

template <class Element>
TypedArray<Element>::TypedArray(std::span<const int32_t> sizes) : MultiArray(sizes, kKind)
{
    if (is_valid())
        m_root = build_tree<Element>(m_dimensions, 0);
}

template <class Element>
TypedArray<Element>::TypedArray(std::span<const int32_t> sizes, std::unique_ptr<ArrayNode<Element>> root)
    : MultiArray(sizes, kKind)
{
    // Keeps sizes and root in step: if either is missing, the array ends up invalid. Whether the
    // tree really has the given shape is not checked, so the caller must guarantee it.
    if (is_valid() && root)
        m_root = std::move(root);
    else
        m_dimensions.clear();
}

template <class Element>
Element* TypedArray<Element>::element(std::span<const int32_t> path)
{
    if (!index_path_is_valid(path))
        return nullptr;
    Node* node = m_root.get();
    // Stops one index early, at the node that holds the elements. Path 1, 2, 0 goes through
    // children[1] and children[2] to elements[0]; with one dimension the loop does not run. The
    // pointer returned may dangle once the array changes shape.
    for (size_t level = 0; level + 1 < path.size(); ++level)
        node = node->children[static_cast<size_t>(path[level])].get();
    return &node->elements[static_cast<size_t>(path.back())];
}

template <class Element>
bool TypedArray<Element>::set(std::span<const int32_t> path, const Element& value)
{
    Element* target = element(path);
    if (target == nullptr)
        return false;
    *target = value;
    return true;
}

template <class Element>
bool TypedArray<Element>::fill(const Element& value)
{
    if (!is_valid())
        return false;
    for_each_element([&value](Element& element) { element = value; });
    return true;
}

template <class Element>
bool TypedArray<Element>::push_element(const Element& value)
{
    if (dimension_count() != 1)
        return false;
    const int32_t grown[] = {m_dimensions[0] + 1};
    if (m_dimensions[0] == INT32_MAX || !array_dimensions_are_valid(grown))
        return false;
    m_root->elements.push_back(value);
    ++m_dimensions[0];
    return true;
}

template <class Element>
std::optional<Element> TypedArray<Element>::pop_element()
{
    if (dimension_count() != 1 || m_dimensions[0] == 0)
        return std::nullopt;
    // The value is moved out first because pop_back destroys the last element.
    Element value = std::move(m_root->elements.back());
    m_root->elements.pop_back();
    --m_dimensions[0];
    return value;
}

template <class Element>
std::unique_ptr<MultiArray> TypedArray<Element>::copy() const
{
    if (!is_valid())
        return std::make_unique<TypedArray>(std::span<const int32_t>());
    return std::make_unique<TypedArray>(m_dimensions, copy_tree(*m_root));
}

template <class Element>
bool TypedArray<Element>::resize(int32_t dimension, int32_t size)
{
    // An invalid array has no dimensions, so this test refuses it too and m_root can be
    // dereferenced below.
    if (dimension < 0 || dimension >= dimension_count() || size < 1)
        return false;
    std::vector<int32_t> sizes = m_dimensions;
    sizes[static_cast<size_t>(dimension)] = size;
    if (!array_dimensions_are_valid(sizes))
        return false;
    // Stored before the tree changes because resize_level reads the new sizes from m_dimensions.
    m_dimensions = std::move(sizes);
    resize_level(*m_root, m_dimensions, 0, static_cast<size_t>(dimension));
    return true;
}

template <class Element>
bool TypedArray<Element>::push_array(const MultiArray& other)
{
    // The kind test is what makes the static_cast below valid, and the dimension count also rules
    // out an invalid source without a root.
    if (!has_subarrays() || other.kind() != kKind || other.dimension_count() != dimension_count() - 1)
        return false;
    // Both ranges have the same length after the test above. An array of sizes 4, 3, 2 accepts one
    // of 3, 2; an empty list never matches, as dimensions past the first are at least 1.
    if (!std::equal(m_dimensions.begin() + 1, m_dimensions.end(), other.dimensions().begin()))
        return false;
    std::vector<int32_t> sizes = m_dimensions;
    if (sizes[0] == INT32_MAX)
        return false;
    ++sizes[0];
    if (!array_dimensions_are_valid(sizes))
        return false;
    const auto& source = static_cast<const TypedArray&>(other);
    m_root->children.push_back(copy_tree(*source.m_root));
    m_dimensions = std::move(sizes);
    return true;
}

template <class Element>
std::unique_ptr<MultiArray> TypedArray<Element>::pop_array()
{
    if (!has_subarrays() || m_dimensions[0] == 0)
        return nullptr;
    std::unique_ptr<Node> last = std::move(m_root->children.back());
    m_root->children.pop_back();
    --m_dimensions[0];
    // Popping from sizes 4, 3, 2 leaves 3, 3, 2 and returns an array of 3, 2. The node is moved,
    // not copied, and the new array takes its own copy of the sizes.
    return std::make_unique<TypedArray>(std::span<const int32_t>(m_dimensions).subspan(1), std::move(last));
}

// The member bodies above are visible only in this source, so other sources link to these
// instantiations. A further element type needs a line here and an extern one in the header.
template class TypedArray<int32_t>;
template class TypedArray<core::EngineString>;
template class TypedArray<core::Position>;

std::unique_ptr<MultiArray> make_array(int32_t kind, std::span<const int32_t> sizes)
{
    // An unknown kind gives null, but bad sizes still give an object, so a caller has to check
    // both the pointer and is_valid().
    switch (kind) {
    case kIntElements:
        return std::make_unique<IntArray>(sizes);
    case kStringElements:
        return std::make_unique<StringArray>(sizes);
    case kPositionElements:
        return std::make_unique<PositionArray>(sizes);
    default:
        return nullptr;
    }
}

}  // namespace zyn::extension
