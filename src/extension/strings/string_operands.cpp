#include "extension/strings/string_operands.h"

#include <array>

#include "campaign/text_tokens.h"
#include "extension/strings/wide_text.h"
#include "operations/operand_values.h"
#include "operations/operation_call.h"
#include "script/interpreter/script_context.h"
#include "script/interpreter/script_errors.h"

namespace zyn::extension {

namespace {

// The script machine's variables, which never move.
script::ScriptContext& g_context = script::script_context();

// The bytes a text may hold and still be its own expansion and its own
// UTF-16 units: ASCII but zero and the token bytes.
constexpr std::array<bool, 256> kPlainAsciiBytes = [] {
    std::array<bool, 256> plain{};
    for (int c = 1; c <= 0x7F; ++c)
        plain[static_cast<size_t>(c)] = !campaign::is_text_token_byte(static_cast<char>(c));
    return plain;
}();

}  // namespace

bool read_text_operand(const script::OperationCall& call, int32_t operand, core::EngineString& text)
{
    if (!operations::check_string_operand(call, operand))
        return false;
    text = operations::get_expanded_string_operand(call, operand);
    return true;
}

bool read_text_units(const script::OperationCall& call, int32_t operand, TextUnits& units)
{
    // A string register within the bound (what most operands name) passes
    // its check and is read straight; anything else takes the checked way.
    const int64_t id = call.values[operand];
    const bool plain_register = call.kinds[operand] == script::kTagLiteral && id >= 0 && id < script::kRegisterCount;
    if (!plain_register && !operations::check_string_operand(call, operand))
        return false;
    const core::EngineString& text = plain_register ? g_context.string_registers[id]
                                                    : operations::get_string_operand(call, operand);
    // Nearly every script text is plain ASCII throughout: one quick pass
    // tells; any other text takes the careful one.
    const char* const bytes = text.c_str();
    const auto length = static_cast<size_t>(text.get_length());
    size_t plain = 0;
    while (plain < length && kPlainAsciiBytes[static_cast<unsigned char>(bytes[plain])])
        ++plain;
    units.text = &text;
    if (plain == length) {
        units.is_ascii = true;
        units.ascii = std::string_view(bytes, length);
        return true;
    }
    // No token anywhere, and ASCII up to the first zero byte.
    size_t end = length;
    bool ascii = true;
    for (size_t i = 0; i < length; ++i) {
        const char c = bytes[i];
        if (campaign::is_text_token_byte(c)) {
            core::EngineString& expanded = units.storage.emplace();
            campaign::substitute_text_tokens(expanded, text, false);
            units.text = &expanded;
            units.is_ascii = read_ascii_units(expanded, units.ascii);
            return true;
        }
        if (i < end) {
            if (c == 0)
                end = i;
            else if ((static_cast<unsigned char>(c) & kNonAsciiBit) != 0)
                ascii = false;
        }
    }
    units.is_ascii = ascii;
    if (ascii)
        units.ascii = std::string_view(bytes, end);
    return true;
}

size_t TextUnits::unit_count() const { return is_ascii ? ascii.size() : to_wide(*text).size(); }

bool read_wide_operand(const script::OperationCall& call, int32_t operand, std::u16string& text)
{
    core::EngineString narrow;
    if (!read_text_operand(call, operand, narrow))
        return false;
    text = to_wide(narrow);
    return true;
}

core::EngineString* get_string_register(const script::OperationCall& call, int32_t operand)
{
    const int32_t index = call.ints[operand];
    if (!script::check_register_id(index))
        return nullptr;
    return &script::script_context().string_registers[index];
}

}  // namespace zyn::extension
