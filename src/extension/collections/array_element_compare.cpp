/*
 * Answers whether one array element stands in a given relation to a value from a script call.
 * compare_array_element finds the array by its handle, checks the index path once for all kinds,
 * then branches on the element kind. Integers and strings are first reduced to an order of -1, 0
 * or 1, which holds tests against the operator. Positions have no such order and are tested
 * directly for equal or different.
 */
#include "extension/collections/array_element_compare.h"

#include <span>
#include <string_view>

#include "core/text/text_helpers.h"
#include "extension/collections/multi_array.h"
#include "extension/collections/script_handles.h"
#include "operations/operand_values.h"
#include "operations/operation_call.h"
#include "script/interpreter/script_errors.h"

namespace zyn::extension {

namespace {

// -1, 0 or 1 by the comparison's operator; false for an operator outside 0..5.
bool holds(int order, int32_t comparison)
{
    // Only the sign of the order counts: 3 against 5 gives -1, so less, less-or-equal and
    // not-equal hold.
    switch (comparison) {
    case kElementEqual:
        return order == 0;
    case kElementNotEqual:
        return order != 0;
    case kElementGreater:
        return order > 0;
    case kElementGreaterOrEqual:
        return order >= 0;
    case kElementLess:
        return order < 0;
    case kElementLessOrEqual:
        return order <= 0;
    default:
        return false;
    }
}

// Compares instead of subtracting, since a - b overflows for operands such as -2147483648 and 1.
int three_way(int32_t a, int32_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

// The view borrows the text's bytes, so the string must outlive it; the length is passed, so no
// terminator is searched for.
std::string_view bytes_of(const core::EngineString& text)
{
    return {text.c_str(), static_cast<size_t>(text.get_length())};
}

}  // namespace

bool compare_array_element(const script::OperationCall& call, int32_t comparison)
{
    MultiArray* array = get_array(call.ints[0]);
    if (array == nullptr)
        return false;
    const int32_t index_count = call.operand_count() > 2 ? call.operand_count() - 2 : 0;
    const std::span<const int32_t> path(call.ints + 2, static_cast<size_t>(index_count));
    // Must come before the switch, where the result of element(path) is dereferenced without a
    // null test.
    if (!array->index_path_is_valid(path)) {
        script::report_script_error("failed to get index: %s",
                                    core::format_int_list({path.begin(), path.end()}).c_str());
        return false;
    }
    switch (array->kind()) {
    case kIntElements:
        return holds(three_way(*static_cast<IntArray*>(array)->element(path), call.ints[1]), comparison);
    case kStringElements: {
        if (!operations::check_string_operand(call, 1))
            return false;
        const core::EngineString value = operations::get_expanded_string_operand(call, 1);
        // Held by reference, so the element is not copied for the comparison.
        const core::EngineString& element = *static_cast<StringArray*>(array)->element(path);
        // A prefix sorts first: "ab" is less than "abc".
        const int order = bytes_of(element).compare(bytes_of(value));
        return holds(order < 0 ? -1 : (order > 0 ? 1 : 0), comparison);
    }
    case kPositionElements: {
        const core::Position* value = operations::get_position_register(call, 1);
        if (value == nullptr)
            return false;
        if (comparison != kElementEqual && comparison != kElementNotEqual) {
            script::report_script_error("invalid operation for pos array");
            return false;
        }
        // Both sides are copied because orthonormalize changes its object; the stored element and
        // the register keep their values.
        core::Position element = *static_cast<PositionArray*>(array)->element(path);
        core::Position other = *value;
        element.orthonormalize();
        other.orthonormalize();
        return comparison == kElementEqual ? element.equals(other) : element.differs(other);
    }
    }
    return false;
}

}  // namespace zyn::extension
