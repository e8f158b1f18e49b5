// Opcodes 5000-5022: scripts create, fill, query, reshape, sort, compare,
// save and load multidimensional arrays held by handle. Every check reports
// its own script error and ends the operation, which stays true (the six
// element comparisons answer false). An operation that fails to produce an
// array stores 0; handle 0 is an ordinary handle, so scripts rely on the
// messages. While a comparator script sorts an array, operations that would
// reshape or free that array are refused.

#include <memory>
#include <span>
#include <vector>

#include "core/text/text_helpers.h"
#include "extension/collections/array_element_compare.h"
#include "extension/collections/array_file.h"
#include "extension/collections/multi_array.h"
#include "extension/collections/script_handles.h"
#include "extension/collections/storage_file_names.h"
#include "extension/extension_families.h"
#include "operations/operand_values.h"
#include "script/interpreter/script_context.h"
#include "script/interpreter/script_errors.h"

namespace zyn::extension {

namespace {

// Saving, loading and deleting all build their path from this one pattern, so the same name leads
// each of them to the same file.
constexpr const char* kArrayFilePattern = "%s.zynarray";

// Operands from `first` to the last, as ints: an index path, a key path or sizes.
std::span<const int32_t> ints_from(const script::OperationCall& call, int32_t first)
{
    // Clamped to 0, because a negative count cast to size_t would become a huge length. With first
    // = 2, the four operands 9, 0, 3, 4 give the span 3, 4; two operands give an empty one.
    const int32_t count = call.operand_count() > first ? call.operand_count() - first : 0;
    // The span borrows the call's own ints and must not outlive the call.
    return {call.ints + first, static_cast<size_t>(count)};
}

// Used for the text of error messages only.
core::EngineString format_path(std::span<const int32_t> path)
{
    return core::format_int_list({path.begin(), path.end()});
}

// Turns the handle in an operand into a pointer for the current operation. Callers test it for
// null before any use and keep only the handle beyond the operation.
MultiArray* get_array_operand(const script::OperationCall& call, int32_t operand)
{
    return get_array(call.ints[operand]);
}

// An array whose shape a comparator script must not change right now.
bool check_not_sorting(const MultiArray& array, int32_t handle)
{
    // Asked by free, push, pop, resize and both sorts before they touch the array, so a comparator
    // script cannot pull the storage from under the running sort or start a second sort of the
    // same array.
    if (!array.is_sorting())
        return true;
    script::report_script_error("array [%i] is being sorted", handle);
    return false;
}

// These three casts are unchecked: call one only where kind() has already given the matching
// element kind.
IntArray& ints_of(MultiArray& array) { return static_cast<IntArray&>(array); }
StringArray& strings_of(MultiArray& array) { return static_cast<StringArray&>(array); }
PositionArray& positions_of(MultiArray& array) { return static_cast<PositionArray&>(array); }

// Reads value operand i by the array's kind and hands it to `use`; false
// when the value's check failed (and reported).
template <class Use>
bool with_value(const script::OperationCall& call, int32_t operand, MultiArray& array, Use use)
{
    // The kind picks both the typed array and the way the operand is read: as a plain int, as
    // text, or as the number of a position register. Since `use` is compiled for all three array
    // types, the method it calls must exist in each of them.
    switch (array.kind()) {
    case kIntElements:
        return use(ints_of(array), call.ints[operand]);
    case kStringElements:
        if (!operations::check_string_operand(call, operand))
            return false;
        // The text is expanded only after its operand passed the check above.
        return use(strings_of(array), operations::get_expanded_string_operand(call, operand));
    case kPositionElements: {
        const core::Position* position = operations::get_position_register(call, operand);
        // A null register pointer short-circuits, so `use` is not run and the result is false.
        return position != nullptr && use(positions_of(array), *position);
    }
    }
    return false;
}

// 5000: destination, kind, sizes.
void create_array(script::OperationCall& call)
{
    // Everything after the destination and the kind is a size: the operands 5, 1, 10, 20 ask for a
    // string array of 10 by 20.
    const std::span<const int32_t> sizes = ints_from(call, 2);
    const int32_t kind = call.ints[1];
    if (sizes.empty() || sizes.size() > static_cast<size_t>(kMaxArrayDimensions)) {
        script::report_script_error("invalid array dimensions: %s", format_path(sizes).c_str());
        call.store(0);
        return;
    }
    // The kind must be settled before make_array, whose result is dereferenced below without a
    // null test.
    if (kind < 0 || kind >= kArrayElementKindCount) {
        script::report_script_error("invalid array type ID [%i]", kind);
        call.store(0);
        return;
    }
    std::unique_ptr<MultiArray> array = make_array(kind, sizes);
    if (!array->is_valid()) {
        // Sizes that break the shape rule are silent; a shape past the bound is not.
        if (!array_shape_is_within_bound(sizes))
            script::report_script_error("array too large: %s", format_path(sizes).c_str());
        call.store(0);
        return;
    }
    // Ownership passes to the handle table here; the script gets only the handle.
    call.store(register_array(std::move(array)));
}

// 5001: array.
void free_array_operation(script::OperationCall& call)
{
    MultiArray* array = get_array_operand(call, 0);
    // The sorting test needs a live array, so the null test stands first; the handle, not the
    // pointer, is what gets freed.
    if (array != nullptr && check_not_sorting(*array, call.ints[0]))
        free_array(call.ints[0]);
}

// 5002: destination, array.
void copy_array(script::OperationCall& call)
{
    const MultiArray* array = get_array_operand(call, 1);
    // The copy is registered under a handle of its own, so the script has to free it separately
    // from the source.
    call.store(array != nullptr ? register_array(array->copy()) : 0);
}

// 5003: array, file name.
void save_array(script::OperationCall& call)
{
    if (!operations::check_string_operand(call, 1))
        return;
    // The handle and the name are both checked before either result counts.
    MultiArray* array = get_array_operand(call, 0);
    core::EngineString name;
    const bool name_ok = check_file_name_operand(call, 1, name);
    if (array == nullptr || !name_ok)
        return;
    // False covers an invalid array as well as a failed write, so both end in the same message.
    if (!array->save(storage_file_path(name, kArrayFilePattern)))
        script::report_script_error("failed to save array");
}

// 5004: destination, file name.
void load_array(script::OperationCall& call)
{
    core::EngineString name;
    if (!operations::check_string_operand(call, 1) || !check_file_name_operand(call, 1, name))
        return;
    const core::EngineString path = storage_file_path(name, kArrayFilePattern);
    // The probes run from the cheapest and most general to the full read: magic, then version,
    // then kind, each taking one word of the file. A file that cannot be opened fails this first
    // one too.
    if (!is_array_file(path)) {
        script::report_script_error("could not open as array file: %s", path.c_str());
        call.store(0);
        return;
    }
    // A file that ends after its magic reports version -1 and so gets past this test;
    // load_array_file then refuses it, and the test for an invalid array below catches the result.
    if (array_file_version(path) > kArrayFileVersion) {
        script::report_script_error("array file version is newer than the current version");
        call.store(0);
        return;
    }
    // A kind outside 0..2 is a damaged file like any other: reported, 0 stored.
    std::unique_ptr<MultiArray> array = load_array_file(path, array_file_kind(path));
    // load_array_file answers unreadable data with what make_array gives for empty sizes, so a
    // non-null pointer alone does not mean success; is_valid decides.
    if (array == nullptr || !array->is_valid()) {
        script::report_script_error("failed to create array from file");
        call.store(0);
        return;
    }
    call.store(register_array(std::move(array)));
}

// 5005: file name.
void delete_array_file(script::OperationCall& call)
{
    core::EngineString name;
    // The name goes through the same check as in saving and loading before it becomes a path, and
    // a refused name deletes nothing.
    if (operations::check_string_operand(call, 0) && check_file_name_operand(call, 0, name))
        delete_storage_file(storage_file_path(name, kArrayFilePattern));
}

// 5006: array, value, index path.
void set_element(script::OperationCall& call)
{
    MultiArray* array = get_array_operand(call, 0);
    if (array == nullptr)
        return;
    const std::span<const int32_t> path = ints_from(call, 2);
    // Tells two kinds of false apart. If the value operand fails its check, the lambda never runs,
    // `checked` stays false and no second message is added; if the value is fine but the index
    // path is not, `checked` is true and the path is reported below.
    bool checked = false;
    // One generic lambda serves all kinds; with_value hands it the typed array together with a
    // value of the matching type.
    const bool set = with_value(call, 1, *array, [&](auto& typed, const auto& value) {
        checked = true;
        return typed.set(path, value);
    });
    if (checked && !set)
        script::report_script_error("failed to set index: %s", format_path(path).c_str());
}

// 5007: array, value.
void fill_array(script::OperationCall& call)
{
    MultiArray* array = get_array_operand(call, 0);
    if (array == nullptr)
        return;
    // Same use as in set_element: the message below is for a fill that was tried and failed, not
    // for a value that was already refused.
    bool checked = false;
    const bool filled = with_value(call, 1, *array, [&](auto& typed, const auto& value) {
        checked = true;
        return typed.fill(value);
    });
    if (checked && !filled)
        script::report_script_error("failed to set all values");
}

// 5008: destination (or string or position register), array, index path.
void get_element(script::OperationCall& call)
{
    MultiArray* array = get_array_operand(call, 1);
    if (array == nullptr)
        return;
    const std::span<const int32_t> path = ints_from(call, 2);
    // For strings and positions, operand 0 is a register number that indexes an array directly, so
    // it is checked first. Integers go through store_int and need no such check.
    if (array->kind() != kIntElements && !script::check_register_id(call.ints[0]))
        return;
    script::ScriptContext& context = script::script_context();
    // Stays false when element(path) returns null, so a bad path leaves the destination as it was
    // and ends in the one message after the switch.
    bool found = false;
    switch (array->kind()) {
    case kIntElements:
        if (const int32_t* element = ints_of(*array).element(path)) {
            call.store_int(*element);
            found = true;
        }
        break;
    case kStringElements:
        if (const core::EngineString* element = strings_of(*array).element(path)) {
            // Assigns a copy, so later changes to the array do not reach the register.
            context.string_registers[call.ints[0]] = *element;
            found = true;
        }
        break;
    case kPositionElements:
        if (const core::Position* element = positions_of(*array).element(path)) {
            context.position_registers[call.ints[0]] = *element;
            found = true;
        }
        break;
    }
    if (!found)
        script::report_script_error("failed to get index: %s", format_path(path).c_str());
}

// 5009: array, value or second array.
void push_onto_array(script::OperationCall& call)
{
    MultiArray* array = get_array_operand(call, 0);
    if (array == nullptr || !check_not_sorting(*array, call.ints[0]))
        return;
    // The shape decides what operand 1 means: with subarrays it is the handle of another array,
    // otherwise it is a value of the element kind.
    if (array->has_subarrays()) {
        const MultiArray* other = get_array_operand(call, 1);
        if (other == nullptr)
            return;
        // Tested before push_array, so that a mismatch of kinds gets its own message instead of
        // the general one.
        if (other->kind() != array->kind())
            script::report_script_error("incompatible types");
        else if (!array->push_array(*other))
            script::report_script_error("failed to push array [%i] on array [%i]", call.ints[1], call.ints[0]);
        return;
    }
    // Indexed by kind(), so the order must stay int, string, position. The index cannot leave the
    // table, because `checked` is set only after with_value has matched one of these three kinds.
    static constexpr const char* kFailures[] = {"failed to push int on array [%i]",
                                                "failed to push string on array [%i]",
                                                "failed to push position on array [%i]"};
    bool checked = false;
    const bool pushed = with_value(call, 1, *array, [&](auto& typed, const auto& value) {
        checked = true;
        return typed.push_element(value);
    });
    if (checked && !pushed)
        script::report_script_error(kFailures[array->kind()], call.ints[0]);
}

// 5010: destination (or string or position register), array.
void pop_from_array(script::OperationCall& call)
{
    MultiArray* array = get_array_operand(call, 1);
    if (array == nullptr || !check_not_sorting(*array, call.ints[1]))
        return;
    // An array with subarrays gives up a whole array, which becomes a new one under its own
    // handle; a flat array gives up one element.
    if (array->has_subarrays()) {
        std::unique_ptr<MultiArray> popped = array->pop_array();
        if (popped == nullptr) {
            script::report_script_error("failed to pop array from multidimensional array [%i]", call.ints[1]);
            // Here a failure stores 0, while a failed pop of a single element below leaves the
            // destination untouched.
            call.store(0);
            return;
        }
        call.store(register_array(std::move(popped)));
        return;
    }
    script::ScriptContext& context = script::script_context();
    switch (array->kind()) {
    case kIntElements:
        if (const std::optional<int32_t> value = ints_of(*array).pop_element())
            call.store_int(*value);
        else
            script::report_script_error("failed to pop int from array [%i]", call.ints[1]);
        break;
    case kStringElements:
        // The register is checked before the pop, since pop_element takes the value out of the
        // array and a bad register number would then lose it.
        if (!script::check_register_id(call.ints[0]))
            return;
        if (std::optional<core::EngineString> value = strings_of(*array).pop_element())
            context.string_registers[call.ints[0]] = std::move(*value);
        else
            script::report_script_error("failed to pop string from array [%i]", call.ints[1]);
        break;
    case kPositionElements:
        if (!script::check_register_id(call.ints[0]))
            return;
        // An empty optional means there was nothing to hand over; the register then keeps its old
        // value.
        if (const std::optional<core::Position> value = positions_of(*array).pop_element())
            context.position_registers[call.ints[0]] = *value;
        else
            script::report_script_error("failed to pop position from array [%i]", call.ints[1]);
        break;
    }
}

// 5011: array, dimension, size.
void resize_array(script::OperationCall& call)
{
    MultiArray* array = get_array_operand(call, 0);
    if (array == nullptr || !check_not_sorting(*array, call.ints[0]))
        return;
    // The dimension and the new size go to resize unchanged, and its false is the only sign that
    // either was refused.
    if (!array->resize(call.ints[1], call.ints[2]))
        script::report_script_error("failed to resize array [%i]", call.ints[0]);
}

// 5012: destination, array, dimension.
void get_dimension_size(script::OperationCall& call)
{
    // With no array behind the handle nothing is stored, so the destination keeps its earlier
    // value; the two queries below work alike.
    if (const MultiArray* array = get_array_operand(call, 1))
        call.store_int(array->dimension_size(call.ints[2]));
}

// 5013: destination, array.
void get_dimension_count(script::OperationCall& call)
{
    if (const MultiArray* array = get_array_operand(call, 1))
        call.store_int(array->dimension_count());
}

// 5014: destination, array.
void get_element_kind(script::OperationCall& call)
{
    // Gives the same numbers that create_array takes and the array file holds: 0 int, 1 string, 2
    // position.
    if (const MultiArray* array = get_array_operand(call, 1))
        call.store_int(array->kind());
}

// 5015: array, mode, key path.
void sort_array(script::OperationCall& call)
{
    MultiArray* array = get_array_operand(call, 0);
    if (array == nullptr || !check_not_sorting(*array, call.ints[0]))
        return;
    // Refused before the sort options are touched.
    if (array->kind() == kPositionElements) {
        script::report_script_error("not supported for this type of array");
        return;
    }
    ArraySortOptions& options = array_sort_options();
    // Strings have four modes, 0 to 3, and integers two, so mode 2 is within the bound for a
    // string array but not for an int array.
    const int32_t maximum_mode = array->kind() == kIntElements ? 1 : 3;
    // The options must be set before sort receives them; a refused mode ends the operation with
    // the array unsorted.
    if (!options.set(call.ints[1], maximum_mode)) {
        script::report_script_error("invalid sort mode");
        return;
    }
    // Operands from 2 on form the key path, which is empty when the script gives none. The trigger
    // code of the running call is passed along to the sort.
    if (!array->sort(ints_from(call, 2), options, call.trigger_code))
        script::report_script_error("failed to sort array");
}

// 5016: array, comparator script, key path.
void sort_array_with_script(script::OperationCall& call)
{
    MultiArray* array = get_array_operand(call, 0);
    if (array == nullptr || !check_not_sorting(*array, call.ints[0]))
        return;
    ArraySortOptions& options = array_sort_options();
    // Takes the place of the mode in sort_array: the order comes from the script named in operand
    // 1. Element kinds are not filtered here, so whether the array can be sorted is left to sort.
    if (!options.set_script(call.ints[1])) {
        script::report_script_error("invalid script no");
        return;
    }
    if (!array->sort(ints_from(call, 2), options, call.trigger_code))
        script::report_script_error("failed to sort array");
}

// These six differ only in the constant they pass. They alone write call.condition, so a failed
// lookup or check makes the script's condition false rather than leaving it true.
void element_equal(script::OperationCall& call) { call.condition = compare_array_element(call, kElementEqual); }
void element_not_equal(script::OperationCall& call) { call.condition = compare_array_element(call, kElementNotEqual); }
void element_greater(script::OperationCall& call) { call.condition = compare_array_element(call, kElementGreater); }
void element_greater_or_equal(script::OperationCall& call)
{
    call.condition = compare_array_element(call, kElementGreaterOrEqual);
}
void element_less(script::OperationCall& call) { call.condition = compare_array_element(call, kElementLess); }
void element_less_or_equal(script::OperationCall& call)
{
    call.condition = compare_array_element(call, kElementLessOrEqual);
}

// Pairs each opcode with the function that carries it out; a new operation needs its entry here as
// well as its opcode in kArrayOpcodes.
constexpr operations::OperationEntry kArrayOperations[] = {
    {script::kOpArrayCreate, create_array},
    {script::kOpArrayFree, free_array_operation},
    {script::kOpArrayCopy, copy_array},
    {script::kOpArraySave, save_array},
    {script::kOpArrayLoad, load_array},
    {script::kOpArrayDeleteFile, delete_array_file},
    {script::kOpArraySetElement, set_element},
    {script::kOpArrayFill, fill_array},
    {script::kOpArrayGetElement, get_element},
    {script::kOpArrayPush, push_onto_array},
    {script::kOpArrayPop, pop_from_array},
    {script::kOpArrayResize, resize_array},
    {script::kOpArrayStoreDimensionSize, get_dimension_size},
    {script::kOpArrayStoreDimensionCount, get_dimension_count},
    {script::kOpArrayStoreKind, get_element_kind},
    {script::kOpArraySort, sort_array},
    {script::kOpArraySortByScript, sort_array_with_script},
    {script::kOpArrayElementEqual, element_equal},
    {script::kOpArrayElementNotEqual, element_not_equal},
    {script::kOpArrayElementGreater, element_greater},
    {script::kOpArrayElementGreaterOrEqual, element_greater_or_equal},
    {script::kOpArrayElementLess, element_less},
    {script::kOpArrayElementLessOrEqual, element_less_or_equal},
};
// Checks the table against the family's opcode list while compiling, so a mismatch between the two
// stops the build instead of surfacing in a running script.
static_assert(operations::entries_match(kArrayOperations, kArrayOpcodes));

}  // namespace

// The span refers to a constant with static storage, so callers may keep it for the whole run.
std::span<const operations::OperationEntry> array_operations() { return kArrayOperations; }

}  // namespace zyn::extension
