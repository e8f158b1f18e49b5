// Opcodes 4200-4212 and 4236: comparisons, searches, character classes and
// numbers of texts, on UTF-16 code units. Indices and lengths count units,
// so a text of non-ASCII letters is as long as it looks, not as its bytes.

#include <cstdlib>
#include <string>

#include "core/math/numeric_helpers.h"
#include "core/text/text_helpers.h"
#include "extension/extension_families.h"
#include "extension/strings/string_operands.h"
#include "extension/strings/wide_text.h"
#include "operations/operand_values.h"
#include "script/interpreter/script_errors.h"

namespace zyn::extension {

namespace {

void report_index_out_of_bounds(int32_t index, size_t length)
{
    script::report_script_error("index (%d) out of string bounds (length: %d).", index, static_cast<int32_t>(length));
}

// Both texts of operands first and first + 1.
bool read_two(const script::OperationCall& call, int32_t first, std::u16string& a, std::u16string& b)
{
    return read_wide_operand(call, first, a) && read_wide_operand(call, first + 1, b);
}

bool starts_with_units(std::u16string_view text, std::u16string_view prefix, bool nocase)
{
    if (prefix.size() > text.size())
        return false;
    const std::u16string_view head = text.substr(0, prefix.size());
    return nocase ? equal_ignore_case(head, prefix) : head == prefix;
}

// 4200: a, b, nocase.
void texts_equal(script::OperationCall& call)
{
    // ASCII texts compare as bytes, with no copy: the units are the bytes.
    TextUnits units_a, units_b;
    if (!read_text_units(call, 0, units_a) || !read_text_units(call, 1, units_b))
        return;
    const bool nocase = call.ints[2] != 0;
    if (units_a.is_ascii && units_b.is_ascii) {
        call.condition = nocase ? equal_ignore_case(units_a.ascii, units_b.ascii) : units_a.ascii == units_b.ascii;
        return;
    }
    const core::EngineString* const text_a = units_a.text;
    const core::EngineString* const text_b = units_b.text;
    const std::u16string a = to_wide(*text_a);
    const std::u16string b = to_wide(*text_b);
    call.condition = nocase ? equal_ignore_case(a, b) : a == b;
}

// 4201: a, b, nocase: b occurs in a.
void text_contains(script::OperationCall& call)
{
    std::u16string a, b;
    if (!read_two(call, 0, a, b))
        return;
    if (call.ints[2] != 0) {
        to_lower_units(a);
        to_lower_units(b);
    }
    call.condition = a.find(b) != std::u16string::npos;
}

// 4202: a, b, nocase.
void text_starts_with(script::OperationCall& call)
{
    std::u16string a, b;
    if (read_two(call, 0, a, b))
        call.condition = starts_with_units(a, b, call.ints[2] != 0);
}

// 4203: a, b, nocase.
void text_ends_with(script::OperationCall& call)
{
    std::u16string a, b;
    if (!read_two(call, 0, a, b))
        return;
    call.condition = b.size() <= a.size() &&
                     starts_with_units(std::u16string_view(a).substr(a.size() - b.size()), b, call.ints[2] != 0);
}

// 4204-4206: a, index. One unit when the index is given and not -1, else every unit.
template <bool (*InClass)(char16_t)>
void text_in_class(script::OperationCall& call)
{
    std::u16string a;
    if (!read_wide_operand(call, 0, a))
        return;
    const int32_t index = call.ints[1];
    if (call.operand_count() >= 2 && index != -1) {
        if (index < 0 || static_cast<size_t>(index) >= a.size()) {
            report_index_out_of_bounds(index, a.size());
            return;
        }
        call.condition = InClass(a[static_cast<size_t>(index)]);
        return;
    }
    bool all = true;
    for (const char16_t unit : a)
        all = all && InClass(unit);
    call.condition = all;
}

// 4207: d, a.
void text_length(script::OperationCall& call)
{
    TextUnits units;
    if (read_text_units(call, 1, units))
        call.store(static_cast<int64_t>(units.unit_count()));
}

// The search window of 4208 and 4209: start and end default to the whole
// text; false when either lies outside the text or end < start.
bool search_window(const script::OperationCall& call, size_t length, int32_t& start, int32_t& end)
{
    start = call.operand_count() >= 4 ? call.ints[3] : 0;
    end = call.operand_count() >= 5 ? call.ints[4] : static_cast<int32_t>(length) - 1;
    const auto last = static_cast<int64_t>(length) - 1;
    return start >= 0 && start <= last && end >= 0 && end <= last && end >= start;
}

// 4208 and 4209: d, a, b, start, end: the first position of b in the
// window, or the last one, found by searching forward, each search one unit
// after the previous hit.
void find_in_window(script::OperationCall& call, bool last)
{
    std::u16string a, b;
    if (!read_two(call, 1, a, b))
        return;
    int32_t start = 0, end = 0;
    int64_t found = -1;
    if (search_window(call, a.size(), start, end)) {
        size_t from = static_cast<size_t>(start);
        size_t at;
        while ((at = a.find(b, from)) != std::u16string::npos && at <= static_cast<size_t>(end)) {
            found = static_cast<int64_t>(at);
            if (!last)
                break;
            from = at + 1;
        }
    }
    call.store(found);
}

void find_first(script::OperationCall& call) { find_in_window(call, false); }
void find_last(script::OperationCall& call) { find_in_window(call, true); }

// 4210: d, a, index.
void unit_at(script::OperationCall& call)
{
    std::u16string a;
    if (!read_wide_operand(call, 1, a))
        return;
    const int32_t index = call.ints[2];
    if (index < 0 || static_cast<size_t>(index) >= a.size()) {
        report_index_out_of_bounds(index, a.size());
        return;
    }
    call.store(a[static_cast<size_t>(index)]);
}

// 4211: d, a, fixed: the leading decimal number, times the fixed-point
// multiplier when fixed is set, truncated.
void text_to_number(script::OperationCall& call)
{
    core::EngineString a;
    if (!read_text_operand(call, 1, a))
        return;
    double value = std::strtod(a.c_str(), nullptr);
    if (call.ints[2] != 0)
        value *= operations::fixed_point_multiplier();
    call.store(core::truncate_double_to_int64(value));
}

// 4212: d, a, b, nocase: -1, 0 or 1.
void compare_texts(script::OperationCall& call)
{
    std::u16string a, b;
    if (read_two(call, 1, a, b))
        call.store_int(call.ints[3] != 0 ? core::compare_wide_ignore_case(a, b) : core::compare_wide(a, b));
}

// 4236: a: an optional "-" and decimal digits, white space around allowed.
void text_is_integer(script::OperationCall& call)
{
    std::u16string a;
    if (!read_wide_operand(call, 0, a))
        return;
    const std::u16string text = trimmed_units(a, 0);
    const size_t first = !text.empty() && text[0] == u'-' ? 1 : 0;
    bool digits = first < text.size();
    for (size_t i = first; i < text.size() && digits; ++i)
        digits = is_digit_unit(text[i]);
    call.condition = digits;
}

constexpr operations::OperationEntry kStringTestsOperations[] = {
    {script::kOpTextEquals, texts_equal},
    {script::kOpTextContains, text_contains},
    {script::kOpTextStartsWith, text_starts_with},
    {script::kOpTextEndsWith, text_ends_with},
    {script::kOpTextIsLetters, text_in_class<is_letter_unit>},
    {script::kOpTextIsDigits, text_in_class<is_digit_unit>},
    {script::kOpTextIsSpace, text_in_class<is_space_unit>},
    {script::kOpStoreTextLength, text_length},
    {script::kOpStoreTextFind, find_first},
    {script::kOpStoreTextFindLast, find_last},
    {script::kOpStoreTextUnit, unit_at},
    {script::kOpStoreTextNumber, text_to_number},
    {script::kOpStoreTextCompare, compare_texts},
    {script::kOpTextIsInteger, text_is_integer},
};
static_assert(operations::entries_match(kStringTestsOperations, kStringTestOpcodes));

}  // namespace

std::span<const operations::OperationEntry> string_test_operations() { return kStringTestsOperations; }

}  // namespace zyn::extension
