// Opcodes 4200-4212 and 4236: comparisons, searches, character classes and
// numbers of texts, on UTF-16 code units. Indices and lengths count units,
// so a text of non-ASCII letters is as long as it looks, not as its bytes.

#include <cstdlib>
#include <string>

#include "core/numeric_helpers.h"
#include "core/text_helpers.h"
#include "extension/extension_families.h"
#include "extension/string_operands.h"
#include "extension/wide_text.h"
#include "operations/operand_values.h"
#include "script/script_errors.h"

namespace {

void report_index_out_of_bounds(int32_t index, size_t length)
{
    report_script_error("index (%d) out of string bounds (length: %d).", index, static_cast<int32_t>(length));
}

// Both texts of operands first and first + 1.
bool read_two(const OperationCall& call, int32_t first, std::u16string& a, std::u16string& b)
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
void texts_equal(OperationCall& call)
{
    std::u16string a, b;
    if (read_two(call, 0, a, b))
        call.condition = call.ints[2] != 0 ? equal_ignore_case(a, b) : a == b;
}

// 4201: a, b, nocase: b occurs in a.
void text_contains(OperationCall& call)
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
void text_starts_with(OperationCall& call)
{
    std::u16string a, b;
    if (read_two(call, 0, a, b))
        call.condition = starts_with_units(a, b, call.ints[2] != 0);
}

// 4203: a, b, nocase.
void text_ends_with(OperationCall& call)
{
    std::u16string a, b;
    if (!read_two(call, 0, a, b))
        return;
    call.condition = b.size() <= a.size() &&
                     starts_with_units(std::u16string_view(a).substr(a.size() - b.size()), b, call.ints[2] != 0);
}

// 4204-4206: a, index. One unit when the index is given and not -1, else every unit.
template <bool (*InClass)(char16_t)>
void text_in_class(OperationCall& call)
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
void text_length(OperationCall& call)
{
    std::u16string a;
    if (read_wide_operand(call, 1, a))
        call.store(static_cast<int64_t>(a.size()));
}

// The search window of 4208 and 4209: start and end default to the whole
// text; false when either lies outside the text or end < start.
bool search_window(const OperationCall& call, size_t length, int32_t& start, int32_t& end)
{
    start = call.operand_count() >= 4 ? call.ints[3] : 0;
    end = call.operand_count() >= 5 ? call.ints[4] : static_cast<int32_t>(length) - 1;
    const auto last = static_cast<int64_t>(length) - 1;
    return start >= 0 && start <= last && end >= 0 && end <= last && end >= start;
}

// 4208 and 4209: d, a, b, start, end: the first position of b in the
// window, or the last one, found by searching forward, each search one unit
// after the previous hit.
void find_in_window(OperationCall& call, bool last)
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

void find_first(OperationCall& call) { find_in_window(call, false); }
void find_last(OperationCall& call) { find_in_window(call, true); }

// 4210: d, a, index.
void unit_at(OperationCall& call)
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
void text_to_number(OperationCall& call)
{
    EngineString a;
    if (!read_text_operand(call, 1, a))
        return;
    double value = std::strtod(a.c_str(), nullptr);
    if (call.ints[2] != 0)
        value *= fixed_point_multiplier();
    call.store(truncate_double_to_int64(value));
}

// 4212: d, a, b, nocase: -1, 0 or 1.
void compare_texts(OperationCall& call)
{
    std::u16string a, b;
    if (read_two(call, 1, a, b))
        call.store_int(call.ints[3] != 0 ? compare_wide_ignore_case(a, b) : compare_wide(a, b));
}

// 4236: a: an optional "-" and decimal digits, white space around allowed.
void text_is_integer(OperationCall& call)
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

constexpr OperationEntry kOperations[] = {
    {kOpTextEquals, texts_equal},
    {kOpTextContains, text_contains},
    {kOpTextStartsWith, text_starts_with},
    {kOpTextEndsWith, text_ends_with},
    {kOpTextIsLetters, text_in_class<is_letter_unit>},
    {kOpTextIsDigits, text_in_class<is_digit_unit>},
    {kOpTextIsSpace, text_in_class<is_space_unit>},
    {kOpStoreTextLength, text_length},
    {kOpStoreTextFind, find_first},
    {kOpStoreTextFindLast, find_last},
    {kOpStoreTextUnit, unit_at},
    {kOpStoreTextNumber, text_to_number},
    {kOpStoreTextCompare, compare_texts},
    {kOpTextIsInteger, text_is_integer},
};
static_assert(entries_match(kOperations, kStringTestOpcodes));

}  // namespace

std::span<const OperationEntry> string_test_operations() { return kOperations; }
