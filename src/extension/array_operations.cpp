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

#include "core/text_helpers.h"
#include "extension/array_element_compare.h"
#include "extension/array_file.h"
#include "extension/extension_families.h"
#include "extension/multi_array.h"
#include "extension/script_handles.h"
#include "extension/storage_file_names.h"
#include "operations/operand_values.h"
#include "script/script_context.h"
#include "script/script_errors.h"

namespace {

// Script calls reach these functions through the table at the end. Each takes its operands from
// the call, turns a handle into a MultiArray and leaves the real work to that object, adding a
// script error when the object refuses. Work that depends on the element kind goes through
// with_value() or a switch on kind(), and operations that could change an array's shape pass
// check_not_sorting() first. Save, load and delete build their paths from this one pattern, so the
// same name leads all three to the same file.
constexpr const char* kArrayFilePattern = "%s.zynarray";

// Operands from `first` to the last, as ints: an index path, a key path or sizes.
std::span<const int32_t> ints_from(const OperationCall& call, int32_t first)
{
    // With 5 operands and `first` at 2 the count is 3. A call too short to reach `first` gives 0,
    // since a negative difference cast to size_t would become a huge length.
    const int32_t count = call.operand_count() > first ? call.operand_count() - first : 0;
    // A view into the call's own operands, not a copy, so it must not outlive the call.
    return {call.ints + first, static_cast<size_t>(count)};
}

// Used for error messages only.
EngineString format_path(std::span<const int32_t> path) { return format_int_list({path.begin(), path.end()}); }

// Callers add no message of their own on null; they just return, or store 0 where a new handle was
// expected.
MultiArray* get_array_operand(const OperationCall& call, int32_t operand)
{
    return get_array(call.ints[operand]);
}

// An array whose shape a comparator script must not change right now.
bool check_not_sorting(const MultiArray& array, int32_t handle)
{
    // The handle serves the message alone; the decision rests on the array's own state. Callers
    // test for null first, because the array comes in by reference.
    if (!array.is_sorting())
        return true;
    report_script_error("array [%i] is being sorted", handle);
    return false;
}

// These three casts are unchecked: the caller must have matched kind() to the type first, as each
// switch in this file does.
IntArray& ints_of(MultiArray& array) { return static_cast<IntArray&>(array); }
StringArray& strings_of(MultiArray& array) { return static_cast<StringArray&>(array); }
PositionArray& positions_of(MultiArray& array) { return static_cast<PositionArray&>(array); }

// Reads value operand i by the array's kind and hands it to `use`; false
// when the value's check failed (and reported).
template <class Use>
bool with_value(const OperationCall& call, int32_t operand, MultiArray& array, Use use)
{
    // The kind is known only at run time, so `use` is compiled for all three pairs of array and
    // value and must accept each of them; callers pass a generic lambda for that reason. An int
    // needs no check, while a string or position reaches `use` only after its operand passed.
    switch (array.kind()) {
    case kIntElements:
        return use(ints_of(array), call.ints[operand]);
    case kStringElements:
        if (!check_string_operand(call, operand))
            return false;
        return use(strings_of(array), get_expanded_string_operand(call, operand));
    case kPositionElements: {
        const Position* position = get_position_register(call, operand);
        return position != nullptr && use(positions_of(array), *position);
    }
    }
    // Reached only when the kind is none of the three, in which case `use` has not run.
    return false;
}

// 5000: destination, kind, sizes.
void create_array(OperationCall& call)
{
    const std::span<const int32_t> sizes = ints_from(call, 2);
    const int32_t kind = call.ints[1];
    // A call that ends after the kind gives an empty size list and is refused here, before
    // make_array() sees it.
    if (sizes.empty() || sizes.size() > static_cast<size_t>(kMaxArrayDimensions)) {
        report_script_error("invalid array dimensions: %s", format_path(sizes).c_str());
        call.store(0);
        return;
    }
    if (kind < 0 || kind >= kArrayElementKindCount) {
        report_script_error("invalid array type ID [%i]", kind);
        call.store(0);
        return;
    }
    std::unique_ptr<MultiArray> array = make_array(kind, sizes);
    // A refused shape shows as an array that is not valid, so it has to be asked before the array
    // is registered and a script can get its handle.
    if (!array->is_valid()) {
        // Sizes that break the shape rule are silent; a shape past the bound is not.
        if (!array_shape_is_within_bound(sizes))
            report_script_error("array too large: %s", format_path(sizes).c_str());
        call.store(0);
        return;
    }
    // Ownership moves to the handle table; from here on the script reaches the array only through
    // the stored handle.
    call.store(register_array(std::move(array)));
}

// 5001: array.
void free_array_operation(OperationCall& call)
{
    MultiArray* array = get_array_operand(call, 0);
    // The order matters: the array is dereferenced only once it is known not to be null. Freeing
    // during a sort would take the elements away from the sort that is still running.
    if (array != nullptr && check_not_sorting(*array, call.ints[0]))
        free_array(call.ints[0]);
}

// 5002: destination, array.
void copy_array(OperationCall& call)
{
    const MultiArray* array = get_array_operand(call, 1);
    // The source is only read, so copying is allowed even while it is being sorted. The copy gets
    // a handle of its own.
    call.store(array != nullptr ? register_array(array->copy()) : 0);
}

// 5003: array, file name.
void save_array(OperationCall& call)
{
    if (!check_string_operand(call, 1))
        return;
    // The handle and the name are both checked before either result counts.
    MultiArray* array = get_array_operand(call, 0);
    EngineString name;
    // Kept in a variable instead of returning at once, so a call with both a bad handle and a bad
    // name gets both checks.
    const bool name_ok = check_file_name_operand(call, 1, name);
    if (array == nullptr || !name_ok)
        return;
    if (!array->save(storage_file_path(name, kArrayFilePattern)))
        report_script_error("failed to save array");
}

// 5004: destination, file name.
void load_array(OperationCall& call)
{
    EngineString name;
    if (!check_string_operand(call, 1) || !check_file_name_operand(call, 1, name))
        return;
    const EngineString path = storage_file_path(name, kArrayFilePattern);
    // The checks build on each other: the file must be an array file before its version is read,
    // and the version must be known before the kind and contents are. Only a version above the
    // current one is refused; equal and older ones go on to load.
    if (!is_array_file(path)) {
        report_script_error("could not open as array file: %s", path.c_str());
        call.store(0);
        return;
    }
    if (array_file_version(path) > kArrayFileVersion) {
        report_script_error("array file version is newer than the current version");
        call.store(0);
        return;
    }
    // A kind outside 0..2 is a damaged file like any other: reported, 0 stored.
    std::unique_ptr<MultiArray> array = load_array_file(path, array_file_kind(path));
    // Loading can fail in two ways, with no array at all or with one that is not valid. The null
    // test has to come first.
    if (array == nullptr || !array->is_valid()) {
        report_script_error("failed to create array from file");
        call.store(0);
        return;
    }
    call.store(register_array(std::move(array)));
}

// 5005: file name.
void delete_array_file(OperationCall& call)
{
    EngineString name;
    // Works on the file alone: no handle is involved, and an array loaded from that file earlier
    // stays in memory.
    if (check_string_operand(call, 0) && check_file_name_operand(call, 0, name))
        delete_storage_file(storage_file_path(name, kArrayFilePattern));
}

// 5006: array, value, index path.
void set_element(OperationCall& call)
{
    MultiArray* array = get_array_operand(call, 0);
    if (array == nullptr)
        return;
    // The index path follows the value: operands 7, 50, 2, 0 write 50 at path 2, 0 of int array 7.
    const std::span<const int32_t> path = ints_from(call, 2);
    // Tells two failures apart. It turns true only when the lambda runs, that is, after the value
    // operand passed. If it stays false the operand check has already reported, and a second
    // message would mislead; if it is true and `set` is false, the array itself refused the path.
    bool checked = false;
    const bool set = with_value(call, 1, *array, [&](auto& typed, const auto& value) {
        checked = true;
        return typed.set(path, value);
    });
    if (checked && !set)
        report_script_error("failed to set index: %s", format_path(path).c_str());
}

// 5007: array, value.
void fill_array(OperationCall& call)
{
    MultiArray* array = get_array_operand(call, 0);
    if (array == nullptr)
        return;
    // Same role as in set_element(): only a refusal by the array is reported here, not a bad
    // operand.
    bool checked = false;
    const bool filled = with_value(call, 1, *array, [&](auto& typed, const auto& value) {
        checked = true;
        return typed.fill(value);
    });
    if (checked && !filled)
        report_script_error("failed to set all values");
}

// 5008: destination (or string or position register), array, index path.
void get_element(OperationCall& call)
{
    MultiArray* array = get_array_operand(call, 1);
    if (array == nullptr)
        return;
    const std::span<const int32_t> path = ints_from(call, 2);
    // For an int array operand 0 is a plain destination, but for strings and positions it is a
    // register number that indexes the register arrays directly below, so it must be checked
    // before either write.
    if (array->kind() != kIntElements && !check_register_id(call.ints[0]))
        return;
    ScriptContext& context = script_context();
    // Stays false when element() gives null for the path, so one message after the switch serves
    // every kind.
    bool found = false;
    switch (array->kind()) {
    case kIntElements:
        if (const int32_t* element = ints_of(*array).element(path)) {
            call.store_int(*element);
            found = true;
        }
        break;
    case kStringElements:
        if (const EngineString* element = strings_of(*array).element(path)) {
            context.string_registers[call.ints[0]] = *element;
            found = true;
        }
        break;
    case kPositionElements:
        if (const Position* element = positions_of(*array).element(path)) {
            context.position_registers[call.ints[0]] = *element;
            found = true;
        }
        break;
    }
    if (!found)
        report_script_error("failed to get index: %s", format_path(path).c_str());
}

// 5009: array, value or second array.
void push_onto_array(OperationCall& call)
{
    MultiArray* array = get_array_operand(call, 0);
    if (array == nullptr || !check_not_sorting(*array, call.ints[0]))
        return;
    // The array's shape decides what operand 1 means: a handle when the array holds subarrays,
    // otherwise a value of the array's kind. Pushing 3 onto a two-dimensional array therefore
    // pushes array 3, not the number.
    if (array->has_subarrays()) {
        const MultiArray* other = get_array_operand(call, 1);
        if (other == nullptr)
            return;
        // push_array() is tried only between arrays of the same kind, so a mismatch gets its own
        // message.
        if (other->kind() != array->kind())
            report_script_error("incompatible types");
        else if (!array->push_array(*other))
            report_script_error("failed to push array [%i] on array [%i]", call.ints[1], call.ints[0]);
        return;
    }
    // Indexed by kind() below, so the order must follow the kind numbers: int, string, position.
    static constexpr const char* kFailures[] = {"failed to push int on array [%i]",
                                                "failed to push string on array [%i]",
                                                "failed to push position on array [%i]"};
    bool checked = false;
    const bool pushed = with_value(call, 1, *array, [&](auto& typed, const auto& value) {
        checked = true;
        return typed.push_element(value);
    });
    if (checked && !pushed)
        report_script_error(kFailures[array->kind()], call.ints[0]);
}

// 5010: destination (or string or position register), array.
void pop_from_array(OperationCall& call)
{
    MultiArray* array = get_array_operand(call, 1);
    if (array == nullptr || !check_not_sorting(*array, call.ints[1]))
        return;
    if (array->has_subarrays()) {
        // The popped part becomes an independent array under a new handle, which lives on until
        // the script frees it.
        std::unique_ptr<MultiArray> popped = array->pop_array();
        if (popped == nullptr) {
            report_script_error("failed to pop array from multidimensional array [%i]", call.ints[1]);
            call.store(0);
            return;
        }
        call.store(register_array(std::move(popped)));
        return;
    }
    ScriptContext& context = script_context();
    switch (array->kind()) {
    case kIntElements:
        // When there is nothing to pop, the destination keeps its old value and only the message
        // tells the script.
        if (const std::optional<int32_t> value = ints_of(*array).pop_element())
            call.store_int(*value);
        else
            report_script_error("failed to pop int from array [%i]", call.ints[1]);
        break;
    case kStringElements:
        // Checked before the pop, not after it: a bad register number must not cost the array its
        // last element.
        if (!check_register_id(call.ints[0]))
            return;
        if (std::optional<EngineString> value = strings_of(*array).pop_element())
            context.string_registers[call.ints[0]] = std::move(*value);
        else
            report_script_error("failed to pop string from array [%i]", call.ints[1]);
        break;
    case kPositionElements:
        // As for strings, the register is checked while the element is still in the array.
        if (!check_register_id(call.ints[0]))
            return;
        if (const std::optional<Position> value = positions_of(*array).pop_element())
            context.position_registers[call.ints[0]] = *value;
        else
            report_script_error("failed to pop position from array [%i]", call.ints[1]);
        break;
    }
}

// 5011: array, dimension, size.
void resize_array(OperationCall& call)
{
    MultiArray* array = get_array_operand(call, 0);
    if (array == nullptr || !check_not_sorting(*array, call.ints[0]))
        return;
    // Dimension and size go on as the script gave them; resize() judges them, and its false
    // becomes the message.
    if (!array->resize(call.ints[1], call.ints[2]))
        report_script_error("failed to resize array [%i]", call.ints[0]);
}

// 5012: destination, array, dimension.
void get_dimension_size(OperationCall& call)
{
    // With a bad handle nothing is stored, so the destination keeps its earlier value. The next
    // two queries behave the same way.
    if (const MultiArray* array = get_array_operand(call, 1))
        call.store_int(array->dimension_size(call.ints[2]));
}

// 5013: destination, array.
void get_dimension_count(OperationCall& call)
{
    if (const MultiArray* array = get_array_operand(call, 1))
        call.store_int(array->dimension_count());
}

// 5014: destination, array.
void get_element_kind(OperationCall& call)
{
    // The number uses the same numbering as the kind operand of create_array(), so it can be
    // passed back to make an array of the same kind.
    if (const MultiArray* array = get_array_operand(call, 1))
        call.store_int(array->kind());
}

// 5015: array, mode, key path.
void sort_array(OperationCall& call)
{
    MultiArray* array = get_array_operand(call, 0);
    // Also keeps a comparator script from starting a second sort of the array it is being called
    // for.
    if (array == nullptr || !check_not_sorting(*array, call.ints[0]))
        return;
    if (array->kind() == kPositionElements) {
        report_script_error("not supported for this type of array");
        return;
    }
    ArraySortOptions& options = array_sort_options();
    // The highest mode depends on the kind: ints take modes up to 1, strings up to 3. Mode 2 is
    // thus valid for a string array and an invalid sort mode for an int array.
    const int32_t maximum_mode = array->kind() == kIntElements ? 1 : 3;
    if (!options.set(call.ints[1], maximum_mode)) {
        report_script_error("invalid sort mode");
        return;
    }
    // The key path is empty when the call ends after the mode. The trigger code of the calling
    // script is handed on to the sort.
    if (!array->sort(ints_from(call, 2), options, call.trigger_code))
        report_script_error("failed to sort array");
}

// 5016: array, comparator script, key path.
void sort_array_with_script(OperationCall& call)
{
    // Unlike sort_array(), this has no test of the kind, so position arrays go on to sort() too:
    // the order comes from the script, not from a built-in mode.
    MultiArray* array = get_array_operand(call, 0);
    if (array == nullptr || !check_not_sorting(*array, call.ints[0]))
        return;
    ArraySortOptions& options = array_sort_options();
    if (!options.set_script(call.ints[1])) {
        report_script_error("invalid script no");
        return;
    }
    if (!array->sort(ints_from(call, 2), options, call.trigger_code))
        report_script_error("failed to sort array");
}

// The six comparisons differ only in the relation they pass. They answer through the call's
// condition and store no value.
void element_equal(OperationCall& call) { call.condition = compare_array_element(call, kElementEqual); }
void element_not_equal(OperationCall& call) { call.condition = compare_array_element(call, kElementNotEqual); }
void element_greater(OperationCall& call) { call.condition = compare_array_element(call, kElementGreater); }
void element_greater_or_equal(OperationCall& call)
{
    call.condition = compare_array_element(call, kElementGreaterOrEqual);
}
void element_less(OperationCall& call) { call.condition = compare_array_element(call, kElementLess); }
void element_less_or_equal(OperationCall& call) { call.condition = compare_array_element(call, kElementLessOrEqual); }

// Pairs each opcode with its function. A new operation needs its entry here and its opcode in
// kArrayOpcodes.
constexpr OperationEntry kOperations[] = {
    {kOpArrayCreate, create_array},
    {kOpArrayFree, free_array_operation},
    {kOpArrayCopy, copy_array},
    {kOpArraySave, save_array},
    {kOpArrayLoad, load_array},
    {kOpArrayDeleteFile, delete_array_file},
    {kOpArraySetElement, set_element},
    {kOpArrayFill, fill_array},
    {kOpArrayGetElement, get_element},
    {kOpArrayPush, push_onto_array},
    {kOpArrayPop, pop_from_array},
    {kOpArrayResize, resize_array},
    {kOpArrayStoreDimensionSize, get_dimension_size},
    {kOpArrayStoreDimensionCount, get_dimension_count},
    {kOpArrayStoreKind, get_element_kind},
    {kOpArraySort, sort_array},
    {kOpArraySortByScript, sort_array_with_script},
    {kOpArrayElementEqual, element_equal},
    {kOpArrayElementNotEqual, element_not_equal},
    {kOpArrayElementGreater, element_greater},
    {kOpArrayElementGreaterOrEqual, element_greater_or_equal},
    {kOpArrayElementLess, element_less},
    {kOpArrayElementLessOrEqual, element_less_or_equal},
};
// Checked while compiling, so a table that does not match the opcode list fails the build instead
// of misdirecting a script call.
static_assert(entries_match(kOperations, kArrayOpcodes));

}  // namespace

// The table lasts as long as the program, so the span stays valid for whoever keeps it.
std::span<const OperationEntry> array_operations() { return kOperations; }
