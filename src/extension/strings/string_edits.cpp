// Opcodes 4213-4224, 4234 and 4238: texts cut, joined, sorted, cased,
// trimmed, replaced and reversed into string registers, on UTF-16 code
// units (4219 hashes the bytes). The target register is checked first; a
// failed check of any operand leaves every register as it was.

#include <algorithm>
#include <vector>

#include "core/os_helpers.h"
#include "core/text/text_helpers.h"
#include "extension/extension_families.h"
#include "extension/strings/string_operands.h"
#include "extension/strings/wide_text.h"
#include "script/interpreter/script_context.h"
#include "script/interpreter/script_errors.h"

namespace zyn::extension {

namespace {

// 4213: d, first reg, text, separator, skip empty, limit: the pieces go to
// string registers first reg and on, up to 127 (at most `limit` of them when
// that is given and not 0); d = how many were stored. An empty separator
// does not split.
void split_text(script::OperationCall& call)
{
    if (!script::check_register_id(call.ints[1]))
        return;
    std::u16string text, separator;
    if (!read_wide_operand(call, 2, text) || !read_wide_operand(call, 3, separator))
        return;
    const bool skip_empty = call.ints[4] != 0;
    const int32_t limit = call.operand_count() > 5 ? call.ints[5] : 0;
    std::vector<std::u16string> pieces;
    size_t from = 0;
    while (true) {
        const size_t at = separator.empty() ? std::u16string::npos : text.find(separator, from);
        const size_t end = at == std::u16string::npos ? text.size() : at;
        if (!skip_empty || end > from)
            pieces.push_back(text.substr(from, end - from));
        if (at == std::u16string::npos)
            break;
        from = at + separator.size();
    }
    size_t room = static_cast<size_t>(script::kRegisterCount - call.ints[1]);
    if (limit > 0)
        room = std::min(room, static_cast<size_t>(limit));
    const size_t stored = std::min(room, pieces.size());
    script::ScriptContext& context = script::script_context();
    for (size_t i = 0; i < stored; ++i)
        context.string_registers[static_cast<size_t>(call.ints[1]) + i] = from_wide(pieces[i]);
    call.store(static_cast<int64_t>(stored));
}

// 4214: first reg, count, nocase, descending.
void sort_string_registers(script::OperationCall& call)
{
    const int32_t first = call.ints[0];
    if (!script::check_register_id(first) || call.ints[1] <= 0)
        return;
    const int32_t count = std::min(call.ints[1], script::kRegisterCount - first);
    script::ScriptContext& context = script::script_context();
    std::vector<std::u16string> texts;
    texts.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        texts.push_back(to_wide(context.string_registers[first + i]));
    const bool nocase = call.ints[2] != 0;
    std::stable_sort(texts.begin(), texts.end(), [nocase](const std::u16string& a, const std::u16string& b) {
        return (nocase ? core::compare_wide_ignore_case(a, b) : core::compare_wide(a, b)) < 0;
    });
    if (call.ints[3] != 0)
        std::reverse(texts.begin(), texts.end());
    for (int32_t i = 0; i < count; ++i)
        context.string_registers[first + i] = from_wide(texts[static_cast<size_t>(i)]);
}

// reg = edit(a) for the operations of the form reg, a.
template <class Edit>
void edit_into_register(script::OperationCall& call, Edit edit)
{
    core::EngineString* target = get_string_register(call, 0);
    std::u16string a;
    if (target == nullptr || !read_wide_operand(call, 1, a))
        return;
    edit(a);
    *target = from_wide(a);
}

void replace_units(std::u16string& text, char16_t from, char16_t to)
{
    std::replace(text.begin(), text.end(), from, to);
}

void lower_case(script::OperationCall& call) { edit_into_register(call, to_lower_units); }
void upper_case(script::OperationCall& call) { edit_into_register(call, to_upper_units); }
void reverse_text(script::OperationCall& call)
{
    edit_into_register(call, [](std::u16string& a) { std::reverse(a.begin(), a.end()); });
}
void spaces_to_underscores(script::OperationCall& call)
{
    edit_into_register(call, [](std::u16string& a) { replace_units(a, u' ', u'_'); });
}
void underscores_to_spaces(script::OperationCall& call)
{
    edit_into_register(call, [](std::u16string& a) { replace_units(a, u'_', u' '); });
}

// 4217: reg, a, side: 0 both ends, 1 the start, 2 the end, other sides unchanged.
void trim_text(script::OperationCall& call)
{
    const int32_t side = call.ints[2];
    edit_into_register(call, [side](std::u16string& a) {
        if (side >= 0 && side <= 2)
            a = trimmed_units(a, side);
    });
}

// 4218: reg, a, old, new. An empty old text changes nothing.
void replace_text(script::OperationCall& call)
{
    core::EngineString* target = get_string_register(call, 0);
    std::u16string a, from, to;
    if (target == nullptr || !read_wide_operand(call, 1, a) || !read_wide_operand(call, 2, from) ||
        !read_wide_operand(call, 3, to))
        return;
    if (!from.empty()) {
        std::u16string result;
        size_t at = 0;
        size_t found;
        while ((found = a.find(from, at)) != std::u16string::npos) {
            result.append(a, at, found - at);
            result.append(to);
            at = found + from.size();
        }
        result.append(a, at, std::u16string::npos);
        a = std::move(result);
    }
    *target = from_wide(a);
}

// 4219: reg, a: the MD5 digest of a's bytes in lower-case hexadecimal.
void md5_of_text(script::OperationCall& call)
{
    core::EngineString* target = get_string_register(call, 0);
    core::EngineString a;
    if (target == nullptr || !read_text_operand(call, 1, a))
        return;
    char hex[core::kMd5HexSize];
    if (core::md5_hex(a.c_str(), static_cast<size_t>(a.get_length()), hex))
        *target = hex;
    else
        target->clear();
}

// 4220: reg, a, start, length: the part of the range inside a; a range
// reaching outside a is reported.
void substring(script::OperationCall& call)
{
    core::EngineString* target = get_string_register(call, 0);
    std::u16string a;
    if (target == nullptr || !read_wide_operand(call, 1, a))
        return;
    const auto size = static_cast<int64_t>(a.size());
    const int64_t start = call.operand_count() >= 3 ? call.ints[2] : 0;
    const int64_t length = call.operand_count() >= 4 ? call.ints[3] : size - start;
    const int64_t end = start + length;
    if (start < 0 || length < 0 || end > size)
        script::report_script_error("substring range (start: %d, length: %d) out of string bounds (length: %d).",
                                    static_cast<int32_t>(start), static_cast<int32_t>(length),
                                    static_cast<int32_t>(size));
    const int64_t first = std::clamp<int64_t>(start, 0, size);
    const int64_t last = std::clamp<int64_t>(end, first, size);
    *target = from_wide(a.substr(static_cast<size_t>(first), static_cast<size_t>(last - first)));
}

// 4222: reg, first reg, count, separator: the texts of the registers joined,
// with the separator between them when a valid fourth operand is given.
void join_registers(script::OperationCall& call)
{
    core::EngineString* target = get_string_register(call, 0);
    const int32_t first = call.ints[1];
    if (target == nullptr || !script::check_register_id(first) || call.ints[2] <= 0)
        return;
    std::u16string separator;
    const bool separated = call.operand_count() >= 4 && read_wide_operand(call, 3, separator);
    const int32_t end = static_cast<int32_t>(std::min<int64_t>(int64_t{first} + call.ints[2], script::kRegisterCount));
    const script::ScriptContext& context = script::script_context();
    std::u16string joined;
    for (int32_t i = first; i < end; ++i) {
        if (i > first && separated)
            joined.append(separator);
        joined.append(to_wide(context.string_registers[i]));
    }
    *target = from_wide(joined);
}

// 4234: reg: removes every "{", "}", "<" and ">".
void remove_markup_brackets(script::OperationCall& call)
{
    core::EngineString* target = get_string_register(call, 0);
    if (target == nullptr)
        return;
    std::u16string text = to_wide(*target);
    std::erase_if(text, [](char16_t c) { return c == u'{' || c == u'}' || c == u'<' || c == u'>'; });
    *target = from_wide(text);
}

void no_effect(script::OperationCall&) {}

constexpr operations::OperationEntry kStringEditsOperations[] = {
    {script::kOpStoreTextSplit, split_text},
    {script::kOpSortStringRegisters, sort_string_registers},
    {script::kOpTextToLower, lower_case},
    {script::kOpTextToUpper, upper_case},
    {script::kOpTextTrim, trim_text},
    {script::kOpTextReplace, replace_text},
    {script::kOpTextMd5, md5_of_text},
    {script::kOpTextSubstring, substring},
    {script::kOpTextReverse, reverse_text},
    {script::kOpJoinStringRegisters, join_registers},
    {script::kOpTextSpacesToUnderscores, spaces_to_underscores},
    {script::kOpTextUnderscoresToSpaces, underscores_to_spaces},
    {script::kOpTextRemoveMarkupBrackets, remove_markup_brackets},
    {script::kOpTextNoEffect, no_effect},
};
static_assert(operations::entries_match(kStringEditsOperations, kStringEditOpcodes));

}  // namespace

std::span<const operations::OperationEntry> string_edit_operations() { return kStringEditsOperations; }

}  // namespace zyn::extension
