#include "extension/extension_families.h"

namespace {

// The constant: tests nothing and always fails.
void always_false(OperationCall& call) { call.condition = false; }

constexpr OperationEntry kConstantOperations[] = {
    {kOpExtensionFalse, always_false},
};
static_assert(entries_match(kConstantOperations, kExtensionConstantOpcodes));

}  // namespace

std::span<const OperationEntry> extension_constant_operations() { return kConstantOperations; }

std::span<const OperationFamily> extension_operation_families()
{
    static const OperationFamily families[] = {
        {"constants", extension_constant_operations()},
        {"bit operations", bit_operations()},
        {"setting toggles", setting_toggle_operations()},
        {"random engine", random_engine_operations()},
        {"position vectors", position_vector_operations()},
        {"float registers", float_register_operations()},
        {"script results", script_result_operations()},
        {"dictionaries", dictionary_operations()},
        {"string tests", string_test_operations()},
        {"string edits", string_edit_operations()},
        {"engine texts", engine_text_operations()},
        {"regular expressions", regex_operations()},
        {"arrays", array_operations()},
    };
    return families;
}
