#pragma once
// MultiArray: the dense arrays of one to fourteen dimensions that module
// scripts create and hold by handle, whose elements are 32-bit integers,
// byte strings or positions. An array with sizes d0 .. d(n-1) is a tree of
// nodes: a node of level L < n-1 holds d(L) child nodes, a node of the last
// level d(n-1) elements; every node is owned by its parent, the root by the
// array. Dimension 0 may be empty (a list filled by pushing), no other may.
// An array built from sizes that break that rule is invalid: it keeps no
// sizes and no tree, and every operation on it fails.
//
// New elements are 0, the empty text and the identity position. The number
// of entries (child slots and elements of every level together) is bounded
// by kMaxArrayEntries: a shape beyond it is refused like an invalid one.
// Main thread only. The file form is in array_file.cpp, sorting in array_sort.cpp.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <type_traits>
#include <vector>

#include "core/math/position.h"
#include "core/text/engine_string.h"

namespace zyn::extension {

enum ArrayElementKind : int32_t {
    kIntElements = 0,
    kStringElements = 1,
    kPositionElements = 2,
};
constexpr int32_t kArrayElementKindCount = 3;

constexpr int32_t kMaxArrayDimensions = 14;
constexpr int64_t kMaxArrayEntries = int64_t{1} << 21;

// Whether sizes make a valid array: at least one, dimension 0 at least 0,
// the others at least 1, and no more entries than kMaxArrayEntries.
[[nodiscard]] bool array_dimensions_are_valid(std::span<const int32_t> sizes);
// The entry bound alone (sizes of any sign count as their magnitude 0 or more).
[[nodiscard]] bool array_shape_is_within_bound(std::span<const int32_t> sizes);

// How the next sort compares keys. One record that every sort operation
// sets before it sorts; the sort works on its own copy.
struct ArraySortOptions {
    bool descending = false;
    bool case_insensitive = false;
    int32_t script_id = -1;  // the comparator script; -1 the built-in comparison

    // Built-in comparison: when 0 <= mode <= maximum, descending = bit 0 and
    // case-insensitive = bit 1 and true; otherwise the flags stay, and false.
    [[nodiscard]] bool set(int32_t mode, int32_t maximum);
    // A comparator script: true and stored when 0 <= id < the script count.
    [[nodiscard]] bool set_script(int32_t id);
};
ArraySortOptions& array_sort_options();

class MultiArray {
public:
    virtual ~MultiArray() = default;
    MultiArray(const MultiArray&) = delete;
    MultiArray& operator=(const MultiArray&) = delete;

    [[nodiscard]] bool is_valid() const { return !m_dimensions.empty(); }
    [[nodiscard]] int32_t dimension_count() const { return static_cast<int32_t>(m_dimensions.size()); }
    // The size of dimension i, or -1 when i is not below the dimension count.
    [[nodiscard]] int32_t dimension_size(int32_t i) const;
    [[nodiscard]] const std::vector<int32_t>& dimensions() const { return m_dimensions; }
    [[nodiscard]] ArrayElementKind kind() const { return m_kind; }
    [[nodiscard]] bool has_subarrays() const { return dimension_count() >= 2; }
    // One index per dimension, each within its size.
    [[nodiscard]] bool index_path_is_valid(std::span<const int32_t> path) const;
    // True while a sort of this array runs a comparator script, which must
    // not change the array's shape or free it.
    [[nodiscard]] bool is_sorting() const { return m_sorting; }

    // A deep copy of the same kind, sizes and elements.
    [[nodiscard]] virtual std::unique_ptr<MultiArray> copy() const = 0;
    // Writes the array file; false when invalid or the file cannot be written.
    [[nodiscard]] virtual bool save(const core::EngineString& path) const = 0;
    // Every node of that level gets exactly `size` entries (new ones built,
    // surplus ones freed from the last backwards); false for a dimension
    // outside the array, a size below 1 or a shape beyond the entry bound.
    [[nodiscard]] virtual bool resize(int32_t dimension, int32_t size) = 0;
    // Arrays of two or more dimensions: appends a deep copy of an array of
    // the same kind with one dimension fewer whose sizes equal this array's
    // dimensions 1 and up; false otherwise.
    [[nodiscard]] virtual bool push_array(const MultiArray& other) = 0;
    // Arrays of two or more dimensions with entries in dimension 0: the last
    // entry, handed over as an array of its own; null otherwise.
    [[nodiscard]] virtual std::unique_ptr<MultiArray> pop_array() = 0;
    // Reorders dimension 0, stably, by the key of each entry: the element
    // itself for one dimension, else the element at (entry, key path). False
    // for a key path of the wrong length or out of range, fewer than two
    // entries, position keys without a script, or a comparator script that
    // never lets the sort finish. `trigger_code` reaches a comparator script.
    [[nodiscard]] virtual bool sort(std::span<const int32_t> key_path, const ArraySortOptions& options,
                                    int32_t trigger_code) = 0;

protected:
    MultiArray(std::span<const int32_t> sizes, ArrayElementKind kind);

    std::vector<int32_t> m_dimensions;  // empty while invalid
    ArrayElementKind m_kind;
    bool m_sorting = false;
};

template <class Element>
struct ArrayNode {
    std::vector<std::unique_ptr<ArrayNode>> children;  // levels above the last
    std::vector<Element> elements;                     // the last level
};

template <class Element>
class TypedArray final : public MultiArray {
public:
    static constexpr ArrayElementKind kKind = std::is_same_v<Element, int32_t>              ? kIntElements
                                              : std::is_same_v<Element, core::EngineString> ? kStringElements
                                                                                            : kPositionElements;

    // Built with new elements; invalid for invalid sizes.
    explicit TypedArray(std::span<const int32_t> sizes);
    // Adopts a tree of the given shape (a popped sub-array, a loaded file).
    TypedArray(std::span<const int32_t> sizes, std::unique_ptr<ArrayNode<Element>> root);

    // The element at the path, or null for an invalid path.
    [[nodiscard]] Element* element(std::span<const int32_t> path);
    [[nodiscard]] bool set(std::span<const int32_t> path, const Element& value);
    [[nodiscard]] bool fill(const Element& value);
    // One-dimensional arrays only (and within the entry bound).
    [[nodiscard]] bool push_element(const Element& value);
    [[nodiscard]] std::optional<Element> pop_element();

    // Every element in row-major order (the last index fastest).
    template <class Visit>
    void for_each_element(Visit visit) const
    {
        if (m_root)
            visit_node(*m_root, visit);
    }
    template <class Visit>
    void for_each_element(Visit visit)
    {
        if (m_root)
            visit_node(*m_root, visit);
    }

    [[nodiscard]] std::unique_ptr<MultiArray> copy() const override;
    [[nodiscard]] bool save(const core::EngineString& path) const override;
    [[nodiscard]] bool resize(int32_t dimension, int32_t size) override;
    [[nodiscard]] bool push_array(const MultiArray& other) override;
    [[nodiscard]] std::unique_ptr<MultiArray> pop_array() override;
    [[nodiscard]] bool sort(std::span<const int32_t> key_path, const ArraySortOptions& options,
                            int32_t trigger_code) override;

private:
    using Node = ArrayNode<Element>;

    template <class NodeType, class Visit>
    static void visit_node(NodeType& node, Visit& visit)
    {
        for (auto& element : node.elements)
            visit(element);
        for (auto& child : node.children)
            visit_node(*child, visit);
    }

    std::unique_ptr<Node> m_root;  // null while invalid
};

using IntArray = TypedArray<int32_t>;
using StringArray = TypedArray<core::EngineString>;
using PositionArray = TypedArray<core::Position>;

extern template class TypedArray<int32_t>;
extern template class TypedArray<core::EngineString>;
extern template class TypedArray<core::Position>;

// A new array of a kind (0 int, 1 string, 2 position), valid or not; null for another kind.
[[nodiscard]] std::unique_ptr<MultiArray> make_array(int32_t kind, std::span<const int32_t> sizes);

}  // namespace zyn::extension
