// Sorting dimension 0 of an array: a natural merge sort over (key, entry)
// pairs. Each pass splits the buffer into maximal runs, in which every key
// may precede the next, and merges them pairwise into the other buffer,
// taking the left key whenever it may precede the right one; so the sort is
// stable, and a comparator script sees exactly the comparisons and buffer
// positions that scripts written for this engine expect. The entries are
// then moved (whole sub-trees, never copies of their elements) into a new root.

#include <cstring>
#include <type_traits>

#include "core/context/script_registers.h"
#include "extension/collections/multi_array.h"
#include "script/interpreter/script.h"
#include "script/interpreter/script_interpreter.h"

namespace zyn::extension {

namespace {

// Comparator scripts may sort other arrays; each nested sort runs a new
// script run, so their depth is bounded here.
constexpr int32_t kMaxNestedScriptSorts = 8;
int32_t g_script_sorts = 0;

template <class Element>
struct SortPair {
    const Element* key;
    int32_t entry;
};

// Whether x may precede y by the built-in comparison of their kind.
bool compare_int_elements(int32_t x, int32_t y, const ArraySortOptions& options)
{
    return options.descending ? x >= y : x <= y;
}

// Byte-wise, a prefix first; case-insensitive compares bytes lowered A-Z only.
int compare_bytes(const core::EngineString& x, const core::EngineString& y, bool case_insensitive)
{
    const auto length = static_cast<size_t>(std::min(x.get_length(), y.get_length()));
    for (size_t i = 0; i < length; ++i) {
        auto a = static_cast<unsigned char>(x.c_str()[i]);
        auto b = static_cast<unsigned char>(y.c_str()[i]);
        if (case_insensitive) {
            a = static_cast<unsigned char>(a >= 'A' && a <= 'Z' ? a + ('a' - 'A') : a);
            b = static_cast<unsigned char>(b >= 'A' && b <= 'Z' ? b + ('a' - 'A') : b);
        }
        if (a != b)
            return a < b ? -1 : 1;
    }
    return x.get_length() == y.get_length() ? 0 : (x.get_length() < y.get_length() ? -1 : 1);
}

bool compare_string_elements(const core::EngineString& x, const core::EngineString& y, const ArraySortOptions& options)
{
    const int order = compare_bytes(x, y, options.case_insensitive);
    return options.descending ? order >= 0 : order <= 0;
}

void place_key(core::ScriptRegisters& registers, int32_t slot, int32_t key) { registers.registers[slot] = key; }
void place_key(core::ScriptRegisters& registers, int32_t slot, const core::EngineString& key)
{
    registers.string_registers[slot] = key;
}
void place_key(core::ScriptRegisters& registers, int32_t slot, const core::Position& key)
{
    registers.position_registers[slot] = key;
}

// The keys go to registers 0 and 1 of their kind; the script gets the two
// buffer positions and answers by setting exactly one nonzero script
// result. The results are cleared first, so a script that sets none answers
// false rather than repeating the previous comparison's outcome.
template <class Element>
bool run_sort_comparator_script(const Element& x, const Element& y, int32_t position_x, int32_t position_y,
                                int32_t script_id, int32_t trigger_code)
{
    core::ScriptRegisters& context = core::script_registers();
    place_key(context, 0, x);
    place_key(context, 1, y);
    context.script_result_count = 0;
    if (script_id < 0 || script_id >= script::script_count())
        return false;
    const int64_t params[] = {position_x, position_y};
    script::run_statement_block(script::get_script(script_id).block, trigger_code, 0, 2, params, nullptr);
    return context.script_result_count == 1 && context.script_results[0] != 0;
}

template <class Element>
class SortComparator {
public:
    SortComparator(const ArraySortOptions& options, int32_t trigger_code)
        : m_options(options), m_trigger_code(trigger_code)
    {
    }

    bool operator()(const SortPair<Element>& x, const SortPair<Element>& y, int32_t position_x, int32_t position_y)
    {
        if (m_options.script_id >= 0)
            return run_sort_comparator_script(*x.key, *y.key, position_x, position_y, m_options.script_id,
                                              m_trigger_code);
        if constexpr (std::is_same_v<Element, int32_t>)
            return compare_int_elements(*x.key, *y.key, m_options);
        else if constexpr (std::is_same_v<Element, core::EngineString>)
            return compare_string_elements(*x.key, *y.key, m_options);
        else
            return false;  // positions have no built-in comparison
    }

private:
    ArraySortOptions m_options;  // a copy: a comparator script may set the global record for a sort of its own
    int32_t m_trigger_code;
};

// The end of the run that starts at `start`.
template <class Element, class Compare>
int32_t run_end(const std::vector<SortPair<Element>>& x, int32_t start, Compare& compare)
{
    const auto n = static_cast<int32_t>(x.size());
    int32_t j = start;
    while (j + 1 < n && compare(x[static_cast<size_t>(j)], x[static_cast<size_t>(j + 1)], j, j + 1))
        ++j;
    return j + 1;
}

template <class Element, class Compare>
void merge_runs(const std::vector<SortPair<Element>>& x, int32_t start, int32_t middle, int32_t end,
                std::vector<SortPair<Element>>& y, Compare& compare)
{
    int32_t left = start;
    int32_t right = middle;
    int32_t out = start;
    while (left < middle && right < end) {
        if (compare(x[static_cast<size_t>(left)], x[static_cast<size_t>(right)], left, right))
            y[static_cast<size_t>(out++)] = x[static_cast<size_t>(left++)];
        else
            y[static_cast<size_t>(out++)] = x[static_cast<size_t>(right++)];
    }
    while (left < middle)
        y[static_cast<size_t>(out++)] = x[static_cast<size_t>(left++)];
    while (right < end)
        y[static_cast<size_t>(out++)] = x[static_cast<size_t>(right++)];
}

// One pass from x to y; the number of runs x held (1 when it was already in
// order, and then nothing is copied).
template <class Element, class Compare>
int32_t merge_sort_pass(const std::vector<SortPair<Element>>& x, std::vector<SortPair<Element>>& y, Compare& compare)
{
    const auto n = static_cast<int32_t>(x.size());
    int32_t runs = 0;
    int32_t start = 0;
    while (start < n) {
        const int32_t middle = run_end(x, start, compare);
        if (start == 0 && middle == n)
            return 1;
        if (middle == n) {
            std::copy(x.begin() + start, x.end(), y.begin() + start);
            return runs + 1;
        }
        const int32_t end = run_end(x, middle, compare);
        merge_runs(x, start, middle, end, y, compare);
        runs += 2;
        start = end;
    }
    return runs;
}

// The sorted sequence: a or b, or null when an inconsistent comparator keeps
// the passes from converging within n rounds.
template <class Element, class Compare>
const std::vector<SortPair<Element>>* merge_sort(std::vector<SortPair<Element>>& a, std::vector<SortPair<Element>>& b,
                                                 Compare& compare)
{
    const auto n = static_cast<int32_t>(a.size());
    int32_t runs = merge_sort_pass(a, b, compare);
    if (runs == 1)
        return &a;
    for (int32_t round = 0;; ++round) {
        if (runs == 2)
            return &b;
        if (merge_sort_pass(b, a, compare) == 2)
            return &a;
        if (round == n)
            return nullptr;
        runs = merge_sort_pass(a, b, compare);
        if (runs == 1)
            return &a;
    }
}

// Marks the array while a comparator script may run.
class SortingMark {
public:
    explicit SortingMark(bool& flag) : m_flag(flag) { m_flag = true; }
    ~SortingMark() { m_flag = false; }
    SortingMark(const SortingMark&) = delete;
    SortingMark& operator=(const SortingMark&) = delete;

private:
    bool& m_flag;
};

class NestedSortCount {
public:
    NestedSortCount() { ++g_script_sorts; }
    ~NestedSortCount() { --g_script_sorts; }
    NestedSortCount(const NestedSortCount&) = delete;
    NestedSortCount& operator=(const NestedSortCount&) = delete;
};

}  // namespace

bool ArraySortOptions::set(int32_t mode, int32_t maximum)
{
    script_id = -1;
    if (mode < 0 || mode > maximum)
        return false;
    descending = (mode & 1) != 0;
    case_insensitive = (mode & 2) != 0;
    return true;
}

bool ArraySortOptions::set_script(int32_t id)
{
    if (id < 0 || id >= script::script_count())
        return false;
    script_id = id;
    return true;
}

ArraySortOptions& array_sort_options()
{
    static ArraySortOptions options;
    return options;
}

template <class Element>
bool TypedArray<Element>::sort(std::span<const int32_t> key_path, const ArraySortOptions& options, int32_t trigger_code)
{
    if (!is_valid() || m_sorting || key_path.size() + 1 != m_dimensions.size())
        return false;
    for (size_t j = 0; j < key_path.size(); ++j) {
        if (key_path[j] < 0 || key_path[j] >= m_dimensions[j + 1])
            return false;
    }
    const int32_t n = m_dimensions[0];
    if (n < 2)
        return false;
    const bool scripted = options.script_id >= 0;
    if (kKind == kPositionElements && !scripted)
        return false;
    if (scripted && g_script_sorts >= kMaxNestedScriptSorts)
        return false;

    std::vector<SortPair<Element>> a(static_cast<size_t>(n));
    std::vector<SortPair<Element>> b(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        const Node* node = m_root.get();
        if (has_subarrays()) {
            node = node->children[static_cast<size_t>(i)].get();
            for (size_t j = 0; j + 1 < key_path.size(); ++j)
                node = node->children[static_cast<size_t>(key_path[j])].get();
        }
        const size_t last = has_subarrays() ? static_cast<size_t>(key_path.back()) : static_cast<size_t>(i);
        a[static_cast<size_t>(i)] = {&node->elements[last], i};
    }

    const std::vector<SortPair<Element>>* sorted = nullptr;
    {
        SortingMark mark(m_sorting);
        NestedSortCount nested;
        SortComparator<Element> compare(options, trigger_code);
        sorted = merge_sort(a, b, compare);
    }
    if (sorted == nullptr)
        return false;

    auto root = std::make_unique<Node>();
    if (has_subarrays()) {
        root->children.reserve(static_cast<size_t>(n));
        for (const SortPair<Element>& pair : *sorted)
            root->children.push_back(std::move(m_root->children[static_cast<size_t>(pair.entry)]));
    } else {
        root->elements.reserve(static_cast<size_t>(n));
        for (const SortPair<Element>& pair : *sorted)
            root->elements.push_back(std::move(m_root->elements[static_cast<size_t>(pair.entry)]));
    }
    m_root = std::move(root);
    return true;
}

template bool TypedArray<int32_t>::sort(std::span<const int32_t>, const ArraySortOptions&, int32_t);
template bool TypedArray<core::EngineString>::sort(std::span<const int32_t>, const ArraySortOptions&, int32_t);
template bool TypedArray<core::Position>::sort(std::span<const int32_t>, const ArraySortOptions&, int32_t);

}  // namespace zyn::extension
